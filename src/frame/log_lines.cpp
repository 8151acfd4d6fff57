// The log's lines: standard output (unless silenced) and standard error, a line at a time.
#include "log_lines.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>

#include "platform.h"

namespace ocuvex {

namespace {

// OCUVEX_LOG set to off, 0, false or no, in any case, silences the console.
bool loggingSwitchedOn() {
  std::string value = platform::environment("OCUVEX_LOG");
  std::transform(value.begin(), value.end(), value.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return value != "off" && value != "0" && value != "false" && value != "no";
}

}  // namespace

// Read once, at the first line rather than when the library loads, so a host may still set the
// switch first thing in main; the initialisation of a local static is thread-safe.
bool consoleOn() {
  static const bool on = loggingSwitchedOn();
  return on;
}

namespace {

void writeWhole(std::FILE* stream, std::string_view line) {
  std::string whole;
  whole.reserve(line.size() + 1);
  whole.append(line);
  whole.push_back('\n');
  std::fwrite(whole.data(), 1, whole.size(), stream);
  std::fflush(stream);
}

}  // namespace

void logAllocation(int64_t width, int64_t height, int32_t type, int64_t handle) {
  logBuilt([&](LineText& line) {
    line << "allocated memory for " << width * height * bitsPerPixel(type) << " bits for a type "
         << int64_t{type} << " image at pointer ";
    line.handle(handle);
  });
}

void logView(int64_t handle) {
  logBuilt([&](LineText& line) { (line << "pointer to read from ").handle(handle); });
}

void logLine(std::string_view line) {
  if (consoleOn()) writeWhole(stdout, line);
}

void errorLine(std::string_view line) { writeWhole(stderr, line); }

std::string numberText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

std::string matrixText(const cv::Mat& matrix) {
  std::ostringstream text;
  text << matrix;
  return text.str();
}

}  // namespace ocuvex
