// Box blur, Canny edges and resizing, called as a host calls them and compared with OpenCV
// called directly on the same data.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "../pointops/images.h"
#include "host.h"

namespace {

using host::Capture;
using host::Image;

// imread reports a missing or unreadable file by an empty matrix, not by an exception. Throwing
// here stops the test at the cause instead of in a later comparison.
cv::Mat fruits() {
  const cv::Mat colour = cv::imread(host::dataPath("filters/fruits.jpg"), cv::IMREAD_COLOR);
  if (colour.empty()) throw std::runtime_error("fruits.jpg");
  return colour;
}

cv::Mat fruitsGrey() {
  cv::Mat grey;
  cv::cvtColor(fruits(), grey, cv::COLOR_BGR2GRAY);
  return grey;
}

// The parameter is the pixel type as OpenCV's number.
class FiltersBlur : public ::testing::TestWithParam<int> {};

// Blur writes into the buffer it was given, so the handle must stay the same, unlike canny, which
// gives the image a new one. The kernel is 5 wide and 3 high so that swapped sides would change
// the result.
TEST_P(FiltersBlur, SmoothsInPlaceAsOpenCVDoes) {
  const cv::Mat pixels = images::random(31, 37, GetParam());
  cv::Mat want;
  // This border mode mirrors the pixels around the edge pixel without repeating it; another mode
  // would differ along the borders.
  cv::blur(pixels, want, cv::Size(5, 3), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
  Image image = Image::of(pixels);
  const ImageHandle handle = image.handle;
  Capture out;
  ASSERT_EQ(blur(HOST_REF(image), 5, 3), 0);
  EXPECT_EQ(out.lines(), std::vector<std::string>{images::viewLine(handle)});
  EXPECT_EQ(image.handle, handle);
  EXPECT_EQ(image.type, GetParam());
  EXPECT_EQ(images::difference(image.pixels(), want), 0);
}

// OpenCV's number is the depth plus 8 for each channel after the first: 0, 2, 5 and 6 are
// one-channel 8-bit, 16-bit, float and double, and 16 is 0 + 2 * 8, three channels of 8 bits.
INSTANTIATE_TEST_SUITE_P(Types, FiltersBlur, ::testing::Values(0, 2, 5, 6, 16));

// The filter works apart from the image in memory kept from call to call: images of one size,
// one after the other, each come out as OpenCV smooths them alone.
TEST(FiltersBlurSequence, ImagesOfOneSizeInTurnEachMatchOpenCV) {
  // The middle image has the same size but 4 bytes per pixel instead of 3, so 307200 bytes follow
  // 230400 and the third round goes back to the smaller amount. Leftovers of an earlier round or
  // type would show as a difference.
  for (int round = 0; round < 3; ++round) {
    const cv::Mat pixels = images::random(240, 320, round == 1 ? CV_32FC1 : CV_8UC3);
    cv::Mat want;
    cv::blur(pixels, want, cv::Size(15, 15), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    Image image = Image::of(pixels);
    Capture quiet;
    ASSERT_EQ(blur(HOST_REF(image), 15, 15), 0);
    EXPECT_EQ(images::difference(image.pixels(), want), 0) << "image " << round;
  }
}

// The mean over a single pixel is the pixel itself, so nothing may change.
TEST(FiltersBlurKernel, OneByOneLeavesThePixels) {
  const cv::Mat pixels = fruitsGrey();
  Image image = Image::of(pixels);
  Capture quiet;
  ASSERT_EQ(blur(HOST_REF(image), 1, 1), 0);
  EXPECT_EQ(images::difference(image.pixels(), pixels), 0);
}

// Each call has one bad side and one good one, so both sides are shown to be checked. One snapshot
// serves both calls because neither may alter the image.
TEST(FiltersBlurKernel, KernelBelowOnePixelIsRefusedBeforeFiltering) {
  Image image = Image::of(images::random(8, 8, 0));
  const images::Snapshot before(image);
  Capture quiet;
  EXPECT_EQ(blur(HOST_REF(image), 0, 3), 1);
  EXPECT_EQ(blur(HOST_REF(image), 3, -2), 1);
  before.expectSame(image);
}

// OpenCV keeps the type in the low 12 bits, so 4096 & 4095 is 0 and the pixels are filtered as
// type 0. The call still returns 6, so here a status other than 0 does not mean unchanged pixels.
TEST(FiltersBlurKernel, TypeValueBeyondTheTypeBitsGivesSixAfterFiltering) {
  const cv::Mat pixels = images::random(9, 9, 0);
  cv::Mat want;
  // The default anchor and border are the ones written out in the tests above.
  cv::blur(pixels, want, cv::Size(3, 3));
  Image image = Image::of(pixels);
  image.type = 0 | 4096;  // viewed as type 0 through the type mask
  Capture quiet;
  EXPECT_EQ(blur(HOST_REF(image), 3, 3), 6);
  EXPECT_EQ(image.type, 4096);
  // The real type must be back before the pixels are read for the comparison.
  image.type = 0;
  EXPECT_EQ(images::difference(image.pixels(), want), 0);
}

TEST(FiltersBlurKernel, ImageWithoutBufferGivesNoData) {
  Image image(4, 4, 0);
  Capture quiet;
  EXPECT_EQ(blur(HOST_REF(image), 3, 3), 2);
}

TEST(FiltersCanny, GreyAndColourImagesMatchOpenCVOnTheGreyPixels) {
  const cv::Mat grey = fruitsGrey();
  cv::Mat want;
  cv::Canny(grey, want, 50, 150, 3, false);
  // Makes sure the picture yields plenty of edges, since two blank results would match as well.
  ASSERT_GT(cv::countNonZero(want), 1000);
  // The colour picture must end as the same one-channel edge image as its grey version, so one
  // expected result serves both sources.
  for (const cv::Mat& source : {grey, fruits()}) {
    Image image = Image::of(source);
    const ImageHandle old = image.handle;
    Capture quiet;
    ASSERT_EQ(canny(HOST_REF(image), 50, 150), 0);
    EXPECT_NE(image.handle, old);
    EXPECT_EQ(image.type, 0);
    EXPECT_EQ(image.width, grey.cols);
    EXPECT_EQ(image.height, grey.rows);
    EXPECT_EQ(images::difference(image.pixels(), want), 0) << "source type " << source.type();
  }
}

// OpenCV swaps the two thresholds when the first is the larger, and the export must keep that
// behaviour.
TEST(FiltersCanny, ThresholdOrderDoesNotMatter) {
  Image forward = Image::of(fruitsGrey());
  Image backward = Image::of(fruitsGrey());
  Capture quiet;
  ASSERT_EQ(canny(HOST_REF(forward), 100, 200), 0);
  ASSERT_EQ(canny(HOST_REF(backward), 200, 100), 0);
  EXPECT_EQ(images::difference(forward.pixels(), backward.pixels()), 0);
}

TEST(FiltersCanny, ConvertsToTypeZeroFirst) {
  // 16-bit pixels become pixel / 256 before the edges are found.
  const cv::Mat grey = fruitsGrey();
  cv::Mat wide;
  // The largest value is 255 * 256 = 65280, which fits 16 bits. Dividing by 256 gives back exactly
  // the grey pixels, so the edges of the unscaled picture are the expected ones.
  grey.convertTo(wide, CV_16U, 256);
  cv::Mat want;
  cv::Canny(grey, want, 50, 150, 3, false);
  Image image = Image::of(wide);
  Capture out;
  ASSERT_EQ(canny(HOST_REF(image), 50, 150), 0);
  EXPECT_EQ(out.lines()[1], "Starting conversion from type 2 to type 0");
  EXPECT_EQ(images::difference(image.pixels(), want), 0);

  // Floating-point values between 0 and 1 all map to 128: no edges.
  Image unit = Image::of(images::random(40, 40, 5, 0, 1));
  // Thresholds this low would let even slight unevenness after the conversion appear as edges.
  ASSERT_EQ(canny(HOST_REF(unit), 1, 2), 0);
  EXPECT_EQ(unit.type, 0);
  EXPECT_EQ(cv::countNonZero(unit.pixels()), 0);
}

TEST(FiltersCanny, ImageWithoutBufferGivesNoData) {
  Image image(4, 4, 0);
  Capture quiet;
  EXPECT_EQ(canny(HOST_REF(image), 1, 2), 2);
  EXPECT_EQ(image.handle, 0);
}

// The parameter is the interpolation number, handed unchanged to both the export and OpenCV.
class FiltersResize : public ::testing::TestWithParam<int> {};

TEST_P(FiltersResize, MatchesOpenCVForEachInterpolation) {
  const cv::Mat colour = fruits();
  cv::Mat want;
  cv::resize(colour, want, cv::Size(320, 240), 0, 0, GetParam());
  Image image = Image::of(colour);
  const int32_t newWidth = 320, newHeight = 240;
  Capture quiet;
  ASSERT_EQ(resize(HOST_REF(image), &newWidth, &newHeight, GetParam()), 0);
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 240);
  EXPECT_EQ(image.type, 16);
  EXPECT_EQ(images::difference(image.pixels(), want), 0);
}

// In OpenCV's numbering these are nearest, linear, cubic, area and Lanczos.
INSTANTIATE_TEST_SUITE_P(Interpolations, FiltersResize, ::testing::Values(0, 1, 2, 3, 4));

// The width grows from 64 to 100 while the height shrinks from 48 to 30, so mixed-up sides cannot
// pass. The size variables are not const here, so the checks after the call can show that they
// were only read.
TEST(FiltersResizeType, KeepsTheTypeAndReadsTheSizeOnly) {
  const cv::Mat pixels = images::random(48, 64, 6, -1e3, 1e3);
  cv::Mat want;
  cv::resize(pixels, want, cv::Size(100, 30), 0, 0, cv::INTER_CUBIC);
  Image image = Image::of(pixels);
  int32_t newWidth = 100, newHeight = 30;
  Capture quiet;
  ASSERT_EQ(resize(HOST_REF(image), &newWidth, &newHeight, 2), 0);
  EXPECT_EQ(image.type, 6);
  EXPECT_EQ(newWidth, 100);
  EXPECT_EQ(newHeight, 30);
  EXPECT_EQ(images::difference(image.pixels(), want), 0);
}

struct ResizeRefusal {
  int32_t width, height, interpolation, status;
};

// GoogleTest prints a failing case through this operator; the expected status is left out as the
// failed comparison shows it.
std::ostream& operator<<(std::ostream& out, const ResizeRefusal& c) {
  return out << c.width << " x " << c.height << " interpolation " << c.interpolation;
}

class FiltersResizeRefusals : public ::testing::TestWithParam<ResizeRefusal> {};

TEST_P(FiltersResizeRefusals, LeaveTheImageUnchanged) {
  const ResizeRefusal c = GetParam();
  Image image = Image::of(images::random(10, 12, 6));
  const images::Snapshot before(image);
  Capture quiet;
  EXPECT_EQ(resize(HOST_REF(image), &c.width, &c.height, c.interpolation), c.status);
  before.expectSame(image);
}

// The first five cases give 1 for a side below one pixel or an interpolation outside the accepted
// numbers. The last has valid arguments and fails on size alone: 50000 * 50000 pixels of 8 bytes
// each.
INSTANTIATE_TEST_SUITE_P(Arguments, FiltersResizeRefusals,
                         ::testing::Values(ResizeRefusal{0, 5, 1, 1}, ResizeRefusal{5, -1, 1, 1},
                                           ResizeRefusal{5, 5, 8, 1}, ResizeRefusal{5, 5, 7, 1},
                                           ResizeRefusal{5, 5, -1, 1},
                                           ResizeRefusal{50000, 50000, 0,
                                                         4}));  // 20 GB: beyond the buffer limit

// Each call lacks just one thing: the width, the height or the buffer. The same variable can serve
// as both sides because the export only reads it.
TEST(FiltersResizeRefusalsNoData, MissingSizeOrBufferGivesNoData) {
  Image image = Image::of(images::random(10, 12, 0));
  Image none(4, 4, 0);
  const int32_t size = 5;
  Capture quiet;
  EXPECT_EQ(resize(HOST_REF(image), nullptr, &size, 1), 2);
  EXPECT_EQ(resize(HOST_REF(image), &size, nullptr, 1), 2);
  EXPECT_EQ(resize(HOST_REF(none), &size, &size, 1), 2);
  EXPECT_EQ(image.width, 12);
  EXPECT_EQ(none.handle, 0);
}

}  // namespace
