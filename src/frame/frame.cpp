#include "frame.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <opencv2/imgproc.hpp>
#include <sstream>

#include "platform.h"
#include "recycling.h"
#include "registry.h"

namespace ocuvex {

namespace {

// OCUVEX_LOG set to off, 0, false or no, in any case, silences the console.
bool loggingSwitchedOn() {
  std::string value = platform::environment("OCUVEX_LOG");
  std::transform(value.begin(), value.end(), value.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return value != "off" && value != "0" && value != "false" && value != "no";
}

// Read once, at the first line rather than when the library loads, so a host may still set the
// switch first thing in main; the initialisation of a local static is thread-safe.
bool consoleOn() {
  static const bool on = loggingSwitchedOn();
  return on;
}

void writeWhole(std::FILE* stream, std::string_view line) {
  std::string whole;
  whole.reserve(line.size() + 1);
  whole.append(line);
  whole.push_back('\n');
  std::fwrite(whole.data(), 1, whole.size(), stream);
  std::fflush(stream);
}

// Byte count of a buffer; -1 when it does not fit the 32-bit signed limit of the interface.
int64_t bufferBytes(int64_t width, int64_t height, int32_t type) {
  // Every type takes at least a byte per pixel, so a pixel count beyond the limit is beyond it in
  // bytes too; checked first, the bit count below cannot overflow.
  if (width * height > std::numeric_limits<int32_t>::max()) return -1;
  const int64_t bits = width * height * bitsPerPixel(type);
  const int64_t bytes = bits / 8;
  return bytes > std::numeric_limits<int32_t>::max() ? -1 : bytes;
}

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

}  // namespace

// ---- handles ------------------------------------------------------------------------------

int64_t handleFromAddress(const void* address) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(address));
}

void* addressFromHandle(int64_t handle) {
  // Unsigned narrowing is defined to keep exactly the pointer-sized low part; a signed one is
  // implementation-defined where pointers have 32 bits.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint64_t>(handle)));
}

std::string handleText(int64_t handle) {
  return platform::unsignedText(static_cast<uint64_t>(handle));
}

// ---- pixel types --------------------------------------------------------------------------

bool isBufferType(int32_t type) { return bitsPerPixel(type) != 0; }

int bitsPerPixel(int32_t type) {
  switch (type) {
    case CV_8UC1: return 8;
    case CV_16UC1: return 16;
    case CV_32FC1: return 32;
    case CV_64FC1: return 64;
    case CV_8UC3: return 24;
    default: return 0;
  }
}

// ---- log lines ----------------------------------------------------------------------------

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

// ---- viewing and writing back ---------------------------------------------------------------

cv::Mat wrapImage(const ImageRef& image) {
  const int64_t handle = *image.handle;
  logView(handle);
  if (handle == 0) return cv::Mat();
  const int type = *image.type & CV_MAT_TYPE_MASK;
  const size_t step = static_cast<size_t>(*image.width) * CV_ELEM_SIZE(type);
  return cv::Mat(*image.height, *image.width, type, addressFromHandle(handle), step);
}

PendingResult::~PendingResult() { recycling::giveBack(buffer_, bytes_); }

int32_t PendingResult::allocate(int rows, int cols, int type) {
  if (rows <= 0 || cols <= 0) return kNoData;
  if (!isBufferType(type)) return kBadPixelType;
  const int64_t bytes = bufferBytes(cols, rows, type);
  if (bytes < 0) return kBadSizeOrMemory;
  bytes_ = static_cast<size_t>(bytes);
  buffer_ = recycling::take(bytes_);
  if (!buffer_) return kBadSizeOrMemory;
  matrix_ = cv::Mat(rows, cols, type, buffer_);
  return kOk;
}

int32_t PendingResult::commit(const ImageRef& target) {
  freeBuffer(target.handle);
  *target.width = matrix_.cols;
  *target.height = matrix_.rows;
  *target.type = matrix_.type();
  *target.handle = handleFromAddress(buffer_);
  registry::add(registry::Kind::Buffer, buffer_, matrix_.total() * matrix_.elemSize());
  buffer_ = nullptr;
  logAllocation(*target.width, *target.height, *target.type, *target.handle);
  logView(*target.handle);
  return kOk;
}

int32_t storeResult(const cv::Mat& result, const ImageRef& target) {
  if (result.empty()) return kNoData;
  PendingResult pending;
  const int32_t status = pending.allocate(result.rows, result.cols, result.type());
  if (status != kOk) return status;
  result.copyTo(pending.matrix());
  return pending.commit(target);
}

ScratchImage::ScratchImage(int rows, int cols, int type) {
  bytes_ = static_cast<size_t>(rows) * static_cast<size_t>(cols) * CV_ELEM_SIZE(type);
  buffer_ = recycling::take(bytes_);
  if (!buffer_) throw std::bad_alloc();
  matrix_ = cv::Mat(rows, cols, type, buffer_);
}

ScratchImage::~ScratchImage() { recycling::giveBack(buffer_, bytes_); }

// ---- buffers ------------------------------------------------------------------------------

int32_t allocateBuffer(const ImageRef& image) {
  const int32_t type = *image.type;
  if (!isBufferType(type)) return kBadPixelType;
  if (*image.width <= 0 || *image.height <= 0) return kBadSizeOrMemory;
  const int64_t bytes = bufferBytes(*image.width, *image.height, type);
  void* buffer = bytes < 0 ? nullptr : recycling::take(static_cast<size_t>(bytes));
  *image.handle = handleFromAddress(buffer);
  if (!buffer) return kBadSizeOrMemory;
  registry::add(registry::Kind::Buffer, buffer, static_cast<size_t>(bytes));
  logAllocation(*image.width, *image.height, type, *image.handle);
  return kOk;
}

int32_t freeBuffer(ImageHandle* handle) {
  if (!handle || *handle == 0) return kOk;
  const int64_t old = *handle;
  const size_t bytes = registry::remove(addressFromHandle(old));
  recycling::giveBack(addressFromHandle(old), bytes);
  *handle = 0;
  logBuilt([&](LineText& line) {
    (line << "memory freed which was allocated at pointer ").handle(old);
  });
  return kOk;
}

// ---- handle checks ------------------------------------------------------------------------

namespace {

bool refuse(const char* exportName, int64_t handle, const char* what) {
  errorLine(std::string(exportName) + ": handle " + handleText(handle) + " " + what);
  return false;
}

bool checkObject(const char* exportName, const int64_t* handle, registry::Kind kind) {
  if (!handle || *handle == 0) return true;
  if (registry::live(kind, addressFromHandle(*handle))) return true;
  return refuse(exportName, *handle, "does not name a live object of the library");
}

}  // namespace

bool checkReadable(const char* exportName, const ImageRef& image) {
  if (!image.handle || *image.handle == 0) return true;
  size_t bytes = 0;
  if (!registry::live(registry::Kind::Buffer, addressFromHandle(*image.handle), &bytes))
    return refuse(exportName, *image.handle, "does not name a live buffer of the library");
  // A pixel takes at least one byte: a pixel count beyond the buffer's bytes does not fit, and
  // below it the byte count cannot overflow.
  const int64_t pixels = static_cast<int64_t>(*image.width) * *image.height;
  const int64_t pixelBytes = CV_ELEM_SIZE(*image.type & CV_MAT_TYPE_MASK);
  if (*image.width < 0 || *image.height < 0 || pixels > static_cast<int64_t>(bytes) ||
      pixels * pixelBytes > static_cast<int64_t>(bytes))
    return refuse(exportName, *image.handle, "names a buffer that its image does not fit");
  return true;
}

bool checkReplaceable(const char* exportName, const ImageHandle* handle) {
  return checkObject(exportName, handle, registry::Kind::Buffer);
}

bool checkStream(const char* exportName, const int64_t* handle) {
  return checkObject(exportName, handle, registry::Kind::Stream);
}

bool checkWriter(const char* exportName, const int64_t* handle) {
  return checkObject(exportName, handle, registry::Kind::Writer);
}

void registerStream(const void* stream) { registry::add(registry::Kind::Stream, stream); }
void registerWriter(const void* writer) { registry::add(registry::Kind::Writer, writer); }
void unregisterObject(const void* object) { registry::remove(object); }

// ---- conversion ---------------------------------------------------------------------------

namespace {

struct Limits {
  double l32;
  double l64;
};

// The two range limits are computed afresh as mantissa times power of ten, as the maps define.
Limits limits() { return {3.4 * std::pow(10.0, 38), 1.79 * std::pow(10.0, 308)}; }

void scaled(const cv::Mat& input, int depth, double factor, double offset, cv::Mat& output) {
  input.convertTo(output, depth, factor, offset);
}

// Elements per band of a three-step conversion: 128 KiB of 64-bit intermediates.
constexpr int kBandElements = 16384;

// The three steps v -> v * f1 + o1 -> v * f2 + o2 (64-bit) -> v * f3 into depth, element by
// element. Run a band of lines at a time, so that the 64-bit intermediates stay a small buffer in
// cache: full-size intermediates would be new memory on every call, each page faulted in anew.
void threeSteps(const cv::Mat& input, int depth, const double (&steps)[3][2], cv::Mat& output) {
  output.create(input.size(), CV_MAKETYPE(depth, input.channels()));
  const int band = std::max(1, kBandElements / (input.cols * input.channels()));
  cv::Mat wide;
  for (int y = 0; y < input.rows; y += band) {
    const int lines = std::min(band, input.rows - y);
    input.rowRange(y, y + lines).convertTo(wide, CV_64F, steps[0][0], steps[0][1]);
    wide.convertTo(wide, CV_64F, steps[1][0], steps[1][1]);
    cv::Mat part = output.rowRange(y, y + lines);
    wide.convertTo(part, depth, steps[2][0], steps[2][1]);
  }
}

// Integer range onto the wide floating-point interval: v * L / (range / 2) - L, in three steps.
void integerToFloat(const cv::Mat& input, double range, double limit, int depth, cv::Mat& output) {
  threeSteps(input, depth, {{limit / range, 0}, {1, -limit / 2}, {2, 0}}, output);
}

// And back: v * (range / 2) / L + range / 2, rounded and clamped by the last step.
void floatToInteger(const cv::Mat& input, double range, double limit, int depth, cv::Mat& output) {
  threeSteps(input, depth, {{(range / 2) / limit, 0}, {1, range / 2}, {1, 0}}, output);
}

void colour(const cv::Mat& input, int code, cv::Mat& output) { cv::cvtColor(input, output, code); }

// The steps of one row of the conversion table, for two different types of the five and an input
// with pixels, written into output.
void convertSteps(const cv::Mat& input, int32_t targetType, const Limits& l, cv::Mat& output) {
  switch (input.type()) {
    case CV_8UC1:
      switch (targetType) {
        case CV_16UC1: return scaled(input, CV_16U, 256, 0, output);
        case CV_32FC1: return integerToFloat(input, 256, l.l32, CV_32F, output);
        case CV_64FC1: return integerToFloat(input, 256, l.l64, CV_64F, output);
        case CV_8UC3: return colour(input, cv::COLOR_GRAY2BGR, output);
      }
      break;
    case CV_16UC1:
      switch (targetType) {
        case CV_8UC1: return scaled(input, CV_8U, 1.0 / 256, 0, output);
        case CV_32FC1: return integerToFloat(input, 65536, l.l32, CV_32F, output);
        case CV_64FC1: return integerToFloat(input, 65536, l.l64, CV_64F, output);
        case CV_8UC3: return colour(convertImage(input, CV_8UC1), cv::COLOR_GRAY2BGR, output);
      }
      break;
    case CV_32FC1:
      switch (targetType) {
        case CV_8UC1: return floatToInteger(input, 256, l.l32, CV_8U, output);
        case CV_16UC1: return floatToInteger(input, 65536, l.l32, CV_16U, output);
        case CV_64FC1: return scaled(input, CV_64F, l.l64 / l.l32, 0, output);
        case CV_8UC3: return colour(convertImage(input, CV_8UC1), cv::COLOR_GRAY2BGR, output);
      }
      break;
    case CV_64FC1:
      switch (targetType) {
        case CV_8UC1: return floatToInteger(input, 256, l.l64, CV_8U, output);
        case CV_16UC1: return floatToInteger(input, 65536, l.l64, CV_16U, output);
        case CV_32FC1: return scaled(input, CV_32F, l.l32 / l.l64, 0, output);
        case CV_8UC3: return colour(convertImage(input, CV_8UC1), cv::COLOR_GRAY2BGR, output);
      }
      break;
    case CV_8UC3:
      if (targetType == CV_8UC1) return colour(input, cv::COLOR_BGR2GRAY, output);
      convertImage(convertImage(input, CV_8UC1), targetType, output);
      return;
  }
}

}  // namespace

cv::Mat convertImage(const cv::Mat& input, int32_t targetType) {
  cv::Mat output;
  return convertImage(input, targetType, output);
}

cv::Mat convertImage(const cv::Mat& input, int32_t targetType, cv::Mat& output) {
  const Limits l = limits();
  const int32_t source = input.type();
  logBuilt([&](LineText& line) {
    line << "Starting conversion from type " << int64_t{source} << " to type "
         << int64_t{targetType};
  });
  if (!isBufferType(source) || !isBufferType(targetType)) return cv::Mat();
  if (source == targetType) return input;
  // An image without buffer has nothing to convert; OpenCV would refuse the colour steps.
  if (input.empty()) return cv::Mat();
  convertSteps(input, targetType, l, output);
  return output;
}

}  // namespace ocuvex
