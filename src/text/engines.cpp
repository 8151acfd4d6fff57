// Engines and their language data. Tesseract's engine is neither cheap to make (tens of
// milliseconds, tens of megabytes) nor safe to share between threads, so each thread keeps one per
// language it reads, made at its first call. The data is read by the library itself and given to
// Tesseract from memory: Tesseract opens files by narrow names, which on Windows fail outside the
// ANSI code page.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "frame/platform.h"
#include "text/text.h"

namespace ocuvex::text {

namespace {

// Where the system's Tesseract keeps its data, as the build names it: none for the Windows DLL,
// which carries English inside itself.
constexpr std::string_view kSystemFolder = OCUVEX_SYSTEM_TESSDATA;
// The language the Windows DLL carries, under its resource name.
constexpr const char* kCarriedLanguage = "eng";
constexpr const char* kCarriedResource = "OCUVEX_ENG_TRAINEDDATA";

// Engines die with their thread (or, for the thread that unloads the library, with it).
struct ThreadEngines {
  std::map<std::string, std::unique_ptr<tesseract::TessBaseAPI>> byLanguage;
  ~ThreadEngines() {
    for (auto& entry : byLanguage) entry.second->End();
  }
};
thread_local ThreadEngines* ownEngines = nullptr;

ThreadEngines& engines() {
  if (!ownEngines) {
    ownEngines = new ThreadEngines;
    platform::atThreadEnd([](void* kept) { delete static_cast<ThreadEngines*>(kept); }, ownEngines);
  }
  return *ownEngines;
}

// Tesseract writes diagnoses of its own to standard error (statistics of blobs it finds odd, in
// the line and word layouts; Leptonica's warnings on tiny pictures); the library's console carries
// its own lines only. Both settings are the process's, made once before the first engine.
void quietTesseract() {
  static std::once_flag once;
  std::call_once(once, [] {
    tesseract::TessBaseAPI settings;
    settings.SetVariable("debug_file", "/dev/null");
    setMsgSeverity(L_SEVERITY_NONE);
  });
}

}  // namespace

LanguageSource findLanguage(const std::string& language) {
  LanguageSource source;
  const bool plainName = language.find_first_of("/\\:") == std::string::npos;
  const std::string file = language + ".traineddata";
  std::vector<std::string> folders;
  if (const std::string own = platform::environmentText("OCUVEX_TESSDATA"); !own.empty())
    folders.push_back(own);
  if (const std::string beside = platform::libraryFolder(); !beside.empty())
    folders.push_back(platform::joinPath(beside, "tessdata"));
  if (!kSystemFolder.empty()) folders.emplace_back(kSystemFolder);
  for (const std::string& folder : folders) {
    source.places += (source.places.empty() ? "" : ", ") + folder;
    if (plainName && !source.found)
      source.found = platform::readWholeFile(platform::joinPath(folder, file), source.data) &&
                     !source.data.empty();
  }
  if (language != kCarriedLanguage) return source;
  if (kSystemFolder.empty())
    source.places += std::string(source.places.empty() ? "" : ", ") + "the library's own copy";
  if (!source.found) {
    const std::string_view carried = platform::libraryResource(kCarriedResource);
    source.found = !carried.empty();
    source.data = std::string(carried);
  }
  return source;
}

bool engineReady(const std::string& language) { return engines().byLanguage.count(language) != 0; }

tesseract::TessBaseAPI* engineFor(const std::string& language, const LanguageSource& source) {
  ThreadEngines& own = engines();
  if (auto kept = own.byLanguage.find(language); kept != own.byLanguage.end())
    return kept->second.get();
  quietTesseract();
  const std::string& data = source.data;
  auto engine = std::make_unique<tesseract::TessBaseAPI>();
  // The LSTM recogniser alone (the data's legacy classifier is slower and reads worse), and no
  // second pass on an inverted copy: readText gives Tesseract dark text on light.
  const std::vector<std::string> names = {"tessedit_do_invert"};
  const std::vector<std::string> values = {"0"};
  if (engine->Init(data.data(), static_cast<int>(data.size()), language.c_str(),
                   tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false, nullptr) != 0)
    return nullptr;
  return own.byLanguage.emplace(language, std::move(engine)).first->second.get();
}

}  // namespace ocuvex::text
