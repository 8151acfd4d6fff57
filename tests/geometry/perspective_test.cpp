// Perspective correction called as a host calls it, against cv::getPerspectiveTransform and
// cv::warpPerspective on the same data.
#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tuple>

#include "../pointops/images.h"
#include "replaced.h"

namespace {

// Holds warpPerspective to OpenCV's own result, first on random pixels over five types and five
// interpolations, then on a photographed chessboard pulled straight. Each test gets the wanted
// image from this helper and passes it with the source to replaced::expectResult, whose callback
// makes the library call with the same corners and size. Corners are x, y pairs, and a source
// corner and its target share an index.
cv::Mat opencvWarp(const cv::Mat& pixels, const double* from, const double* to, int width,
                   int height, int interpolation) {
  cv::Point2f source[4], target[4];
  for (int i = 0; i < 4; ++i) {
    source[i] = cv::Point2f(static_cast<float>(from[2 * i]), static_cast<float>(from[2 * i + 1]));
    target[i] = cv::Point2f(static_cast<float>(to[2 * i]), static_cast<float>(to[2 * i + 1]));
  }
  cv::Mat want;
  cv::warpPerspective(pixels, want, cv::getPerspectiveTransform(source, target),
                      cv::Size(width, height), interpolation, cv::BORDER_CONSTANT, 0);
  return want;
}

const double kSkewed[8] = {3.5, 2, 35, 5.25, 31, 24, 1, 20};
// The corners are the last pixels, not the size: a 40 x 30 result ends at x 39 and y 29.
const double kUpright[8] = {0, 0, 39, 0, 39, 29, 0, 29};

class WarpPerspective : public ::testing::TestWithParam<std::tuple<int, int32_t>> {};

TEST_P(WarpPerspective, GivesOpenCVsWarpOfTheGivenSize) {
  const auto& [type, interpolation] = GetParam();
  const cv::Mat pixels = images::random(27, 37, type);
  const cv::Mat want = opencvWarp(pixels, kSkewed, kUpright, 40, 30, interpolation);
  // The init-capture makes a plain variable, since C++17 lambdas cannot capture a structured
  // binding.
  replaced::expectResult(pixels, want, [&, i = interpolation](host::Image& image) {
    return warpPerspective(HOST_REF(image), kSkewed, kUpright, 40, 30, i);
  });
}

INSTANTIATE_TEST_SUITE_P(TypesAndInterpolations, WarpPerspective,
                         ::testing::Combine(::testing::Values(0, 2, 5, 6, 16),
                                            ::testing::Range(0, 5)));

TEST(WarpPerspectivePhoto, StraightensAPhotographedChessboard) {
  // The board's outer inner corners, found in the photograph, go to an upright rectangle.
  const cv::Mat photo = cv::imread(host::dataPath("calib/left01.jpg"), cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(photo.empty());
  std::vector<cv::Point2f> found;
  ASSERT_TRUE(cv::findChessboardCorners(photo, cv::Size(9, 6), found));
  // Corners come row by row, nine to a row: 8 ends the first row, 45 = 5 * 9 starts the last and
  // 53 ends it.
  const cv::Point2f c[4] = {found[0], found[8], found[53], found[45]};
  double from[8];
  for (int i = 0; i < 4; ++i) {
    from[2 * i] = c[i].x;
    from[2 * i + 1] = c[i].y;
  }
  // Eight gaps across 320 and five down 200 make each square 40 pixels, with a 40 pixel margin on
  // every side.
  const double to[8] = {40, 40, 360, 40, 360, 240, 40, 240};
  const cv::Mat want = opencvWarp(photo, from, to, 400, 280, cv::INTER_LINEAR);
  replaced::expectResult(photo, want, [&](host::Image& image) {
    return warpPerspective(HOST_REF(image), from, to, 400, 280, OCUVEX_INTER_LINEAR);
  });
  // Upright: the board's corners now lie on the rectangle.
  std::vector<cv::Point2f> straightened;
  ASSERT_TRUE(cv::findChessboardCorners(want, cv::Size(9, 6), straightened));
  EXPECT_NEAR(straightened[0].y, straightened[8].y, 1.0);
  EXPECT_NEAR(straightened[0].x, straightened[45].x, 1.0);
}

}  // namespace
