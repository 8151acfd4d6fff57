// undistort as a host calls it, against OpenCV's undistort with the same camera model.
#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <sstream>

#include "host.h"

namespace {

// A camera model of the 640 x 480 chessboard camera, row by row, and its coefficients.
const double kCamera[9] = {536.1, 0, 342.4, 0, 536.0, 235.5, 0, 0, 1};
// OpenCV's order: k1, k2, p1, p2, k3. The first two and the last bend the image radially, p1 and
// p2 tangentially.
const double kDistortion[5] = {-0.265, -0.047, 0.0018, -0.00031, 0.25};
const double kNoDistortion[5] = {0, 0, 0, 0, 0};

// cv::Mat takes a non-const pointer, hence the cast; the clone owns its storage, so nothing done
// to the result can reach kCamera.
cv::Mat cameraMatrix() { return cv::Mat(3, 3, CV_64F, const_cast<double*>(kCamera)).clone(); }

// Prints through OpenCV's own operator for matrices, so the shape matters as well as the values: a
// 5 x 1 matrix gives one coefficient per row, and a 1 x 5 one would give different text.
std::string matrixLine(const char* prefix, const cv::Mat& matrix) {
  std::ostringstream line;
  line << prefix << matrix << '\n';
  return line.str();
}

cv::Mat photograph() { return cv::imread(host::dataPath("calib/left12.jpg"), cv::IMREAD_COLOR); }

class UndistortTypes : public ::testing::TestWithParam<int> {};

TEST_P(UndistortTypes, ZeroCoefficientsGiveTheInputInANewBufferOfItsSizeAndType) {
  // cv::Mat takes rows first, so this is 53 wide and 37 high. The sides differ so that a swap of
  // width and height would show in the checks below.
  cv::Mat pixels(37, 53, GetParam());
  cv::randu(pixels, 0, 255);
  host::Image image = host::Image::of(pixels);
  const ImageHandle before = image.handle;
  host::Capture out;
  ASSERT_EQ(undistort(HOST_REF(image), kCamera, kNoDistortion), 0);
  const std::string log = out.text();
  EXPECT_NE(image.handle, before);
  EXPECT_EQ(image.width, 53);
  EXPECT_EQ(image.height, 37);
  EXPECT_EQ(image.type, GetParam());
  // An infinity norm of 0 means no element differs at all. With zero coefficients and an unchanged
  // camera matrix each pixel maps onto itself, so even the float types must come back exactly.
  EXPECT_EQ(cv::norm(image.pixels(), pixels, cv::NORM_INF), 0);
  const std::string expected =
      "pointer to read from " + host::handleText(before) + "\n" +
      matrixLine("cameraMatrix from undistort: ", cameraMatrix()) +
      matrixLine("distCoeffs from undistort: ",
                 cv::Mat(5, 1, CV_64F, const_cast<double*>(kNoDistortion)));
  // Compares only the beginning of the log, so undistort may write further lines after these three
  // parts.
  EXPECT_EQ(log.substr(0, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(FivePixelTypes, UndistortTypes,
                         ::testing::Values(CV_8UC1, CV_16UC1, CV_32FC1, CV_64FC1, CV_8UC3));

TEST(UndistortModel, EqualsOpenCvUndistortWithTheSameModel) {
  const cv::Mat input = photograph();
  host::Image image = host::Image::of(input);
  host::Capture out;
  ASSERT_EQ(undistort(HOST_REF(image), kCamera, kDistortion), 0);
  const std::string log = out.text();
  const cv::Mat coefficients(5, 1, CV_64F, const_cast<double*>(kDistortion));
  cv::Mat expected;
  // The last argument is the new camera matrix. Giving the same one keeps focal lengths and
  // centre, so the removed distortion is the only change.
  cv::undistort(input, expected, cameraMatrix(), coefficients, cameraMatrix());
  EXPECT_EQ(cv::norm(image.pixels(), expected, cv::NORM_INF), 0);
  // Guards the comparison above: these coefficients must move something, or a call that did
  // nothing could look right.
  EXPECT_GT(cv::norm(image.pixels(), input, cv::NORM_INF), 0);
  EXPECT_NE(log.find(matrixLine("distCoeffs from undistort: ", coefficients)), std::string::npos);
}

TEST(UndistortModel, CameraMatrixOpenCvCannotUseLeavesTheImageUnchanged) {
  const cv::Mat input = photograph();
  host::Image image = host::Image::of(input);
  const ImageHandle before = image.handle;
  // Both focal lengths are 0, so the determinant is 0 and the matrix has no inverse; the next one
  // has an infinite focal length instead.
  const double singular[9] = {0, 0, 320, 0, 0, 240, 0, 0, 1};
  const double infinite[9] = {HUGE_VAL, 0, 320, 0, 500, 240, 0, 0, 1};
  host::Capture out;
  EXPECT_EQ(undistort(HOST_REF(image), singular, kDistortion), 1);
  EXPECT_EQ(undistort(HOST_REF(image), infinite, kDistortion), 1);
  out.text();
  EXPECT_EQ(image.handle, before);
  EXPECT_EQ(cv::norm(image.pixels(), input, cv::NORM_INF), 0);
}

TEST(UndistortModel, NoBufferOrNoModelReturnsTwoAndChangesNothing) {
  // Width and height are set but the handle is 0, so the call has a size and no pixels to read.
  host::Image empty(640, 480, 0);
  host::Capture out;
  EXPECT_EQ(undistort(HOST_REF(empty), kCamera, kDistortion), 2);
  EXPECT_EQ(out.text(), "pointer to read from 0\n");
  EXPECT_EQ(empty.width, 640);
  EXPECT_EQ(empty.height, 480);

  host::Image image = host::Image::of(photograph());
  const ImageHandle before = image.handle;
  EXPECT_EQ(undistort(HOST_REF(image), nullptr, kDistortion), 2);
  EXPECT_EQ(undistort(HOST_REF(image), kCamera, nullptr), 2);
  EXPECT_EQ(undistort(nullptr, &image.width, &image.height, &image.type, kCamera, kDistortion), 2);
  EXPECT_EQ(image.handle, before);
}

}  // namespace
