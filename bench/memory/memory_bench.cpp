// Where a call's cost is mostly its full-size temporaries (fresh pages on a heap that gives large
// blocks back to the system): a box filter with a large window, whose row sums fill a buffer of
// the image's size, against the bare OpenCV call.
#include <opencv2/imgproc.hpp>

#include "pair.h"

namespace {

using bench::Size;

const bool registered = [] {
  bench::registerPair("blur15", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    for (auto _ : state) blur(HOST_REF(image), 15, 15);
  });
  bench::registerPair("blur15", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    cv::Mat image = bench::picture(s, t), smoothed;
    for (auto _ : state) {
      cv::blur(image, smoothed, cv::Size(15, 15), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
      smoothed.copyTo(image);
    }
  });
  return true;
}();

}  // namespace
