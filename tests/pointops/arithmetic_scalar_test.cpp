// The scalar of the arithmetic family over its whole range, against the family's two steps done
// with OpenCV directly and the scalar as a matrix: rounded, saturated, not a number, signed zero,
// beyond the 32-bit float range, and 0 as a divisor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "host.h"
#include "images.h"

namespace {

using host::Capture;
using host::Image;

using ArithmeticFn = int32_t (*)(ImageHandle*, int32_t*, int32_t*, PixelType*, ImageHandle*,
                                 int32_t*, int32_t*, PixelType*, double);

// A matrix with the value in every element, as the type stores it: saturated to an integer type's
// range before rounding.
cv::Mat constant(cv::Size size, int type, double value) {
  if (!std::isnan(value) && CV_MAT_DEPTH(type) == CV_8U) value = std::clamp(value, 0.0, 255.0);
  if (!std::isnan(value) && CV_MAT_DEPTH(type) == CV_16U) value = std::clamp(value, 0.0, 65535.0);
  cv::Mat wide(size, CV_64FC1, cv::Scalar(value)), out;
  wide.convertTo(out, type);
  return out;
}

// The family's division: OpenCV's, with 0 wherever the divisor is 0.
void divideByZeroIsZero(const cv::Mat& a, const cv::Mat& b, cv::Mat& d) {
  const cv::Mat zero = b == 0;
  cv::divide(a, b, d);
  d.setTo(0, zero);
}

void steps(ArithmeticFn call, const cv::Mat& a, const cv::Mat& b, const cv::Mat& c, cv::Mat& d) {
  const auto step = [call](const cv::Mat& x, const cv::Mat& y, cv::Mat& out) {
    if (call == addImages) cv::add(x, y, out);
    if (call == subtractImages) cv::subtract(x, y, out);
    if (call == multiplyImages) images::saturatedProduct(x, y, out);
    if (call == divideImages) divideByZeroIsZero(x, y, out);
  };
  cv::Mat first;
  step(a, b, first);
  step(first, c, d);
}

bool sameBits(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() &&
         std::memcmp(a.data, b.data, a.total() * a.elemSize()) == 0;
}

class PointopsArithmeticScalar : public ::testing::TestWithParam<double> {};

TEST_P(PointopsArithmeticScalar, GivesTheStepsWithTheScalarAsAMatrixOnEveryTypeBitForBit) {
  const double scalar = GetParam();
  const ArithmeticFn members[] = {addImages, subtractImages, multiplyImages, divideImages};
  for (int type : {0, 2, 5, 6}) {
    const double high = type == 2 ? 70000 : 256;
    cv::Mat a = images::random(9, 11, type, -high, high), b = images::random(9, 11, type, 0, 3);
    std::memset(b.ptr(4), 0, b.elemSize());  // a zero divisor
    const cv::Mat neutralZero = constant(a.size(), type, 0),
                  neutralOne = constant(a.size(), type, 1);
    for (ArithmeticFn call : members) {
      for (bool withSecond : {true, false}) {
        const bool byOne = call == multiplyImages || call == divideImages;
        cv::Mat want;
        steps(call, a, withSecond ? b : (byOne ? neutralOne : neutralZero),
              constant(a.size(), type, scalar), want);
        Image first = Image::of(a);
        Image second = Image::of(b);
        Capture quiet;
        const int32_t status =
            withSecond ? call(HOST_REF(first), HOST_REF(second), scalar)
                       : call(HOST_REF(first), nullptr, nullptr, nullptr, nullptr, scalar);
        quiet.text();
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(sameBits(first.pixels(), want))
            << "type " << type << (withSecond ? " with" : " without") << " second image, member "
            << (call == addImages        ? "add"
                : call == subtractImages ? "subtract"
                : call == multiplyImages ? "multiply"
                                         : "divide");
      }
    }
  }
}

// An integer image multiplied or divided by a value alone is worked a band of lines at a time:
// an image of many bands gives the same bits as the whole at once.
TEST(PointopsArithmeticScalarBands, ValueAloneOnALargeIntegerImageGivesTheStepsBitForBit) {
  for (int type : {0, 2}) {
    const cv::Mat a = images::random(700, 640, type, 0, type == 2 ? 65536 : 256);
    for (ArithmeticFn call : {multiplyImages, divideImages}) {
      cv::Mat want;
      steps(call, a, constant(a.size(), type, 1), constant(a.size(), type, 3.0), want);
      Image first = Image::of(a);
      Capture quiet;
      ASSERT_EQ(call(HOST_REF(first), nullptr, nullptr, nullptr, nullptr, 3.0), 0);
      quiet.text();
      EXPECT_TRUE(sameBits(first.pixels(), want))
          << "type " << type << (call == multiplyImages ? " multiply" : " divide");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Range, PointopsArithmeticScalar,
                         ::testing::Values(0.0, -0.0, 0.4, 0.5, 1.5, 2.6, -5.0, 3.0, 300.0, 70000.0,
                                           1e-3, 1e-40, 1e40, -1e40, 4e38,
                                           std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity()));

}  // namespace
