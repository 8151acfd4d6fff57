// The reference for host programmers (docs/reference.md) and the public header list the same
// exports with the same arguments: the header is the contract, the reference must follow it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Exports = std::map<std::string, std::vector<std::string>>;  // name -> argument names

std::string fileText(const std::string& relative) {
  std::ifstream file(std::string(OCUVEX_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The names of a C parameter list: the last identifier of each parameter; "void" is none.
std::vector<std::string> parameterNames(const std::string& list) {
  std::vector<std::string> names;
  std::stringstream parameters(list);
  const std::regex lastWord(R"((\w+)\s*$)");
  for (std::string parameter; std::getline(parameters, parameter, ',');) {
    std::smatch word;
    if (!std::regex_search(parameter, word, lastWord)) continue;
    if (word[1] == "void" && names.empty() && parameter.find('*') == std::string::npos) continue;
    names.push_back(word[1]);
  }
  return names;
}

Exports headerExports() {
  const std::string header = fileText("include/ocuvex.h");
  const std::regex declaration(R"(OCUVEX_API\s+int32_t\s+OCUVEX_CALL\s+(\w+)\s*\(([^)]*)\)\s*;)");
  Exports exports;
  for (std::sregex_iterator it(header.begin(), header.end(), declaration), end; it != end; ++it)
    exports[(*it)[1]] = parameterNames((*it)[2]);
  return exports;
}

struct ReferenceEntry {
  std::vector<std::string> signature;  // argument names of the signature block
  std::vector<std::string> table;      // argument names of the argument table, in row order
};

// Each entry: a "### name" heading, a ```c block with the signature, then the argument table
// whose rows start with "| <position> | `<name>` |".
std::map<std::string, ReferenceEntry> referenceEntries() {
  std::stringstream reference(fileText("docs/reference.md"));
  const std::regex heading(R"(^### (\w+)\s*$)");
  const std::regex row(R"(^\| (\d+) \| `(\w+)` \|)");
  std::map<std::string, ReferenceEntry> entries;
  std::string current, signature;
  bool inSignature = false, signatureDone = false;
  for (std::string line; std::getline(reference, line);) {
    std::smatch match;
    if (std::regex_match(line, match, heading)) {
      current = match[1];
      entries[current];
      signature.clear();
      inSignature = signatureDone = false;
    } else if (current.empty()) {
      continue;
    } else if (!signatureDone && line == "```c") {
      inSignature = true;
    } else if (inSignature && line == "```") {
      inSignature = false;
      signatureDone = true;
      const std::regex function("int32_t\\s+" + current + R"(\s*\(([^)]*)\)\s*;)");
      std::smatch found;
      if (std::regex_search(signature, found, function))
        entries[current].signature = parameterNames(found[1]);
      else
        entries[current].signature = {"<no signature for " + current + ">"};
    } else if (inSignature) {
      signature += line + "\n";
    } else if (std::regex_search(line, match, row)) {
      entries[current].table.push_back(match[2]);
    }
  }
  return entries;
}

TEST(ReferenceDocument, ListsTheHeadersExportsWithTheirArguments) {
  const Exports header = headerExports();
  const auto reference = referenceEntries();
  ASSERT_EQ(header.size(), 44u) << "the header declares 44 exports";

  std::vector<std::string> headerNames, referenceNames;
  for (const auto& entry : header) headerNames.push_back(entry.first);
  for (const auto& entry : reference) referenceNames.push_back(entry.first);
  EXPECT_EQ(referenceNames, headerNames);

  for (const auto& [name, arguments] : header) {
    const auto entry = reference.find(name);
    if (entry == reference.end()) continue;
    EXPECT_EQ(entry->second.signature.size(), arguments.size()) << name << ": argument count";
    EXPECT_EQ(entry->second.signature, arguments) << name << ": signature";
    EXPECT_EQ(entry->second.table, arguments) << name << ": argument table";
  }
}

TEST(ReferenceDocument, IsLinkedFromTheReadme) {
  EXPECT_NE(fileText("README.md").find("docs/reference.md"), std::string::npos);
}

}  // namespace
