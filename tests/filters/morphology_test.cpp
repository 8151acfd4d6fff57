// Morphology called as a host calls it, against cv::morphologyEx on the same data.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <tuple>

#include "../pointops/images.h"
#include "replaced.h"

namespace {

// Compares the library's morphology with OpenCV's over pixel types, operations, shapes, kernel
// sizes and iteration counts. An Operation carries one set of arguments to both sides:
// opencvMorphology turns it into the expected matrix, and a lambda hands the same numbers to the
// library inside replaced::expectResult. The operation and shape numbers go to OpenCV unconverted,
// so the OCUVEX constants must equal OpenCV's for the two results to be comparable.
struct Operation {
  int32_t operation, shape, kernelWidth, kernelHeight, iterations;
};

void PrintTo(const Operation& o, std::ostream* os) {
  *os << "operation " << o.operation << " shape " << o.shape << " " << o.kernelWidth << "x"
      << o.kernelHeight << " x" << o.iterations;
}

cv::Mat opencvMorphology(const cv::Mat& pixels, const Operation& o) {
  cv::Mat want;
  // The anchor -1,-1 is the kernel's centre. Iterations repeat each stage, not the whole
  // operation: a close with 3 dilates three times, then erodes three times.
  cv::morphologyEx(pixels, want, o.operation,
                   cv::getStructuringElement(o.shape, cv::Size(o.kernelWidth, o.kernelHeight)),
                   cv::Point(-1, -1), o.iterations);
  return want;
}

class Morphology : public ::testing::TestWithParam<std::tuple<int, Operation>> {};

TEST_P(Morphology, GivesOpenCVsPixelsInANewBuffer) {
  const auto& [type, o] = GetParam();
  const cv::Mat pixels = images::random(23, 31, type);
  replaced::expectResult(pixels, opencvMorphology(pixels, o), [&](host::Image& image) {
    return morphology(HOST_REF(image), o.operation, o.shape, o.kernelWidth, o.kernelHeight,
                      o.iterations);
  });
}

INSTANTIATE_TEST_SUITE_P(
    TypesAndOperations, Morphology,
    ::testing::Combine(
        ::testing::Values(0, 2, 5, 6, 16),
        ::testing::Values(Operation{OCUVEX_MORPH_ERODE, OCUVEX_MORPH_SHAPE_RECT, 3, 3, 1},
                          Operation{OCUVEX_MORPH_DILATE, OCUVEX_MORPH_SHAPE_CROSS, 5, 3, 2},
                          Operation{OCUVEX_MORPH_OPEN, OCUVEX_MORPH_SHAPE_ELLIPSE, 7, 7, 1},
                          Operation{OCUVEX_MORPH_CLOSE, OCUVEX_MORPH_SHAPE_RECT, 3, 5, 3},
                          Operation{OCUVEX_MORPH_GRADIENT, OCUVEX_MORPH_SHAPE_ELLIPSE, 5, 5, 1},
                          Operation{OCUVEX_MORPH_TOPHAT, OCUVEX_MORPH_SHAPE_RECT, 9, 1, 1},
                          Operation{OCUVEX_MORPH_BLACKHAT, OCUVEX_MORPH_SHAPE_CROSS, 1, 9, 2},
                          // A kernel larger than the image, at the limits of the ranges.
                          Operation{OCUVEX_MORPH_DILATE, OCUVEX_MORPH_SHAPE_ELLIPSE, 255, 1,
                                    100})));

// Hit-or-miss has its own test because OpenCV accepts only 8-bit one-channel images for it. The
// bounds 0 and 2 with the factor 255 give pixels of 0 and 255. The structuring element holds only
// zeros and ones, so a pixel is kept where it and its four neighbours are set.
TEST(MorphologyHitMiss, FindsThePatternInABinaryImageAsOpenCVDoes) {
  cv::Mat binary = images::random(40, 40, CV_8UC1, 0, 2) * 255;
  // Isolated points: a hit-or-miss with a one-pixel cross keeps those that have the cross.
  const Operation o{OCUVEX_MORPH_HITMISS, OCUVEX_MORPH_SHAPE_CROSS, 3, 3, 1};
  const cv::Mat want = opencvMorphology(binary, o);
  // An all-zero expectation would also match a call that returned a blank image, so at least one
  // hit is required first.
  ASSERT_GT(cv::countNonZero(want), 0);
  replaced::expectResult(binary, want, [&](host::Image& image) {
    return morphology(HOST_REF(image), o.operation, o.shape, 3, 3, 1);
  });
}

}  // namespace
