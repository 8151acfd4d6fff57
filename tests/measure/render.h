// Scenes of known sub-pixel geometry as a camera sees them: the scene's value at the centre of
// each pixel of an 8x finer grid, reduced with cv::INTER_AREA (each pixel the mean over its
// area), then Gaussian noise, rounded to 8 bits.
#pragma once

#include <opencv2/imgproc.hpp>

namespace measure_test {

// value(x, y) in the coarse image's coordinates (pixel (c, r) has its centre at (c, r)).
template <class Scene>
cv::Mat rendered(cv::Size size, Scene&& value, double noise, uint64_t seed) {
  constexpr int kFine = 8;
  cv::Mat fine(size.height * kFine, size.width * kFine, CV_64FC1);
  for (int r = 0; r < fine.rows; ++r)
    for (int c = 0; c < fine.cols; ++c)
      fine.at<double>(r, c) = value((c + 0.5) / kFine - 0.5, (r + 0.5) / kFine - 0.5);
  cv::Mat coarse;
  cv::resize(fine, coarse, size, 0, 0, cv::INTER_AREA);
  if (noise > 0) {
    cv::Mat n(size, CV_64FC1);
    cv::RNG(seed).fill(n, cv::RNG::NORMAL, 0, noise);
    coarse += n;
  }
  cv::Mat out;
  coarse.convertTo(out, CV_8U);
  return out;
}

}  // namespace measure_test
