// Invert and threshold, called as a host calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "host.h"
#include "images.h"

namespace {

using host::Capture;
using host::Image;
using images::line;

// Feeds invert and threshold short rows of pixels with known answers, and threshold also random
// images whose expected mask comes from cv::inRange. The case structs hold values as doubles, and
// images::line converts input and expectation to pixels. Both exports work in place: the image
// passed through HOST_REF is read back after the call. Invert keeps the type, while threshold
// leaves a type 0 mask whatever one-channel type went in.
struct InvertCase {
  int type;
  std::vector<double> in, out;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the struct
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const InvertCase& c) {
  return out << "type " << c.type;
}

class PointopsInvert : public ::testing::TestWithParam<InvertCase> {};

TEST_P(PointopsInvert, GivesThePerTypeComplement) {
  const InvertCase c = GetParam();
  Image image = Image::of(line(c.type, c.in));
  Capture quiet;
  ASSERT_EQ(invert(HOST_REF(image)), 0);
  EXPECT_EQ(image.type, c.type);
  EXPECT_EQ(images::difference(image.pixels(), line(c.type, c.out)), 0);
}

// The 16-bit complement is taken from 65280, not 65535: 100 gives 65180, and 65535 would give
// -255, which saturates to 0. The floating-point types are negated instead, so 0.25 gives -0.25.
INSTANTIATE_TEST_SUITE_P(Types, PointopsInvert,
                         ::testing::Values(InvertCase{0, {0, 200, 255}, {255, 55, 0}},
                                           InvertCase{
                                               2, {0, 65280, 65535, 100}, {65280, 0, 0, 65180}},
                                           InvertCase{5, {0.25, -3e38, 0}, {-0.25, 3e38, 0}},
                                           InvertCase{6, {-3, 1e300}, {3, -1e300}}));

TEST(PointopsInvert, ColourImagesInvertEachChannelAndTwiceRestores) {
  const cv::Mat bgr(2, 2, CV_8UC3, cv::Scalar(10, 20, 30));
  Image image = Image::of(bgr);
  Capture out;
  ASSERT_EQ(invert(HOST_REF(image)), 0);
  EXPECT_EQ(out.lines()[1], "Starting conversion from type 0 to type 16");
  EXPECT_EQ(images::difference(image.pixels(), cv::Mat(2, 2, CV_8UC3, cv::Scalar(245, 235, 225))),
            0);
  // Restoring works because 255 - (255 - v) is v for 8-bit values. It would not hold for 16-bit
  // values above 65280: 65535 becomes 0, then 65280.
  ASSERT_EQ(invert(HOST_REF(image)), 0);
  EXPECT_EQ(images::difference(image.pixels(), bgr), 0);
}

TEST(PointopsInvert, ImageWithoutBufferGivesNoData) {
  // Size and type are set but there are no pixels, so the handle is 0. The pointers themselves are
  // valid, which leaves the absent buffer as the reason for status 2.
  Image image(4, 3, 2);
  Capture quiet;
  EXPECT_EQ(invert(HOST_REF(image)), 2);
  EXPECT_EQ(image.handle, 0);
  EXPECT_EQ(image.type, 2);
}

struct ThresholdCase {
  int type;
  std::vector<double> in;
  double lower, upper;
  std::vector<double> mask;
};

// Includes the bounds because several cases share a type and differ only in them.
std::ostream& operator<<(std::ostream& out, const ThresholdCase& c) {
  return out << "type " << c.type << " [" << c.lower << ", " << c.upper << "]";
}

class PointopsThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(PointopsThreshold, MarksThePixelsWithinTheClampedRange) {
  const ThresholdCase c = GetParam();
  Image image = Image::of(line(c.type, c.in));
  Capture out;
  ASSERT_EQ(threshold(HOST_REF(image), c.lower, c.upper), 0);
  const auto lines = out.lines();
  EXPECT_EQ(image.type, 0);
  EXPECT_EQ(image.width, static_cast<int32_t>(c.in.size()));
  EXPECT_EQ(images::difference(image.pixels(), line(0, c.mask)), 0);
  // Stops the test before the index below could run past the end of a shorter log.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Starting conversion from type 0 to type 0");
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Both bounds are inclusive: 100 to 100 marks just the 100. In the rounded case 99.6 becomes 100
// and 101.4 becomes 101. Reversed bounds and a NaN bound give an empty mask rather than an error,
// and -5 to 70000 is held to 0 to 65535, so both ends of the 16-bit range are marked.
INSTANTIATE_TEST_SUITE_P(
    Table, PointopsThreshold,
    ::testing::Values(
        ThresholdCase{0, {0, 100, 255}, -10, 300, {255, 255, 255}},
        ThresholdCase{0, {99, 100, 101}, 100, 100, {0, 255, 0}},
        ThresholdCase{0, {99, 100, 101, 102}, 99.6, 101.4, {0, 255, 255, 0}},  // OpenCV rounds
        ThresholdCase{0, {0, 100, 255}, 200, 100, {0, 0, 0}},
        ThresholdCase{0, {0, 100, 255}, kNaN, 300, {0, 0, 0}},
        ThresholdCase{2, {999, 1000, 2000, 2001}, 1000, 2000, {0, 255, 255, 0}},
        ThresholdCase{2, {0, 65535}, -5, 70000, {255, 255}},
        ThresholdCase{6, {0.4, 0.5, 1.5, 1.6}, 0.5, 1.5, {0, 255, 255, 0}},
        ThresholdCase{6, {-1e300, 1e300}, -kInf, kInf, {255, 255}},
        // The float limits are 3.4e38, so the largest floats lie beyond them.
        ThresholdCase{5, {-FLT_MAX, -1e38, 1e38, FLT_MAX}, -kInf, kInf, {0, 255, 255, 0}}));

TEST(PointopsThreshold, ColourImageIsRefusedUnchanged) {
  Image image = Image::of(images::random(3, 3, 16));
  const images::Snapshot before(image);
  Capture out;
  // Unlike a null pointer, this refusal comes after one line has been logged.
  EXPECT_EQ(threshold(HOST_REF(image), 0, 255), 14);
  EXPECT_EQ(out.lines().size(), 1u);
  before.expectSame(image);
}

TEST(PointopsThreshold, MatchesInRangeOnRandomPixels) {
  // The upper limit of randu is exclusive for integers, so 65536 lets 65535 occur.
  const cv::Mat pixels = images::random(40, 50, 2, 0, 65536);
  cv::Mat want;
  cv::inRange(pixels, cv::Scalar(12000), cv::Scalar(40000), want);
  Image image = Image::of(pixels);
  Capture quiet;
  ASSERT_EQ(threshold(HOST_REF(image), 12000, 40000), 0);
  EXPECT_EQ(images::difference(image.pixels(), want), 0);
}

// 8-bit images against inRange itself, bounds rounded half to even, empty and beyond the range,
// on widths that are and are not a multiple of 16 pixels.
class PointopsThreshold8 : public ::testing::TestWithParam<std::pair<double, double>> {};

TEST_P(PointopsThreshold8, MatchesInRange) {
  const auto [lower, upper] = GetParam();
  for (const cv::Size size : {cv::Size(1, 1), cv::Size(37, 23), cv::Size(64, 5)}) {
    // cv::Size is width first, whereas random takes rows first, hence the swapped order.
    const cv::Mat pixels = images::random(size.height, size.width, 0, 0, 256);
    cv::Mat want;
    // The export holds each bound at its end of the 8-bit range, as it does for every type.
    cv::inRange(pixels, cv::Scalar(std::max(lower, 0.0)), cv::Scalar(std::min(upper, 255.0)), want);
    Image image = Image::of(pixels);
    Capture quiet;
    ASSERT_EQ(threshold(HOST_REF(image), lower, upper), 0);
    EXPECT_EQ(images::difference(image.pixels(), want), 0) << size;
  }
}

// Ties go to the even number: 100.5 to 101.5 becomes 100 to 102, and 99.5 to 100.5 becomes 100
// alone. The pair 300 to 400 becomes 300 to 255 and marks nothing; holding both bounds at 255
// would wrongly mark pixels of 255. In the same way -20 to -1 must not mark zeros.
INSTANTIATE_TEST_SUITE_P(Bounds, PointopsThreshold8,
                         ::testing::Values(std::pair{0.0, 255.0}, std::pair{50.0, 200.0},
                                           std::pair{100.5, 101.5}, std::pair{99.5, 100.5},
                                           std::pair{0.4, 0.6}, std::pair{254.5, 255.0},
                                           std::pair{128.0, 128.0}, std::pair{200.0, 50.0},
                                           std::pair{-20.0, -1.0}, std::pair{300.0, 400.0},
                                           std::pair{-1e300, 1e300}));

}  // namespace
