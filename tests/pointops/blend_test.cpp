// Overlay and tint, called as a host calls them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host.h"
#include "images.h"

namespace {

using host::Capture;
using host::Image;
using images::line;

// Checks overlayImages and tintImage through the status they return and the pixels they leave in
// the host image. An overlay writes its result into the first image and must leave the second as
// it was, which snapshots taken before the call verify. Small tables give results worked out by
// hand, while random pictures are compared with cv::addWeighted and cv::multiply. Refused calls
// must return the expected status and leave the images unchanged. Image types are OpenCV's
// numbers: 0, 2, 5 and 6 are one channel of 8-bit, 16-bit, float and double, and 16 is 8-bit with
// three channels.
struct OverlayCase {
  int type;
  double a, b, weight1, weight2, expected;
};

// GoogleTest prints a failing parameter through this operator, so the message shows the inputs of
// the blend.
std::ostream& operator<<(std::ostream& out, const OverlayCase& c) {
  return out << "type " << c.type << " " << c.a << " x " << c.weight1 << " + " << c.b << " x "
             << c.weight2;
}

class PointopsOverlayValues : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(PointopsOverlayValues, BlendWithBothWeights) {
  const OverlayCase c = GetParam();
  Image first = Image::of(line(c.type, {c.a, c.a}));
  Image second = Image::of(line(c.type, {c.b, c.b}));
  // Taken before the call, so that a write to the second image is noticed.
  const images::Snapshot secondBefore(second);
  Capture quiet;
  ASSERT_EQ(overlayImages(HOST_REF(first), c.weight1, HOST_REF(second), c.weight2), 0);
  EXPECT_EQ(first.type, c.type);
  EXPECT_EQ(images::difference(first.pixels(), line(c.type, {c.expected, c.expected})), 0);
  secondBefore.expectSame(second);
}

// The rows trace a x weight1 + b x weight2. 100 x 0.5 + 200 x 0.5 is 150; 200 + 255 is 455 and
// saturates to 255; 4000 and 8000 at 0.25 each give 3000, so weights need not sum to 1; 0.5 - 1
// stays -0.5 because floats are not clamped.
INSTANTIATE_TEST_SUITE_P(Table, PointopsOverlayValues,
                         ::testing::Values(OverlayCase{0, 100, 200, 0.5, 0.5, 150},
                                           OverlayCase{0, 200, 255, 1, 1, 255},
                                           OverlayCase{2, 4000, 8000, 0.25, 0.25, 3000},
                                           OverlayCase{0, 77, 200, 1, 0, 77},
                                           OverlayCase{5, 0.5, -2, 1, 0.5, -0.5}));

TEST(PointopsOverlay, MatchesAddWeightedOnEveryType) {
  for (int type : {0, 2, 5, 6, 16}) {
    const cv::Mat a = images::random(6, 7, type), b = images::random(6, 7, type);
    cv::Mat want;
    // The weights sum to 1.2: each is limited on its own, not their sum. The -1 keeps the depth of
    // the inputs.
    cv::addWeighted(a, 0.3, b, 0.9, 0.0, want, -1);
    Image first = Image::of(a), second = Image::of(b);
    Capture quiet;
    ASSERT_EQ(overlayImages(HOST_REF(first), 0.3, HOST_REF(second), 0.9), 0);
    EXPECT_EQ(images::difference(first.pixels(), want), 0) << "type " << type;
  }
}

// The first image is always 10 x 10, so any secondWidth other than 10 makes the sizes differ.
struct OverlayRefusal {
  int firstType, secondType, secondWidth;
  double weight1, weight2;
  int32_t status;
};

std::ostream& operator<<(std::ostream& out, const OverlayRefusal& c) {
  return out << "types " << c.firstType << " " << c.secondType << " width " << c.secondWidth
             << " weights " << c.weight1 << " " << c.weight2;
}

class PointopsOverlayRefusals : public ::testing::TestWithParam<OverlayRefusal> {};

TEST_P(PointopsOverlayRefusals, ReturnTheFirstFailedCheckAndChangeNothing) {
  const OverlayRefusal c = GetParam();
  Image first = Image::of(images::random(10, 10, c.firstType));
  Image second = Image::of(images::random(10, c.secondWidth, c.secondType));
  const images::Snapshot before1(first), before2(second);
  Capture quiet;
  EXPECT_EQ(overlayImages(HOST_REF(first), c.weight1, HOST_REF(second), c.weight2), c.status);
  before1.expectSame(first);
  before2.expectSame(second);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rows break several rules at once to fix the order of the checks. The first has wrong types,
// weights and width and gives 12, so types come first. The next two have a bad weight and a wrong
// width and give 11, so weights come before size. Only the last, with valid weights, reaches 16. A
// weight of 1 is accepted in the table above, while 1.0000001 is refused.
INSTANTIATE_TEST_SUITE_P(Order, PointopsOverlayRefusals,
                         ::testing::Values(OverlayRefusal{0, 16, 11, 2, 2, 12},
                                           OverlayRefusal{0, 0, 11, 1.0000001, 0.5, 11},
                                           OverlayRefusal{0, 0, 11, 0.5, -0.1, 11},
                                           OverlayRefusal{0, 0, 11, 0.5, 0.5, 16}));

// Comparisons such as NaN < 0 and NaN > 1 are both false, so the call returns 0 and the NaN
// carries through the sum into the pixel.
TEST(PointopsOverlay, AWeightThatIsNotANumberPassesTheRangeTest) {
  host::Image first = host::Image::of(cv::Mat(2, 2, CV_32FC1, cv::Scalar(1)));
  host::Image second = host::Image::of(cv::Mat(2, 2, CV_32FC1, cv::Scalar(2)));
  host::Capture quiet;
  EXPECT_EQ(overlayImages(HOST_REF(first), kNaN, HOST_REF(second), 0.5), 0);
  EXPECT_TRUE(std::isnan(first.pixels().at<float>(0, 0)));
}

struct TintCase {
  int32_t colour;
  cv::Vec3b expected;  // for the pixel (10, 20, 30)
};

std::ostream& operator<<(std::ostream& out, const TintCase& c) {
  return out << "colour " << c.colour;
}

class PointopsTint : public ::testing::TestWithParam<TintCase> {};

TEST_P(PointopsTint, KeepsTheChannelsOfTheColourCode) {
  const TintCase c = GetParam();
  Image image = Image::of(cv::Mat(2, 3, CV_8UC3, cv::Scalar(10, 20, 30)));
  Capture quiet;
  ASSERT_EQ(tintImage(HOST_REF(image), c.colour), 0);
  EXPECT_EQ(images::difference(image.pixels(), cv::Mat(2, 3, CV_8UC3, cv::Scalar(c.expected))), 0);
}

// Channels are in the order blue, green, red, so code 0 keeps only the 30 of (10, 20, 30) and code
// 3 keeps 10 and 20. Codes 7 and -1 lie outside 0 to 6 and still return 0, with the pixel
// unchanged.
INSTANTIATE_TEST_SUITE_P(Codes, PointopsTint,
                         ::testing::Values(TintCase{0, {0, 0, 30}}, TintCase{1, {0, 20, 0}},
                                           TintCase{2, {10, 0, 0}}, TintCase{3, {10, 20, 0}},
                                           TintCase{4, {10, 0, 30}}, TintCase{5, {0, 20, 30}},
                                           TintCase{7, {10, 20, 30}}, TintCase{-1, {10, 20, 30}}));

// Random colour pictures wider than a vector, every code against multiplying by its factors.
TEST(PointopsTint, MatchesMultiplyingByTheFactorsOnRandomPixels) {
  // Indexed by colour code, so the order of the rows matters. The last row, code 6, multiplies by
  // one throughout and keeps the picture.
  const cv::Scalar factors[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0},
                                {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  // A row holds 37 x 3 = 111 bytes, not a multiple of 16, so pixels left over after whole vectors
  // are compared too.
  const cv::Mat pixels = images::random(29, 37, CV_8UC3);
  for (int colour = 0; colour < 7; ++colour) {
    cv::Mat want;
    cv::multiply(pixels, factors[colour], want);
    Image image = Image::of(pixels);
    Capture quiet;
    ASSERT_EQ(tintImage(HOST_REF(image), colour), 0);
    EXPECT_EQ(images::difference(image.pixels(), want), 0) << "colour " << colour;
  }
}

TEST(PointopsTint, OneChannelImagesBecomeColourThroughTheConversion) {
  Image grey = Image::of(cv::Mat(3, 4, CV_8UC1, cv::Scalar(80)));
  // The 16-bit value 100 x 256 = 25600 is divided by 256 on conversion and comes back as 100.
  Image wide = Image::of(cv::Mat(3, 4, CV_16UC1, cv::Scalar(100 * 256)));
  Capture out;
  ASSERT_EQ(tintImage(HOST_REF(grey), 0), 0);
  ASSERT_EQ(tintImage(HOST_REF(wide), 1), 0);
  const auto lines = out.lines();
  EXPECT_EQ(grey.type, 16);
  // Grey 80 is spread to (80, 80, 80) first, and code 0 then keeps only the last channel.
  EXPECT_EQ(images::difference(grey.pixels(), cv::Mat(3, 4, CV_8UC3, cv::Scalar(0, 0, 80))), 0);
  EXPECT_EQ(wide.type, 16);
  EXPECT_EQ(images::difference(wide.pixels(), cv::Mat(3, 4, CV_8UC3, cv::Scalar(0, 100, 0))), 0);
  // The 16-bit image passes through one-channel 8-bit before it becomes colour; the search accepts
  // this line anywhere in the output.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Starting conversion from type 2 to type 0"),
            lines.end());
}

// The image has a size and a type but no buffer. Status 2 must come before any conversion, so the
// type stays 0 and no handle appears.
TEST(PointopsTint, ImageWithoutBufferGivesNoData) {
  Image image(4, 3, 0);
  Capture quiet;
  EXPECT_EQ(tintImage(HOST_REF(image), 0), 2);
  EXPECT_EQ(image.handle, 0);
  EXPECT_EQ(image.type, 0);
}

}  // namespace
