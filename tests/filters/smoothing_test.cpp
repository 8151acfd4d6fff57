// Gaussian and median smoothing called as a host calls them, against cv::GaussianBlur and
// cv::medianBlur on the same data.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tuple>

#include "../pointops/images.h"
#include "replaced.h"

namespace {

// Compares the library's Gaussian and median smoothing with OpenCV's on random images, and the
// Gaussian also on a colour photograph. Each test computes the expected pixels first and passes
// them to replaced::expectResult with a lambda that makes the library call with the same
// arguments. The parameter lists stay within what OpenCV accepts, since its own call has to
// succeed before there is anything to compare.
struct Gaussian {
  int32_t kernelWidth, kernelHeight;
  double sigmaX, sigmaY;
};

void PrintTo(const Gaussian& g, std::ostream* os) {
  *os << g.kernelWidth << "x" << g.kernelHeight << " sigma " << g.sigmaX << ", " << g.sigmaY;
}

class GaussianSmoothing : public ::testing::TestWithParam<std::tuple<int, Gaussian>> {};

TEST_P(GaussianSmoothing, GivesOpenCVsPixelsInANewBuffer) {
  const auto& [type, g] = GetParam();
  const cv::Mat pixels = images::random(37, 41, type);
  cv::Mat want;
  cv::GaussianBlur(pixels, want, cv::Size(g.kernelWidth, g.kernelHeight), g.sigmaX, g.sigmaY);
  replaced::expectResult(pixels, want, [&](host::Image& image) {
    return gaussianBlur(HOST_REF(image), g.kernelWidth, g.kernelHeight, g.sigmaX, g.sigmaY);
  });
}

// A side of 0 is worked out from sigma, and a sigma of 0 from the side; a sigmaY of 0 takes sigmaX
// when that is positive. OpenCV spans three sigmas each way for 8-bit data and four for other
// depths, rounded to an odd number: 31.8 gives 193 for 8-bit and 255 for the rest.
INSTANTIATE_TEST_SUITE_P(
    TypesAndKernels, GaussianSmoothing,
    ::testing::Combine(::testing::Values(0, 2, 5, 6, 16),
                       ::testing::Values(Gaussian{3, 3, 0, 0}, Gaussian{5, 3, 1.5, 0},
                                         Gaussian{1, 7, 0, 2.5}, Gaussian{0, 0, 2, 0},
                                         Gaussian{0, 9, 1.2, 3}, Gaussian{7, 0, 0, 0.8},
                                         // The largest sides worked out from sigma.
                                         Gaussian{0, 0, 31.8, 0}, Gaussian{255, 1, 40, 0})));

TEST(GaussianSmoothingPhoto, SmoothsAColourPhotographAsOpenCVDoes) {
  const cv::Mat photo = images::fruits();
  cv::Mat want;
  cv::GaussianBlur(photo, want, cv::Size(0, 0), 3.5, 0);
  replaced::expectResult(
      photo, want, [](host::Image& image) { return gaussianBlur(HOST_REF(image), 0, 0, 3.5, 0); });
}

class MedianSmoothing : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(MedianSmoothing, GivesOpenCVsPixelsInANewBuffer) {
  const auto& [type, size] = GetParam();
  const cv::Mat pixels = images::random(33, 29, type);
  cv::Mat want;
  cv::medianBlur(pixels, want, size);
  replaced::expectResult(pixels, want,
                         [&](host::Image& image) { return medianBlur(HOST_REF(image), size); });
}

// The suites are split because cv::medianBlur takes apertures above 5 only for 8-bit data. Size
// 255 exceeds the 33 x 29 image, so the window reaches past the border at every pixel.
INSTANTIATE_TEST_SUITE_P(EightBitAnySize, MedianSmoothing,
                         ::testing::Combine(::testing::Values(0, 16),
                                            ::testing::Values(3, 5, 7, 31, 255)));
// Types 2 and 5 allow only 3 and 5. The 64-bit type is left out because cv::medianBlur does not
// support it.
INSTANTIATE_TEST_SUITE_P(WideThreeOrFive, MedianSmoothing,
                         ::testing::Combine(::testing::Values(2, 5), ::testing::Values(3, 5)));

}  // namespace
