// How the frame's sources put their own log lines together (log_lines.cpp writes them).
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame.h"

namespace ocuvex {

// Whether log lines reach standard output (see logLine).
bool consoleOn();

// The text of one of the frame's log lines, built in place: these lines come with every call, and
// building them must cost no allocation. Numbers are written in decimal, handles as unsigned.
class LineText {
 public:
  LineText& operator<<(std::string_view part) {
    const size_t n = std::min(part.size(), sizeof(text_) - size_);
    std::memcpy(text_ + size_, part.data(), n);
    size_ += n;
    return *this;
  }
  LineText& operator<<(int64_t number) {
    size_ = static_cast<size_t>(std::to_chars(text_ + size_, text_ + sizeof(text_), number).ptr -
                                text_);
    return *this;
  }
  LineText& handle(int64_t handle) {
    size_ = static_cast<size_t>(
        std::to_chars(text_ + size_, text_ + sizeof(text_), static_cast<uint64_t>(handle)).ptr -
        text_);
    return *this;
  }
  std::string_view view() const { return {text_, size_}; }

 private:
  char text_[160];  // the longest line has fewer than 100 characters
  size_t size_ = 0;
};

// Writes the line that build puts together, as logLine does; when the console is silenced the
// line is not even put together.
template <class Build>
void logBuilt(Build&& build) {
  if (!consoleOn()) return;
  LineText line;
  build(line);
  logLine(line.view());
}

// The lines of a new buffer ("allocated memory for ...") and of a view ("pointer to read from
// ...").
void logAllocation(int64_t width, int64_t height, int32_t type, int64_t handle);
void logView(int64_t handle);

}  // namespace ocuvex
