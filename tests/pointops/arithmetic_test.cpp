// Two-image arithmetic, called as a host calls it: per-step saturation, the neutral operand,
// division by zero, the order of the checks and the write-back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host.h"
#include "images.h"

namespace {

using host::Capture;
using host::Image;
using images::line;

using ArithmeticFn = int32_t (*)(ImageHandle*, int32_t*, int32_t*, PixelType*, ImageHandle*,
                                 int32_t*, int32_t*, PixelType*, double);

struct Member {
  const char* name;
  ArithmeticFn call;
};

const Member kAdd{"add", addImages};
const Member kSubtract{"subtract", subtractImages};
const Member kMultiply{"multiply", multiplyImages};
const Member kDivide{"divide", divideImages};

// Calls a member with no second image (null handle pointer).
int32_t alone(const Member& member, Image& first, double scalar) {
  return member.call(HOST_REF(first), nullptr, nullptr, nullptr, nullptr, scalar);
}

int32_t with(const Member& member, Image& first, Image& second, double scalar) {
  return member.call(HOST_REF(first), HOST_REF(second), scalar);
}

// OpenCV's two saturated steps for a member: first with second, then with the scalar's image c.
cv::Mat twoSteps(const Member& member, const cv::Mat& first, const cv::Mat& second,
                 const cv::Mat& c) {
  cv::Mat want;
  if (member.call == addImages) cv::add(first, second, want), cv::add(want, c, want);
  if (member.call == subtractImages) cv::subtract(first, second, want), cv::subtract(want, c, want);
  if (member.call == multiplyImages)
    images::saturatedProduct(first, second, want), images::saturatedProduct(want, c, want);
  if (member.call == divideImages) cv::divide(first, second, want), cv::divide(want, c, want);
  return want;
}

struct ValueCase {
  Member member;
  int type;
  std::vector<double> first, second;  // second empty: no second image
  double scalar;
  std::vector<double> expected;
};

std::ostream& operator<<(std::ostream& out, const ValueCase& c) {
  return out << c.member.name << " type " << c.type << " scalar " << c.scalar;
}

class PointopsArithmeticValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(PointopsArithmeticValues, GiveTheResultOfBothSaturatedSteps) {
  const ValueCase c = GetParam();
  Image first = Image::of(line(c.type, c.first));
  Capture quiet;
  int32_t status;
  if (c.second.empty()) {
    status = alone(c.member, first, c.scalar);
  } else {
    Image second = Image::of(line(c.type, c.second));
    status = with(c.member, first, second, c.scalar);
  }
  ASSERT_EQ(status, 0);
  EXPECT_EQ(first.type, c.type);
  EXPECT_EQ(first.width, static_cast<int32_t>(c.first.size()));
  EXPECT_EQ(images::difference(first.pixels(), line(c.type, c.expected)), 0);
}

const double kHuge = 1e40;  // beyond the 32-bit integer range that OpenCV rounds through

INSTANTIATE_TEST_SUITE_P(
    Table, PointopsArithmeticValues,
    ::testing::Values(
        ValueCase{kAdd, 0, {200, 100}, {}, 100, {255, 200}},
        ValueCase{kAdd, 0, {0, 7, 255}, {}, -5, {0, 7, 255}},  // scalar saturates to 0
        ValueCase{kSubtract, 0, {0, 7, 255}, {}, -5, {0, 7, 255}},
        ValueCase{kSubtract, 0, {0, 7, 255}, {}, 300, {0, 0, 0}},
        ValueCase{kAdd, 0, {0, 1}, {}, kHuge, {255, 255}},
        ValueCase{kAdd, 2, {0, 1}, {}, kHuge, {65535, 65535}},
        ValueCase{kAdd, 2, {60000, 10}, {10000, 10}, 2.6, {65535, 23}},  // scalar rounds to 3
        ValueCase{kMultiply, 0, {20, 3}, {20, 4}, 2, {255, 24}},  // 400 saturates in step one
        ValueCase{kMultiply, 0, {20, 3}, {}, 1, {20, 3}},
        ValueCase{kDivide, 0, {20, 3}, {}, 1, {20, 3}},
        ValueCase{kDivide, 0, {200, 100}, {}, 0.4, {0, 0}},  // scalar rounds to 0
        ValueCase{kDivide, 0, {200, 100, 9}, {0, 2, 3}, 1, {0, 50, 3}},
        ValueCase{kDivide, 2, {200, 100}, {0, 4}, 1, {0, 25}},
        ValueCase{kSubtract, 5, {1.5, -2}, {0.5, 1}, 0.25, {0.75, -3.25}},
        ValueCase{kMultiply, 6, {1.5, -2}, {}, 1e300, {1.5e300, -2e300}}));

// The family's rule for floating-point images: an element divided by 0 gives 0, whether the 0
// comes from the second image or from the scalar (OpenCV would give infinity or NaN).
class PointopsArithmeticDivisionByZero : public ::testing::TestWithParam<int> {};

TEST_P(PointopsArithmeticDivisionByZero, GivesZeroForSecondImageAndScalar) {
  const int type = GetParam();
  const std::vector<double> values{5, 0, -3, 8};
  {
    Image first = Image::of(line(type, values));
    Image second = Image::of(line(type, {0, 0, 2, -0.0}));
    Capture quiet;
    ASSERT_EQ(with(kDivide, first, second, 1), 0);
    EXPECT_EQ(images::difference(first.pixels(), line(type, {0, 0, -1.5, 0})), 0);
  }
  {
    Image first = Image::of(line(type, values));
    Capture quiet;
    ASSERT_EQ(alone(kDivide, first, 0), 0);
    EXPECT_EQ(images::difference(first.pixels(), line(type, {0, 0, 0, 0})), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(FloatingPoint, PointopsArithmeticDivisionByZero, ::testing::Values(5, 6));

TEST(PointopsArithmetic, SixteenBitProductsBeyondTwoToThe31SaturateInEveryElement) {
  // 40000 x 65535 overflows a signed 32-bit product: every element must still saturate.
  Image first = Image::of(cv::Mat(3, 17, CV_16UC1, cv::Scalar(40000)));
  Image second = Image::of(cv::Mat(3, 17, CV_16UC1, cv::Scalar(65535)));
  int32_t byImage = -1, byScalar = -1;
  {
    Capture quiet;
    byImage = multiplyImages(HOST_REF(first), HOST_REF(second), 1);
  }
  ASSERT_EQ(byImage, 0);
  EXPECT_EQ(cv::countNonZero(first.pixels() != 65535), 0);
  Image third = Image::of(cv::Mat(3, 17, CV_16UC1, cv::Scalar(40000)));
  {
    Capture quiet;
    byScalar = multiplyImages(HOST_REF(third), nullptr, nullptr, nullptr, nullptr, 65535);
  }
  ASSERT_EQ(byScalar, 0);
  EXPECT_EQ(cv::countNonZero(third.pixels() != 65535), 0);
}

// Random data of every accepted type against OpenCV's two steps called directly.
TEST(PointopsArithmetic, MatchesOpenCVsTwoSaturatedStepsOnEveryType) {
  for (int type : {0, 2, 5, 6}) {
    const cv::Mat a = images::random(7, 9, type, 0, type == 2 ? 70000 : 256);
    const cv::Mat b = images::random(7, 9, type, 1, type == 2 ? 70000 : 256);
    const double scalar = 3;
    const cv::Mat c(a.size(), type, cv::Scalar(scalar));
    for (const Member& member : {kAdd, kSubtract, kMultiply, kDivide}) {
      const cv::Mat want = twoSteps(member, a, b, c);
      Image first = Image::of(a);
      Image second = Image::of(b);
      Capture quiet;
      ASSERT_EQ(with(member, first, second, scalar), 0) << member.name << " type " << type;
      EXPECT_EQ(images::difference(first.pixels(), want), 0) << member.name << " type " << type;
    }
  }
}

// Images larger than a core's cache, with a second image and without, against OpenCV's two steps:
// the export works through them a band of lines at a time, or in one pass for 8-bit sums and
// differences, and must give the same values.
TEST(PointopsArithmetic, LargeImagesMatchOpenCVsTwoSteps) {
  for (int type : {0, 2, 5, 6}) {
    const cv::Mat a = images::random(301, 1101, type, 0, type == 2 ? 70000 : 256);
    const cv::Mat b = images::random(301, 1101, type, 1, type == 2 ? 70000 : 256);
    for (const double scalar : {3.0, 250.0}) {
      const cv::Mat c(a.size(), type, cv::Scalar(scalar));
      for (const Member& member : {kAdd, kSubtract, kMultiply, kDivide}) {
        for (const bool withSecond : {true, false}) {
          const bool byOne = member.call == multiplyImages || member.call == divideImages;
          const cv::Mat second = withSecond ? b : cv::Mat(a.size(), type, cv::Scalar(byOne));
          const cv::Mat want = twoSteps(member, a, second, c);
          Image first = Image::of(a);
          Image other = Image::of(b);
          Image none;
          Capture quiet;
          ASSERT_EQ(with(member, first, withSecond ? other : none, scalar), 0) << member.name;
          EXPECT_EQ(images::difference(first.pixels(), want), 0)
              << member.name << " type " << type << " scalar " << scalar << " second "
              << withSecond;
        }
      }
    }
  }
}

// Checks in the family's order; each leaves both images as they were and logs only the views.
struct RefusalCase {
  int firstType, firstWidth;
  bool firstHasBuffer;
  int secondType, secondWidth;
  int32_t status;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
  return out << "type " << c.firstType << (c.firstHasBuffer ? "" : " without buffer") << " width "
             << c.firstWidth << " with type " << c.secondType << " width " << c.secondWidth;
}

class PointopsArithmeticRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PointopsArithmeticRefusals, ReturnTheFirstFailedCheckAndChangeNothing) {
  const RefusalCase c = GetParam();
  for (const Member& member : {kAdd, kSubtract, kMultiply, kDivide}) {
    Image first = Image::of(images::random(4, c.firstWidth, c.firstType));
    if (!c.firstHasBuffer) freeMemory(&first.handle);
    Image second = Image::of(images::random(4, c.secondWidth, c.secondType));
    const images::Snapshot before1(first), before2(second);
    Capture out;
    EXPECT_EQ(with(member, first, second, 1), c.status) << member.name;
    EXPECT_EQ(out.lines(), (std::vector<std::string>{images::viewLine(first.handle),
                                                     images::viewLine(second.handle)}));
    before1.expectSame(first);
    before2.expectSame(second);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Order, PointopsArithmeticRefusals,
    ::testing::Values(RefusalCase{16, 5, true, 2, 6, 14},   // channels before type and size
                      RefusalCase{0, 5, true, 2, 6, 12},    // type before size
                      RefusalCase{0, 10, true, 0, 11, 16},  // width 10 against 11
                      RefusalCase{5, 10, true, 5, 11, 16},
                      RefusalCase{0, 5, false, 0, 5, 16},  // no buffer: an empty first image
                      RefusalCase{0, 5, false, 2, 5, 12}));

TEST(PointopsArithmetic, FirstImageWithoutBufferAndNoSecondGivesSizeMismatch) {
  // The neutral operand has the empty image's size as a matrix of two dimensions, the empty
  // image none: the sizes differ.
  for (const Member& member : {kAdd, kSubtract, kMultiply, kDivide}) {
    Image first(4, 3, 0);
    Capture quiet;
    EXPECT_EQ(alone(member, first, 1), 16) << member.name;
    EXPECT_EQ(first.handle, 0);
    EXPECT_EQ(first.width, 4);
  }
}

TEST(PointopsArithmetic, NeutralCallKeepsPixelsInANewBufferWithTheFrameLines) {
  const cv::Mat pixels = images::random(3, 4, 0);
  for (const Member& member : {kAdd, kSubtract, kMultiply, kDivide}) {
    Image first = Image::of(pixels);
    const ImageHandle old = first.handle;
    const double neutral = member.call == addImages || member.call == subtractImages ? 0 : 1;
    Capture out;
    ASSERT_EQ(alone(member, first, neutral), 0);
    const auto lines = out.lines();
    EXPECT_NE(first.handle, old);
    EXPECT_EQ(images::difference(first.pixels(), pixels), 0);
    ASSERT_EQ(lines.size(), 4u) << member.name;
    EXPECT_EQ(lines[0], images::viewLine(old));
    EXPECT_EQ(lines[1], "memory freed which was allocated at pointer " + host::handleText(old));
    EXPECT_EQ(lines[2], "allocated memory for 96 bits for a type 0 image at pointer " +
                            host::handleText(first.handle));
    EXPECT_EQ(lines[3], images::viewLine(first.handle));
  }
}

TEST(PointopsArithmetic, SecondImageWithHandleZeroIsAbsentAfterItsViewLine) {
  Image first = Image::of(line(0, {10, 20}));
  ImageHandle none = 0;
  Capture out;
  ASSERT_EQ(multiplyImages(HOST_REF(first), &none, nullptr, nullptr, nullptr, 3), 0);
  EXPECT_EQ(out.lines()[1], images::viewLine(0));
  EXPECT_EQ(images::difference(first.pixels(), line(0, {30, 60})), 0);
}

TEST(PointopsArithmetic, ImageMinusItselfThroughOneBufferIsZero) {
  Image image = Image::of(images::random(5, 6, 2, 0, 65536));
  Capture quiet;
  ASSERT_EQ(subtractImages(HOST_REF(image), HOST_REF(image), 0), 0);
  EXPECT_EQ(image.type, 2);
  EXPECT_EQ(cv::countNonZero(image.pixels()), 0);
}

TEST(PointopsArithmetic, MissingPointersGiveNoDataBeforeAnythingChanges) {
  Image first = Image::of(line(0, {1, 2}));
  Image second = Image::of(line(0, {3, 4}));
  const images::Snapshot before(first);
  Capture out;
  EXPECT_EQ(addImages(nullptr, &first.width, &first.height, &first.type, nullptr, nullptr, nullptr,
                      nullptr, 0),
            2);
  EXPECT_EQ(addImages(HOST_REF(first), &second.handle, nullptr, &second.height, &second.type, 0),
            2);
  EXPECT_TRUE(out.lines().empty());
  before.expectSame(first);
}

}  // namespace
