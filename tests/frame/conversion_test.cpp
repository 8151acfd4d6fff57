// Pixel-type conversion through typeCast: the fixed linear maps, rounding, clamping and log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <tuple>

#include "host.h"

namespace {

using host::Capture;
using host::Image;

// Both limits lie just under the largest finite value of their type, about 3.4028e38 for float and
// 1.7977e308 for double, so the ends of the maps still fit in the target.
const double L32 = 3.4e38;
const double L64 = 1.79e308;

// One-channel images of a few pixels and the values the conversion must give for them.
struct MapCase {
  // OpenCV type numbers: 0 is 8-bit, 2 is 16-bit unsigned, 5 is float, 6 is double, and 16 is
  // 8-bit with three channels.
  int from, to;
  // Paired by index: out[i] is what in[i] must become.
  std::vector<double> in, out;
};

// GoogleTest finds this overload by argument type and uses it to name the case in a failure
// message.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.from << " to " << c.to; }

cv::Mat column(int type, const std::vector<double>& values) {
  // The header borrows the vector's memory without copying it. The constructor wants a non-const
  // pointer, hence the cast, but convertTo only reads from it. The returned matrix owns its pixels
  // even for type 6, because convertTo then copies.
  cv::Mat wide(static_cast<int>(values.size()), 1, CV_64FC1, const_cast<double*>(values.data()));
  cv::Mat out;
  wide.convertTo(out, type);
  return out;
}

class ConversionMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(ConversionMap, GivesTheTableValue) {
  const MapCase c = GetParam();
  Image image = Image::of(column(c.from, c.in));
  Capture quiet;
  ASSERT_EQ(typeCast(HOST_REF(image), c.to), 0);
  ASSERT_EQ(image.type, c.to);
  cv::Mat got;
  // Widening to double lets one comparison serve all target types, and it loses nothing from any
  // of them.
  image.pixels().convertTo(got, CV_64F);
  for (size_t i = 0; i < c.out.size(); ++i) {
    const double want = c.out[i];
    // The relative part allows for float rounding in large values, and the absolute part keeps the
    // tolerance above zero when the wanted value is 0. For integer targets the sum stays far below
    // 1, so the pixel must match exactly: for 65280 it is about 0.065.
    EXPECT_NEAR(got.at<double>(static_cast<int>(i)), want, std::abs(want) * 1e-6 + 1e-9)
        << "pixel " << i << " from " << c.in[i];
  }
}

// Worked rows: 300 in 16 bits is 300 / 256 = 1.17, which rounds to 1. The float 3e38 becomes 3e38
// / 3.4e38 * 128 + 128 = 240.9, so 241 in 8 bits, while 1e38 becomes 9637.6 + 32768, so 42406 in
// 16 bits. A float as small as 1 vanishes against the limit and lands on the midpoint 128.
INSTANTIATE_TEST_SUITE_P(
    Table, ConversionMap,
    ::testing::Values(
        MapCase{0, 2, {0, 1, 255}, {0, 256, 65280}},
        MapCase{0, 5, {0, 128, 255}, {-L32, 0, L32 * 127 / 128}},
        MapCase{0, 6, {0, 128, 255}, {-L64, 0, L64 * 127 / 128}},
        MapCase{2, 0, {0, 255, 300, 65535}, {0, 1, 1, 255}},  // 65535/256 rounds to 256: clamped
        MapCase{2, 5, {0, 32768, 65535}, {-L32, 0, L32 * 32767 / 32768}},
        MapCase{2, 6, {0, 32768}, {-L64, 0}},
        MapCase{5, 0, {-L32, 0, L32 * 127 / 128, 3e38, 1}, {0, 128, 255, 241, 128}},
        MapCase{5, 2, {-L32, 0, 1e38}, {0, 32768, 42406}},
        MapCase{5, 6, {1e38, -2.5}, {1e38 * L64 / L32, -2.5 * L64 / L32}},
        MapCase{6, 0, {-L64, 0, L64, -1e300}, {0, 128, 255, 128}},
        MapCase{6, 2, {0, L64 / 2}, {32768, 49152}},
        MapCase{6, 5, {L64 / 2, -1e300}, {L32 / 2, -1e300 * L32 / L64}}));

// The conversion table's steps made with OpenCV directly on the whole image, the limits computed
// as mantissa times a power of ten.
cv::Mat tableSteps(const cv::Mat& in, int to) {
  // These products are rounded and need not equal the literals L32 and L64 in the last bit, which
  // matters because the results are compared bit for bit.
  const double l32 = 3.4 * std::pow(10.0, 38), l64 = 1.79 * std::pow(10.0, 308);
  // Scale and shift, shift again, then scale into the target depth. The intermediate results stay
  // in double, and only the last step rounds and clamps to the target. Merging the steps could
  // change the final bits.
  const auto three = [&](int depth, double f1, double o1, double o2, double f3) {
    cv::Mat wide, out;
    in.convertTo(wide, CV_64F, f1, o1);
    wide.convertTo(wide, CV_64F, 1, o2);
    wide.convertTo(out, depth, f3, 0);
    return out;
  };
  const int from = in.type();
  cv::Mat out;
  if (from == to) return in.clone();
  // Colour is reduced to 8-bit grey first. The recursive call then starts from type 0, so it goes
  // no deeper than one level here.
  if (from == 16) {
    cv::cvtColor(in, out, cv::COLOR_BGR2GRAY);
    return to == 0 ? out : tableSteps(out, to);
  }
  if (to == 16) {
    // Colour has 8-bit channels, so other sources pass through type 0 before the grey value is
    // repeated in the three channels.
    cv::cvtColor(from == 0 ? in : tableSteps(in, 0), out, cv::COLOR_GRAY2BGR);
    return out;
  }
  const bool integerFrom = from == 0 || from == 2, integerTo = to == 0 || to == 2;
  // The range belongs to whichever side is integer and the limit to whichever side is floating
  // point. They are used only when exactly one side is integer.
  const double range = (integerFrom ? from : to) == 0 ? 256 : 65536;
  const double limit = (integerFrom ? to : from) == 5 ? l32 : l64;
  // The factor is 256 and not 257, so 255 becomes 65280 and the top of the 16-bit range is not
  // reached.
  if (integerFrom && integerTo) in.convertTo(out, to, from == 0 ? 256 : 1.0 / 256);
  // For 8 bits to float, 192 gives 0.75 of the limit, minus half is 0.25, doubled is 0.5. Doubling
  // last keeps the intermediate values within the limit, which matters for type 6, where the limit
  // is close to the largest double.
  if (integerFrom && !integerTo) return three(CV_MAT_DEPTH(to), limit / range, 0, -limit / 2, 2);
  // The reverse map: half the limit gives 64 for an 8-bit target, plus 128 is 192. The positive
  // limit itself gives 256 and is clamped to 255.
  if (!integerFrom && integerTo) return three(CV_MAT_DEPTH(to), range / 2 / limit, 0, range / 2, 1);
  if (!integerFrom && !integerTo) in.convertTo(out, to, to == 6 ? l64 / l32 : l32 / l64);
  return out;
}

// Stricter than a numeric comparison, since 0.0 and -0.0 differ here. Size and type are checked
// first so that memcmp stays inside both buffers; it also needs rows stored without gaps.
bool sameBits(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() &&
         std::memcmp(a.data, b.data, a.total() * a.elemSize()) == 0;
}

class ConversionPairs : public ::testing::TestWithParam<std::tuple<int, int>> {};

// Over the whole range of the source type, on an image of several bands of lines, converted
// straight into the new buffer.
TEST_P(ConversionPairs, EveryPairGivesOpenCVsStepsBitForBit) {
  const auto [from, to] = GetParam();
  cv::Mat pixels(200, 300, from);
  // The upper bound of randu is exclusive for integers, so 256 and 65536 still let 255 and 65535
  // occur. For double the bound is 8e307 because the width of the interval, 1.6e308, must itself
  // stay finite.
  const double high = from == 5 ? 3.4e38 : from == 6 ? 8e307 : from == 2 ? 65536 : 256;
  // Type 16 is also above 5, so the second test is what keeps colour on the range from 0.
  cv::randu(pixels, from >= 5 && from <= 6 ? -high : 0, high);
  const cv::Mat want = tableSteps(pixels, to);
  Image image = Image::of(pixels);
  Capture quiet;
  ASSERT_EQ(typeCast(HOST_REF(image), to), 0);
  ASSERT_EQ(image.type, to);
  EXPECT_TRUE(sameBits(image.pixels(), want));
}

INSTANTIATE_TEST_SUITE_P(AllTypes, ConversionPairs,
                         ::testing::Combine(::testing::Values(0, 2, 5, 6, 16),
                                            ::testing::Values(0, 2, 5, 6, 16)));

TEST(Conversion, IntegerTypesSurviveARoundTripThroughFloatingPoint) {
  cv::Mat all(1, 256, CV_8UC1);
  for (int v = 0; v < 256; ++v) all.at<uint8_t>(v) = static_cast<uint8_t>(v);
  // Each v becomes (v - 128) / 128 of the limit and comes back as v plus a tiny error that the
  // final rounding removes.
  for (int wide : {5, 6}) {
    Image image = Image::of(all);
    Capture quiet;
    ASSERT_EQ(typeCast(HOST_REF(image), wide), 0);
    ASSERT_EQ(typeCast(HOST_REF(image), 0), 0);
    EXPECT_EQ(cv::norm(image.pixels(), all, cv::NORM_INF), 0.0) << "through type " << wide;
  }
}

TEST(Conversion, ColourToGreyIsOpenCVsWeightedSumAndGreyToColourRepeatsIt) {
  cv::Mat colour(4, 5, CV_8UC3);
  cv::randu(colour, 0, 256);
  cv::Mat grey, back;
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  // Built from the grey picture, not from the colour one, because the second typeCast below sees
  // only what the first one left.
  cv::cvtColor(grey, back, cv::COLOR_GRAY2BGR);
  Image image = Image::of(colour);
  Capture quiet;
  ASSERT_EQ(typeCast(HOST_REF(image), 0), 0);
  EXPECT_EQ(cv::norm(image.pixels(), grey, cv::NORM_INF), 0.0);
  ASSERT_EQ(typeCast(HOST_REF(image), 16), 0);
  EXPECT_EQ(image.type, 16);
  EXPECT_EQ(cv::norm(image.pixels(), back, cv::NORM_INF), 0.0);
}

// 512 / 256 is exactly 2, while 65535 / 256 rounds to 256 and is clamped to 255 before it is
// spread over the channels.
TEST(Conversion, SixteenBitToColourGoesThroughEightBit) {
  Image image = Image::of(column(2, {512, 65535}));
  Capture out;
  ASSERT_EQ(typeCast(HOST_REF(image), 16), 0);
  const auto lines = out.lines();
  const cv::Mat pixels = image.pixels();
  EXPECT_EQ(pixels.at<cv::Vec3b>(0), cv::Vec3b(2, 2, 2));
  EXPECT_EQ(pixels.at<cv::Vec3b>(1), cv::Vec3b(255, 255, 255));
  EXPECT_EQ(lines[1], "Starting conversion from type 2 to type 16");
  EXPECT_EQ(lines[2], "Starting conversion from type 2 to type 0");
}

TEST(Conversion, ColourToFloatLogsThreeNestedLinesOutermostFirst) {
  Image image = Image::of(cv::Mat(2, 2, CV_8UC3, cv::Scalar(10, 20, 30)));
  // Saved beforehand because typeCast overwrites the handle, and the log names both the old and
  // the new buffer. The 128 bits are 4 pixels of 32 bits.
  const int64_t old = image.handle;
  Capture out;
  ASSERT_EQ(typeCast(HOST_REF(image), 5), 0);
  EXPECT_EQ(out.lines(), (std::vector<std::string>{
                             "pointer to read from " + host::handleText(old),
                             "Starting conversion from type 16 to type 5",
                             "Starting conversion from type 16 to type 0",
                             "Starting conversion from type 0 to type 5",
                             "memory freed which was allocated at pointer " + host::handleText(old),
                             "allocated memory for 128 bits for a type 5 image at pointer " +
                                 host::handleText(image.handle),
                             "pointer to read from " + host::handleText(image.handle)}));
}

TEST(Conversion, SameTypeStillReallocates) {
  Image image = Image::of(column(6, {1.5, -2.5}));
  const int64_t old = image.handle;
  Capture quiet;
  ASSERT_EQ(typeCast(HOST_REF(image), 6), 0);
  EXPECT_NE(image.handle, old);
  EXPECT_EQ(image.pixels().at<double>(1), -2.5);
}

TEST(Conversion, UnsupportedTargetOrNoBufferLeavesTheImageAsItWas) {
  // 1, 3, 4 and 24 are real OpenCV types outside the supported set, and -1 is no type at all.
  for (int target : {1, 3, 4, 24, -1}) {
    Image image = Image::of(column(0, {42}));
    const int64_t old = image.handle;
    Capture out;
    EXPECT_EQ(typeCast(HOST_REF(image), target), 2);
    const auto lines = out.lines();
    // Two lines mean that the log stops after the start of the conversion, with nothing freed or
    // allocated.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Starting conversion from type 0 to type " + std::to_string(target));
    EXPECT_EQ(image.handle, old);
    EXPECT_EQ(image.type, 0);
  }
  // This image has a size and a type but handle 0, as no buffer was allocated.
  Image none(3, 3, 0);
  Capture quiet;
  EXPECT_EQ(typeCast(HOST_REF(none), 5), 2);
  EXPECT_EQ(none.handle, 0);
  EXPECT_EQ(none.width, 3);
}

}  // namespace
