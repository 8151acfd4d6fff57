// The library's own files on Linux: its folder from the dynamic loader, files read by name.
#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "platform.h"

namespace ocuvex::platform {

// Looks up the address of this very function, so the path found is the library's and not the host
// program's. "/opt/a/lib.so" gives "/opt/a", "/lib.so" gives "/", a bare "lib.so" gives "."; a
// failed lookup gives an empty string.
std::string libraryFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&libraryFolder), &info) || !info.dli_fname) return {};
  const std::string file = info.dli_fname;
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Replaces content as raw bytes; when the file cannot be opened, content stays as it was.
bool readWholeFile(const std::string& path, std::string& content) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

std::string environmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string_view libraryResource(const char*) { return {}; }

namespace {

// Its destructor runs when the thread exits and calls the ends in the order they were registered.
struct ThreadEnds {
  std::vector<std::pair<void (*)(void*), void*>> ends;
  ~ThreadEnds() {
    for (const auto& [end, state] : ends) end(state);
  }
};
thread_local ThreadEnds endsOfThisThread;

}  // namespace

// state must stay valid until the calling thread exits.
void atThreadEnd(void (*end)(void*), void* state) {
  endsOfThisThread.ends.emplace_back(end, state);
}

}  // namespace ocuvex::platform
