// The one-dimensional codes the library draws itself: EAN-13 (ISO/IEC 15420) and Code 128
// (ISO/IEC 15417), from their standard tables.
#include <algorithm>
#include <array>
#include <limits>

#include "codes/codes.h"

namespace ocuvex::codes {
namespace {

void append(std::vector<uint8_t>& modules, const char* pattern) {
  for (const char* p = pattern; *p; ++p) modules.push_back(*p == '1');
}

// ---- EAN-13 ---------------------------------------------------------------------------------

// The seven modules of each digit: set A (odd parity), set C (the right half); set B is set C
// reversed.
constexpr const char* kEanA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr const char* kEanC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                   "1001110", "1010000", "1000100", "1001000", "1110100"};
// The first digit is not drawn: it chooses sets A and B for the six digits of the left half.
constexpr const char* kEanParity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                        "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

// Weights 1 and 3 alternate from the left over the first twelve digits.
int eanCheckDigit(const std::string& digits) {
  int sum = 0;
  for (size_t i = 0; i < 12; ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  return (10 - sum % 10) % 10;
}

// ---- Code 128 -------------------------------------------------------------------------------

// Bar and space widths of the 107 symbols, bar first; 106 is the stop with its final bar.
constexpr const char* kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

enum CodeSet { kSetA, kSetB, kSetC };
constexpr int kStart[3] = {103, 104, 105};
// The symbol that changes to set `to`, in any other set.
constexpr int kChangeTo[3] = {101, 100, 99};
constexpr int kStop = 106;

bool digit(char c) { return c >= '0' && c <= '9'; }
bool inSet(CodeSet set, const std::string& text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  switch (set) {
    case kSetA: return c < 96;
    case kSetB: return c >= 32 && c < 128;
    default: return i + 1 < text.size() && digit(text[i]) && digit(text[i + 1]);
  }
}
int valueIn(CodeSet set, const std::string& text, size_t i) {
  const int c = static_cast<unsigned char>(text[i]);
  if (set == kSetC) return (c - '0') * 10 + (text[i + 1] - '0');
  if (set == kSetA && c < 32) return c + 64;
  return c - 32;
}

// The shortest symbol sequence for the text: for each place and set, the fewest symbols that
// write the rest of the text when that set is current (a change of set costs one symbol).
std::vector<int> code128Values(const std::string& text) {
  const size_t n = text.size();
  constexpr int kNever = std::numeric_limits<int>::max() / 4;
  std::vector<std::array<int, 3>> rest(n + 1, {kNever, kNever, kNever});
  std::vector<std::array<int, 3>> next(n + 1, {-1, -1, -1});  // the set the next unit is in
  rest[n] = {0, 0, 0};
  // Of equally short sequences, the one in code set B (the usual set for text), then C.
  constexpr int kPreferred[3] = {kSetB, kSetC, kSetA};
  for (size_t i = n; i-- > 0;) {
    for (int s = 0; s < 3; ++s) {
      for (int t : kPreferred) {
        const CodeSet set = static_cast<CodeSet>(t);
        if (!inSet(set, text, i)) continue;
        const size_t after = i + (set == kSetC ? 2 : 1);
        const int cost = (t == s ? 1 : 2) + rest[after][t];
        if (cost < rest[i][s]) {
          rest[i][s] = cost;
          next[i][s] = t;
        }
      }
    }
  }
  int set = kPreferred[0];
  for (int s : kPreferred)
    if (rest[0][s] < rest[0][set]) set = s;
  std::vector<int> values{kStart[set]};
  for (size_t i = 0; i < n;) {
    const int t = next[i][set];
    if (t != set) values.push_back(kChangeTo[t]);
    set = t;
    values.push_back(valueIn(static_cast<CodeSet>(set), text, i));
    i += set == kSetC ? 2 : 1;
  }
  // The check symbol: the start's value plus each symbol's value times its place, modulo 103.
  long sum = values[0];
  for (size_t i = 1; i < values.size(); ++i) sum += static_cast<long>(i) * values[i];
  values.push_back(static_cast<int>(sum % 103));
  values.push_back(kStop);
  return values;
}

}  // namespace

std::optional<std::vector<uint8_t>> ean13Modules(const std::string& text) {
  if ((text.size() != 12 && text.size() != 13) || !std::all_of(text.begin(), text.end(), digit))
    return std::nullopt;
  const int check = eanCheckDigit(text);
  if (text.size() == 13 && text[12] - '0' != check) return std::nullopt;
  const std::string digits = text.substr(0, 12) + static_cast<char>('0' + check);
  std::vector<uint8_t> modules;
  append(modules, "101");
  const char* parity = kEanParity[digits[0] - '0'];
  for (int i = 1; i <= 6; ++i) {
    const int d = digits[i] - '0';
    if (parity[i - 1] == 'A') {
      append(modules, kEanA[d]);
    } else {
      std::string reversed(kEanC[d]);
      std::reverse(reversed.begin(), reversed.end());
      append(modules, reversed.c_str());
    }
  }
  append(modules, "01010");
  for (int i = 7; i <= 12; ++i) append(modules, kEanC[digits[i] - '0']);
  append(modules, "101");
  return modules;
}

std::optional<std::vector<uint8_t>> code128Modules(const std::string& text) {
  // Code sets A and B hold the ASCII characters 0 to 127; a C string has no 0.
  if (text.empty() || !std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 128; }))
    return std::nullopt;
  std::vector<uint8_t> modules;
  for (int value : code128Values(text)) {
    bool bar = true;
    for (const char* width = kCode128[value]; *width; ++width, bar = !bar)
      modules.insert(modules.end(), static_cast<size_t>(*width - '0'), bar ? 1 : 0);
  }
  return modules;
}

}  // namespace ocuvex::codes
