// Values that the host gives as 64-bit floats, brought into a pixel type's range before OpenCV
// stores them: OpenCV rounds through a 32-bit integer, so a value beyond that range would wrap to
// 0 instead of saturating at the type's limit.
#pragma once

#include <algorithm>
#include <opencv2/core.hpp>

namespace ocuvex {

// The value clamped to the range of an integer depth; unchanged for floating-point depths and
// for a value that is not a number.
inline double pixelValue(double value, int depth) {
  switch (CV_MAT_DEPTH(depth)) {
    case CV_8U: return std::clamp(value, 0.0, 255.0);
    case CV_8S: return std::clamp(value, -128.0, 127.0);
    case CV_16U: return std::clamp(value, 0.0, 65535.0);
    case CV_16S: return std::clamp(value, -32768.0, 32767.0);
    case CV_32S: return std::clamp(value, -2147483648.0, 2147483647.0);
    default: return value;
  }
}

// Every element of a 64-bit float matrix clamped in place to the range of an integer depth. An
// element that is not a number stays one; stored into the depth it becomes the lowest value, as a
// clamped one would.
inline void clampToDepth(cv::Mat& wide, int depth) {
  if (CV_MAT_DEPTH(depth) >= CV_32F) return;
  CV_Assert(wide.depth() == CV_64F);
  const double low = pixelValue(-1e300, depth), high = pixelValue(1e300, depth);
  const int elements = wide.cols * wide.channels();
  for (int y = 0; y < wide.rows; ++y) {
    double* line = wide.ptr<double>(y);
    for (int i = 0; i < elements; ++i) line[i] = std::min(std::max(line[i], low), high);
  }
}

}  // namespace ocuvex
