// What a host sees of an export that replaces its image: the console lines of a replacement, and
// a refusal that leaves everything as it was.
#pragma once

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "host.h"

namespace replaced {

inline int64_t bitsPerPixel(PixelType type) {
  return type == 16 ? 24 : int64_t{8} * CV_ELEM_SIZE(type);
}

// The lines of a call that viewed the image held at `old` and replaced it with `now`: the view
// line, then the write-back's free, allocation and view lines.
inline std::vector<std::string> lines(ImageHandle old, const host::Image& now) {
  const std::string bits = std::to_string(int64_t{now.width} * now.height * bitsPerPixel(now.type));
  return {"pointer to read from " + host::handleText(old),
          "memory freed which was allocated at pointer " + host::handleText(old),
          "allocated memory for " + bits + " bits for a type " + std::to_string(now.type) +
              " image at pointer " + host::handleText(now.handle),
          "pointer to read from " + host::handleText(now.handle)};
}

// Runs a call that must be refused with `status`: no line on standard output, and the host's
// four values and pixels exactly as before.
template <class Call>
void expectRefused(int32_t status, host::Image& image, Call&& call) {
  const ImageHandle handle = image.handle;
  const int32_t width = image.width, height = image.height;
  const PixelType type = image.type;
  const cv::Mat pixels = image.pixels().clone();
  int32_t got;
  std::string out;
  {
    host::Capture capture;
    got = call();
    out = capture.text();
  }
  EXPECT_EQ(got, status);
  EXPECT_EQ(out, "");
  EXPECT_EQ(image.handle, handle);
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
  EXPECT_EQ(image.type, type);
  const cv::Mat after = image.pixels();
  EXPECT_TRUE(after.size == pixels.size && after.type() == pixels.type() &&
              (after.empty() || cv::norm(after, pixels, cv::NORM_INF) == 0))
      << "pixels changed";
}

// Runs a call on a host image of `input` that must replace it with exactly `want`: status 0, a
// new buffer with want's size and type, the lines of a replacement and nothing else.
template <class Call>
void expectResult(const cv::Mat& input, const cv::Mat& want, Call&& call) {
  host::Image image = host::Image::of(input);
  const ImageHandle old = image.handle;
  int32_t status;
  std::vector<std::string> console;
  {
    host::Capture out;
    status = call(image);
    console = out.lines();
  }
  ASSERT_EQ(status, 0);
  EXPECT_NE(image.handle, old);
  EXPECT_EQ(image.width, want.cols);
  EXPECT_EQ(image.height, want.rows);
  EXPECT_EQ(image.type, want.type());
  EXPECT_EQ(console, lines(old, image));
  const cv::Mat got = image.pixels();
  ASSERT_TRUE(got.size == want.size && got.type() == want.type());
  EXPECT_EQ(cv::norm(got, want, cv::NORM_INF), 0) << "differs from OpenCV";
}

}  // namespace replaced
