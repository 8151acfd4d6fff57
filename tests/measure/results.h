// The host's result arrays of a search: capacity places each, filled with a mark that shows which
// places the call wrote.
#pragma once

#include <cstdint>
#include <vector>

namespace measure_test {

constexpr double kUnwritten = -12345.0;

struct Results {
  explicit Results(int32_t capacity, int arrays)
      : capacity(capacity), values(arrays, std::vector<double>(capacity, kUnwritten)) {}
  double* operator[](int array) { return values[array].data(); }
  // Every place from `from` on still holds the mark.
  bool unwrittenFrom(int32_t from) const {
    for (const auto& array : values)
      for (int32_t i = from; i < capacity; ++i)
        if (array[i] != kUnwritten) return false;
    return true;
  }
  int32_t capacity;
  std::vector<std::vector<double>> values;
  int32_t count = -1;
};

}  // namespace measure_test
