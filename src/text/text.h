// The text room: printed text read by Tesseract, one engine per thread and language.
#pragma once

#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace ocuvex::text {

// A language's data as found: the bytes of its file (or of the copy the library carries), and
// where it was looked for (for the message when it is nowhere).
struct LanguageSource {
  bool found = false;
  std::string data;
  std::string places;  // the folders looked in, in their order, joined by ", "
};

// Reads `<language>.traineddata` from OCUVEX_TESSDATA, a tessdata folder beside the library,
// then the system's own place (on Windows: the library's own copy of English), the first found.
// A name with a path separator or a drive colon names no language (nothing is read for it).
LanguageSource findLanguage(const std::string& language);

// Whether the calling thread already has an engine for `language`.
bool engineReady(const std::string& language);

// The calling thread's engine for `language`, made from `source` at its first use (null when
// Tesseract refuses the data). It lives until the thread ends or the library unloads.
tesseract::TessBaseAPI* engineFor(const std::string& language, const LanguageSource& source);

}  // namespace ocuvex::text
