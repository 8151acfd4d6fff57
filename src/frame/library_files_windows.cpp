// The library's own files on Windows: paths are UTF-8 inside the library and wide characters
// towards the system, so folders outside the ANSI code page (a user name in Chinese, say) work.
#include <windows.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "platform.h"

namespace ocuvex::platform {

namespace {

// Converts in two passes: the first call only measures, the second fills. The explicit byte count
// keeps a terminating zero out of the length. Empty text returns early because the system call
// rejects a length of zero.
std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                      length);
  return result;
}

std::string utf8(const wchar_t* text, size_t length) {
  if (length == 0) return {};
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), bytes, nullptr,
                      nullptr);
  return result;
}

// Finds the module that contains this function, which is the library and not the host's
// executable. The reference count stays unchanged, so callers must not free the handle.
HMODULE ownModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ownModule), &module);
  return module;
}

}  // namespace

std::string libraryFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(ownModule(), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A truncated path returns the full buffer size, so only a smaller length proves the path
    // complete; otherwise the buffer doubles, 260 to 520 and so on.
    if (length < path.size()) {
      std::wstring file(path.data(), length);
      const size_t separator = file.find_last_of(L"\\/");
      if (separator == std::wstring::npos) return {};
      // The separator is left out: "C:\lib.dll" gives "C:", and joinPath puts the backslash back.
      return utf8(file.data(), separator);
    }
    path.resize(path.size() * 2);
  }
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

bool readWholeFile(const std::string& path, std::string& content) {
  FILE* file = _wfopen(wide(path).c_str(), L"rb");
  if (!file) return false;
  content.clear();
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) content.append(block, got);
  // fread returns 0 both at the end and on an error, so only ferror tells them apart. After an
  // error content keeps the part already read.
  const bool read = !std::ferror(file);
  std::fclose(file);
  return read;
}

std::string environmentText(const char* name) {
  const std::wstring wideName = wide(name);
  std::vector<wchar_t> value(256);
  for (;;) {
    const DWORD length =
        GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // An unset variable and one set to nothing both end here as empty text.
    if (length == 0) return {};
    if (length < value.size()) return utf8(value.data(), length);
    // A value of 300 characters reports 301 here; the next pass then returns 300, which is below
    // 301 and ends the loop.
    value.resize(length);  // the size needed, with its terminating zero
  }
}

namespace {

// The calling thread's ends, in a Windows TLS slot of the library's own (readable from the
// library's thread-detach notification, when the C++ runtime's thread-local objects may be gone).
struct ThreadEnds {
  std::vector<std::pair<void (*)(void*), void*>> ends;
};
DWORD endsSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}

}  // namespace

// Without a TLS slot the end is dropped and never runs. The list is created on a thread's first
// registration and freed by threadEnds.
void atThreadEnd(void (*end)(void*), void* state) {
  if (endsSlot() == TLS_OUT_OF_INDEXES) return;
  auto* own = static_cast<ThreadEnds*>(TlsGetValue(endsSlot()));
  if (!own) {
    own = new ThreadEnds;
    TlsSetValue(endsSlot(), own);
  }
  own->ends.emplace_back(end, state);
}

void threadEnds() {
  if (endsSlot() == TLS_OUT_OF_INDEXES) return;
  auto* own = static_cast<ThreadEnds*>(TlsGetValue(endsSlot()));
  if (!own) return;
  // Cleared before the ends run, so an end that registers another starts a new list instead of
  // growing the one being walked.
  TlsSetValue(endsSlot(), nullptr);
  for (const auto& [end, state] : own->ends) end(state);
  delete own;
}

// The view points straight into the loaded module without a copy, so it is valid only while the
// library stays loaded. Its length comes from the resource size; do not rely on a terminating
// zero.
std::string_view libraryResource(const char* name) {
  HMODULE module = ownModule();
  HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return std::string_view(static_cast<const char*>(bytes), SizeofResource(module, found));
}

}  // namespace ocuvex::platform
