// Character-set conversions to UTF-8 over Windows' code pages, for the QR decoder linked into the
// DLL (see iconv.h). Each text goes through UTF-16 whole. The decoder tells Shift JIS, Big5, UTF-8
// and Latin-1 apart by which conversion rejects a text, so these reject what the sets themselves
// do not define, and give the characters the Linux build's conversions give.
#include "iconv.h"

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

struct CodePage {
  const char* name;  // upper case, without '-' and '_'
  UINT codePage;
  bool jisRoman;  // single bytes 0x5C and 0x7E are the yen sign and the overline (JIS X 0201)
};

// The names glibc knows these sets by; ISO-8859-10, -11, -14 and -16 have no Windows code page.
const CodePage kCodePages[] = {
    {"UTF8", CP_UTF8, false},    {"ISO88591", 28591, false}, {"LATIN1", 28591, false},
    {"ISO88592", 28592, false},  {"ISO88593", 28593, false}, {"ISO88594", 28594, false},
    {"ISO88595", 28595, false},  {"ISO88596", 28596, false}, {"ISO88597", 28597, false},
    {"ISO88598", 28598, false},  {"ISO88599", 28599, false}, {"ISO885913", 28603, false},
    {"ISO885915", 28605, false}, {"SJIS", 932, true},        {"SHIFTJIS", 932, true},
    {"BIG5", 950, false},        {"CP437", 437, false},      {"IBM437", 437, false},
};

std::string canonicalName(const char* name) {
  std::string canonical;
  for (; *name; ++name) {
    if (*name == '-' || *name == '_') continue;
    canonical += static_cast<char>(std::toupper(static_cast<unsigned char>(*name)));
  }
  return canonical;
}

const CodePage* conversionOf(iconv_t cd) {
  for (const CodePage& page : kCodePages) {
    if (cd == static_cast<const void*>(&page)) return &page;
  }
  return nullptr;
}

size_t failWith(int error) {
  errno = error;
  return static_cast<size_t>(-1);
}

// Windows maps the user-defined areas of its Shift JIS and Big5 code pages (and a few bytes the
// sets leave out) into the private use area: such a text is not in the standard set.
bool privateUse(wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// The text in UTF-8, or false when it is not valid in the set.
bool toUtf8(const CodePage& page, const char* in, int length, std::string& utf8) {
  const int wideLength =
      MultiByteToWideChar(page.codePage, MB_ERR_INVALID_CHARS, in, length, nullptr, 0);
  if (wideLength <= 0) return false;
  std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(page.codePage, MB_ERR_INVALID_CHARS, in, length, wide.data(), wideLength);
  for (wchar_t& c : wide) {
    if (page.codePage != CP_UTF8 && privateUse(c)) return false;
    if (page.jisRoman && c == 0x0080) return false;  // a byte Shift JIS leaves out
    // Code page 932 reads single bytes 0x5C and 0x7E as ASCII (as trail bytes they are part of
    // another character).
    if (page.jisRoman && c == L'\\') c = 0x00A5;
    if (page.jisRoman && c == L'~') c = 0x203E;
  }
  const int utf8Length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), wideLength,
                                             nullptr, 0, nullptr, nullptr);
  if (utf8Length <= 0) return false;
  utf8.resize(static_cast<size_t>(utf8Length));
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), wideLength, &utf8[0], utf8Length,
                      nullptr, nullptr);
  return true;
}

}  // namespace

extern "C" iconv_t iconv_open(const char* tocode, const char* fromcode) {
  try {
    if (tocode && fromcode && canonicalName(tocode) == "UTF8") {
      const std::string from = canonicalName(fromcode);
      for (const CodePage& page : kCodePages) {
        if (from == page.name) return const_cast<CodePage*>(&page);
      }
    }
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return reinterpret_cast<iconv_t>(-1);
  }
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

extern "C" size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf,
                        size_t* outbytesleft) {
  const CodePage* page = conversionOf(cd);
  if (!page) return failWith(EBADF);
  if (!inbuf || !*inbuf || !inbytesleft || *inbytesleft == 0) return 0;
  if (!outbuf || !*outbuf || !outbytesleft) return failWith(E2BIG);
  if (*inbytesleft > static_cast<size_t>(INT_MAX)) return failWith(E2BIG);
  try {
    std::string utf8;
    if (!toUtf8(*page, *inbuf, static_cast<int>(*inbytesleft), utf8)) {
      return failWith(EILSEQ);
    }
    if (utf8.size() > *outbytesleft) return failWith(E2BIG);
    std::memcpy(*outbuf, utf8.data(), utf8.size());
    *inbuf += *inbytesleft;
    *inbytesleft = 0;
    *outbuf += utf8.size();
    *outbytesleft -= utf8.size();
    return 0;
  } catch (const std::bad_alloc&) {
    return failWith(ENOMEM);
  }
}

extern "C" int iconv_close(iconv_t cd) {
  if (conversionOf(cd)) return 0;
  errno = EBADF;
  return -1;
}
