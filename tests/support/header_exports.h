// The names of the exports as the public header declares them.
#pragma once

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace host {

inline std::set<std::string> headerExports() {
  std::ifstream in(std::string(OCUVEX_SOURCE_DIR) + "/include/ocuvex.h");
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const std::regex declaration(R"(OCUVEX_API\s+\w+\s+OCUVEX_CALL\s+(\w+)\s*\()");
  std::set<std::string> names;
  for (std::sregex_iterator it(all.begin(), all.end(), declaration), end; it != end; ++it)
    names.insert((*it)[1]);
  return names;
}

// The names the linker lets out of the library: the version script, from which the Windows
// module-definition file is made too.
inline std::set<std::string> mapExports() {
  std::ifstream in(std::string(OCUVEX_SOURCE_DIR) + "/src/ocuvex.map");
  const std::regex entry(R"(^ +([A-Za-z]+);$)");
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_match(line, match, entry)) names.insert(match[1]);
  }
  return names;
}

}  // namespace host
