// The reference for host programmers (docs/reference.md) and the public header list the same
// exports with the same arguments and the same statuses in the same order: the header is the
// contract, the reference must follow it.
#include <gtest/gtest.h>
#include <ocuvex.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "header_exports.h"

namespace {

using Exports = std::map<std::string, std::vector<std::string>>;  // name -> argument names
using Statuses = std::map<std::string, std::vector<int>>;  // name -> statuses in checking order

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

// Each documented export's "Returns, in the order checked:" list: one line per status, the
// number first; a documentation comment covers every prototype that follows it.
Statuses headerStatuses() {
  std::stringstream header(fileText("include/ocuvex.h"));
  const std::regex item(R"(^ \*   (-?\d+)\s)");
  const std::regex prototype(R"(OCUVEX_CALL\s+(\w+)\s*\()");
  Statuses statuses;
  std::vector<int> current;
  bool inList = false;
  for (std::string line; std::getline(header, line);) {
    std::smatch match;
    if (line.find("/**") != std::string::npos) {
      current.clear();
      inList = false;
    } else if (line.find("Returns, in the order checked:") != std::string::npos) {
      inList = true;
    } else if (inList && std::regex_search(line, match, item)) {
      current.push_back(std::stoi(match[1]));
    } else if (inList && line.rfind(" *       ", 0) != 0) {
      inList = false;
    }
    if (std::regex_search(line, match, prototype) && line.find("typedef") == std::string::npos)
      statuses[match[1]] = current;
  }
  return statuses;
}

struct ReferenceEntry {
  std::vector<std::string> signature;  // argument names of the signature block
  std::vector<std::string> table;      // argument names of the argument table, in row order
  std::vector<int> statuses;           // the status table's codes, in row order
};

// Each entry: a "### name" heading (or "### name, name, ..." for a family sharing one entry), a
// ```c block with the signatures, the argument table whose rows start with
// "| <position> | `<name>` |", then the status table whose rows start with "| <status> | ".
// The recipes at the end are programs, not entries.
std::map<std::string, ReferenceEntry> referenceEntries() {
  std::stringstream reference(fileText("docs/reference.md"));
  const std::regex heading(R"(^### (\w+(?:, \w+)*)\s*$)");
  const std::regex row(R"(^\| (\d+) \| `(\w+)` \|)");
  const std::regex statusRow(R"(^\| (-?\d+) \| [^`])");
  std::map<std::string, ReferenceEntry> entries;
  std::vector<std::string> current;
  std::string signature;
  bool inSignature = false, signatureDone = false, inStatuses = false;
  for (std::string line; std::getline(reference, line);) {
    std::smatch match;
    if (line.rfind("## Recipes", 0) == 0) break;
    if (std::regex_match(line, match, heading)) {
      current.clear();
      std::stringstream names(match[1]);
      for (std::string name; std::getline(names >> std::ws, name, ',');) {
        current.push_back(name);
        entries[name];
      }
      signature.clear();
      inSignature = signatureDone = inStatuses = false;
    } else if (current.empty()) {
      continue;
    } else if (!signatureDone && line == "```c") {
      inSignature = true;
    } else if (inSignature && line == "```") {
      inSignature = false;
      signatureDone = true;
      for (const std::string& name : current) {
        const std::regex function("int32_t\\s+" + name + R"(\s*\(([^)]*)\)\s*;)");
        std::smatch found;
        if (std::regex_search(signature, found, function))
          entries[name].signature = parameterNames(found[1]);
        else
          entries[name].signature = {"<no signature for " + name + ">"};
      }
    } else if (inSignature) {
      signature += line + "\n";
    } else if (line == "| Status | Condition |") {
      inStatuses = true;
    } else if (inStatuses && std::regex_search(line, match, statusRow)) {
      for (const std::string& name : current) entries[name].statuses.push_back(std::stoi(match[1]));
    } else if (inStatuses && line.rfind("|", 0) != 0) {
      inStatuses = false;
    } else if (std::regex_search(line, match, row)) {
      for (const std::string& name : current) entries[name].table.push_back(match[2]);
    }
  }
  return entries;
}

TEST(ReferenceDocument, ListsTheHeadersExportsWithTheirArguments) {
  const Exports header = headerExports();
  const auto reference = referenceEntries();
  ASSERT_EQ(header.size(), host::mapExports().size()) << "the header declares every export";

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

TEST(ReferenceDocument, ListsEveryStatusOfTheHeaderInTheOrderChecked) {
  const Statuses header = headerStatuses();
  const auto reference = referenceEntries();
  ASSERT_EQ(header.size(), host::mapExports().size());
  for (const auto& [name, statuses] : header) {
    if (name == "WinWORD") {
      EXPECT_TRUE(statuses.empty()) << "WinWORD reports no status";
      continue;
    }
    EXPECT_FALSE(statuses.empty()) << name << ": no status list in the header";
    const auto entry = reference.find(name);
    if (entry == reference.end()) continue;
    EXPECT_EQ(entry->second.statuses, statuses) << name << ": statuses of the reference's table";
    // Handles are checked right after the null pointers, before anything else.
    const auto handleCheck = std::find(statuses.begin(), statuses.end(), 20);
    for (auto before = statuses.begin(); handleCheck != statuses.end() && before != handleCheck;
         ++before) {
      EXPECT_EQ(*before, 2) << name << ": only null pointers are checked before the handles";
    }
  }
}

// The status table of the reference and the header's ocuvex_status_meaning give the same texts.
TEST(ReferenceDocument, GivesEachStatusTheMeaningOfTheHeader) {
  std::stringstream reference(fileText("docs/reference.md"));
  const std::regex row(R"(^\| (-?\d+) \| `(OCUVEX_\w+)` \| (.*) \|$)");
  int rows = 0;
  for (std::string line; std::getline(reference, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, row)) continue;
    ++rows;
    EXPECT_EQ(std::string(ocuvex_status_meaning(std::stoi(match[1]))), std::string(match[3]))
        << match[2];
  }
  EXPECT_EQ(rows, 23);
  EXPECT_STREQ(ocuvex_status_meaning(18), "not a status of the library");
}

TEST(ReferenceDocument, IsLinkedFromTheReadme) {
  EXPECT_NE(fileText("README.md").find("docs/reference.md"), std::string::npos);
}

}  // namespace
