// Sobel, Scharr and Laplacian derivatives called as a host calls them, against cv::Sobel and
// cv::Laplacian on the same data: 32-bit float results, 64-bit from 64-bit.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <tuple>

#include "../pointops/images.h"
#include "replaced.h"

namespace {

// Checks the library's derivative calls against OpenCV on random images of 27 rows and 35 columns.
// Each test computes the expected matrix first, at the depth resultDepth picks, then passes it to
// replaced::expectResult with the source pixels and a lambda that makes the library call. The
// types used have one channel, so the type number equals the depth: 6 expects 64-bit floats, while
// 0, 2 and 5 expect 32-bit floats, which can hold negative slopes.
int resultDepth(int type) { return type == CV_64F ? CV_64F : CV_32F; }

struct Derivative {
  int32_t dx, dy, kernelSize;
};

void PrintTo(const Derivative& d, std::ostream* os) {
  *os << "d" << d.dx << "," << d.dy << " size " << d.kernelSize;
}

class SobelDerivative : public ::testing::TestWithParam<std::tuple<int, Derivative>> {};

TEST_P(SobelDerivative, GivesOpenCVsFloatResult) {
  const auto& [type, d] = GetParam();
  const cv::Mat pixels = images::random(27, 35, type);
  cv::Mat want;
  cv::Sobel(pixels, want, resultDepth(type), d.dx, d.dy, d.kernelSize);
  replaced::expectResult(pixels, want, [&](host::Image& image) {
    return sobel(HOST_REF(image), d.dx, d.dy, d.kernelSize);
  });
}

// Four types by twelve derivatives make 48 cases. Scharr takes only a total order of one, hence
// its two entries. Size 1 drops the smoothing across the derivative, so order 1,0 uses a 3x1
// kernel.
INSTANTIATE_TEST_SUITE_P(
    TypesAndOrders, SobelDerivative,
    ::testing::Combine(::testing::Values(0, 2, 5, 6),
                       ::testing::Values(Derivative{1, 0, 3}, Derivative{0, 1, 3},
                                         Derivative{1, 1, 3}, Derivative{2, 0, 5},
                                         Derivative{0, 2, 7}, Derivative{2, 1, 5},
                                         Derivative{2, 2, 7}, Derivative{1, 0, 1},
                                         Derivative{0, 2, 1}, Derivative{1, 1, 1},
                                         Derivative{1, 0, OCUVEX_KERNEL_SCHARR},
                                         Derivative{0, 1, OCUVEX_KERNEL_SCHARR})));

class LaplacianDerivative : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(LaplacianDerivative, GivesOpenCVsFloatResult) {
  const auto& [type, size] = GetParam();
  const cv::Mat pixels = images::random(27, 35, type);
  cv::Mat want;
  cv::Laplacian(pixels, want, resultDepth(type), size);
  replaced::expectResult(pixels, want,
                         [&](host::Image& image) { return laplacian(HOST_REF(image), size); });
}

// Size 1 is a case of its own: OpenCV then uses the plain 3x3 kernel with -4 in the centre.
INSTANTIATE_TEST_SUITE_P(TypesAndSizes, LaplacianDerivative,
                         ::testing::Combine(::testing::Values(0, 2, 5, 6),
                                            ::testing::Values(1, 3, 5, 7)));

}  // namespace
