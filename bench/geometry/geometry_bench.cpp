// Rotation, perspective correction and flips against the bare OpenCV calls they stand for.
#include <opencv2/imgproc.hpp>
#include <vector>

#include "result_pairs.h"

namespace {

using bench::Size;

// A tilted quadrilateral inside the picture, mapped onto the whole frame: the same size comes
// out, so every call does the same work on its own result.
std::vector<double> tiltedCorners(Size s) {
  // Corners are x, y pairs in the order top left, top right, bottom right, bottom left.
  // frameCorners must keep the same order, because corners are matched by index.
  return {0.1 * s.width,  0.05 * s.height, 0.9 * s.width,  0.15 * s.height,
          0.95 * s.width, 0.9 * s.height,  0.05 * s.width, 0.8 * s.height};
}
std::vector<double> frameCorners(Size s) {
  // The last column and row are at size minus one: a width of 640 ends at 639.
  return {0, 0, s.width - 1.0, 0, s.width - 1.0, s.height - 1.0, 0, s.height - 1.0};
}
cv::Mat perspective(Size s) {
  const std::vector<double> from = tiltedCorners(s), to = frameCorners(s);
  std::vector<cv::Point2f> a, b;
  for (int i = 0; i < 4; ++i) {
    // getPerspectiveTransform takes single-precision points, hence the narrowing from the doubles
    // the export is given.
    a.emplace_back(static_cast<float>(from[2 * i]), static_cast<float>(from[2 * i + 1]));
    b.emplace_back(static_cast<float>(to[2 * i]), static_cast<float>(to[2 * i + 1]));
  }
  return cv::getPerspectiveTransform(a, b);
}

// The middle of the pixel grid, not half the size: columns 0 to 639 have their centre at 319.5.
cv::Point2d centreOf(Size s) { return {(s.width - 1) / 2.0, (s.height - 1) / 2.0}; }

const bool registered = [] {
  bench::pairOnOwnResult(
      "rotateImage", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size s) {
        const cv::Point2d c = centreOf(s);
        rotateImage(HOST_REF(image), 30, c.x, c.y, 1, OCUVEX_INTER_LINEAR, 0);
      },
      [](const cv::Mat& in, cv::Mat& out, Size s) {
        // Keeping the input's size cuts off corners that turn out of the frame, and the uncovered
        // areas become 0.
        cv::warpAffine(in, out, cv::getRotationMatrix2D(centreOf(s), 30, 1), in.size(),
                       cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
      });
  bench::pairOnOwnResult(
      "warpPerspective", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size s) {
        const std::vector<double> from = tiltedCorners(s), to = frameCorners(s);
        warpPerspective(HOST_REF(image), from.data(), to.data(), s.width, s.height,
                        OCUVEX_INTER_LINEAR);
      },
      [](const cv::Mat& in, cv::Mat& out, Size s) {
        // The matrix is computed inside the timed call, since the export too starts from the bare
        // corners each time.
        cv::warpPerspective(in, out, perspective(s), in.size(), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar());
      });
  // Flip code 1 mirrors left and right, the counterpart of OCUVEX_FLIP_HORIZONTAL.
  bench::pairOnOwnResult(
      "flipImage", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { flipImage(HOST_REF(image), OCUVEX_FLIP_HORIZONTAL); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::flip(in, out, 1); });
  return true;
}();

}  // namespace
