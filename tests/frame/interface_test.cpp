// The library as a host binds it: loaded by name, every export resolved, nothing else exported.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "header_exports.h"
#include "host.h"

namespace {

std::set<std::string> dynamicSymbols() {
  // The path quoted for the shell: a build folder may have spaces in its name.
  std::string path;
  for (const char c : std::string(OCUVEX_LIBRARY_PATH))
    path += c == '\'' ? std::string("'\\''") : std::string(1, c);
  const std::string command = "nm -D --defined-only '" + path + "'";
  std::set<std::string> names;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    if (fields >> address >> kind >> name) names.insert(name);
  }
  pclose(pipe);
  return names;
}

TEST(Interface, HeaderDeclaresTheExportsOfTheVersionScript) {
  const std::set<std::string> names = host::headerExports();
  EXPECT_EQ(names, host::mapExports());
  // The first 44 and the prepare exports among them.
  EXPECT_GE(names.size(), 59u);
  for (const char* name : {"allocateMemory", "undistort", "morphology", "flipImage"})
    EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(Interface, EveryExportResolvesByNameAtRunTime) {
  // RTLD_NOW makes the load itself fail on an unresolved function, instead of at its first call,
  // and RTLD_LOCAL keeps the symbols out of the global scope, so dlsym must go through this
  // handle.
  void* library = dlopen(OCUVEX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const std::string& name : host::headerExports())
    EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  using Ocr = int32_t (*)();
  auto ocr = reinterpret_cast<Ocr>(dlsym(library, "opticalCharacterRecognition"));
  ASSERT_NE(ocr, nullptr);
  EXPECT_EQ(ocr(), 1);
  dlclose(library);
}

TEST(Interface, DynamicSymbolTableHoldsOnlyTheExports) {
  const std::set<std::string> symbols = dynamicSymbols();
  // Separates a failed nm run from a real difference in the names.
  ASSERT_FALSE(symbols.empty());
  EXPECT_EQ(symbols, host::headerExports());
}

}  // namespace
