// Conversion between the five pixel types by the library's fixed linear maps.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "frame.h"
#include "log_lines.h"

namespace ocuvex {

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
