// Small helpers shared by the point-operation and filter tests: building pixel data, and checking
// that a host image is exactly as it was.
#pragma once

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>
#include <vector>

#include "host.h"

namespace images {

// One line of pixels of a one-channel type, from the given values (rounded and saturated by
// OpenCV for integer types).
inline cv::Mat line(int type, const std::vector<double>& values) {
  cv::Mat wide(1, static_cast<int>(values.size()), CV_64FC1);
  for (size_t i = 0; i < values.size(); ++i) wide.at<double>(static_cast<int>(i)) = values[i];
  cv::Mat out;
  wide.convertTo(out, type);
  return out;
}

// Uniform random pixels over a range that suits the type.
inline cv::Mat random(int rows, int cols, int type, double low = 0, double high = 256) {
  cv::Mat out(rows, cols, type);
  cv::randu(out, low, high);
  return out;
}

// Largest absolute difference, 0 for equal matrices (type and size must match).
inline double difference(const cv::Mat& a, const cv::Mat& b) {
  if (a.type() != b.type() || a.size != b.size) return -1;
  if (a.empty()) return 0;
  return cv::norm(a, b, cv::NORM_INF);
}

// The four values and pixels of a host image at one moment.
struct Snapshot {
  ImageHandle handle;
  int32_t width, height;
  PixelType type;
  cv::Mat pixels;

  explicit Snapshot(const host::Image& image)
      : handle(image.handle),
        width(image.width),
        height(image.height),
        type(image.type),
        pixels(image.pixels().clone()) {}

  void expectSame(const host::Image& image) const {
    EXPECT_EQ(image.handle, handle);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.type, type);
    EXPECT_EQ(difference(image.pixels(), pixels), 0);
  }
};

// saturate(x * y) per element, computed exactly: OpenCV 4.6's own 16-bit multiply lets some
// products of 2^31 and more wrap.
inline void saturatedProduct(const cv::Mat& x, const cv::Mat& y, cv::Mat& out) {
  cv::Mat wide;
  cv::multiply(x, y, wide, 1.0, CV_64F);
  if (x.depth() == CV_16U) cv::min(wide, 65535.0, wide);
  wide.convertTo(out, x.type());
}

// The tests' colour photograph (512 x 480), read as cv::imread reads it with `flags`.
inline cv::Mat fruits(int flags = cv::IMREAD_COLOR) {
  const cv::Mat photo = cv::imread(host::dataPath("filters/fruits.jpg"), flags);
  if (photo.empty()) throw std::runtime_error("fruits.jpg");
  return photo;
}

inline std::string viewLine(ImageHandle handle) {
  return "pointer to read from " + host::handleText(handle);
}

}  // namespace images
