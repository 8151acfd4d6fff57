// Noise images and inpainting, called as a host calls them. Random results are tested by their
// values, proportions and sizes.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "../pointops/images.h"
#include "host.h"

namespace {

using host::Capture;
using host::Image;

// Tests the noise calls by what must hold for whatever numbers are drawn, and inpainting by
// comparison with cv::inpaint. Gaussian noise is checked with a deviation of 0, where the result
// is fixed, and then by mean and spread over large images; salt and pepper by the share of each
// value. Refused calls are wrapped in snapshots taken before and compared after, to show that the
// images kept their state. A Capture is set up ahead of the library calls to take their log lines.
struct ConstantNoise {
  int type;
  double mean, expected;
};

std::ostream& operator<<(std::ostream& out, const ConstantNoise& c) {
  return out << "type " << c.type << " mean " << c.mean;
}

class NoiseGaussianWithoutSpread : public ::testing::TestWithParam<ConstantNoise> {};

// With deviation 0 every draw equals the mean, so the whole image can be compared exactly. The
// random starting pixels would show if the call left any of them in place.
TEST_P(NoiseGaussianWithoutSpread, GivesTheMeanAsTheTypeStoresIt) {
  const ConstantNoise c = GetParam();
  Image image = Image::of(images::random(6, 5, c.type));
  const ImageHandle old = image.handle;
  Capture quiet;
  ASSERT_EQ(gaussianNoise(HOST_REF(image), c.mean, 0), 0);
  EXPECT_NE(image.handle, old);
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 6);
  EXPECT_EQ(image.type, c.type);
  // Scalar::all fills each channel, so type 16 is checked in all three and not just the first.
  EXPECT_EQ(images::difference(image.pixels(), cv::Mat(6, 5, c.type, cv::Scalar::all(c.expected))),
            0);
}

// The integer cases cover rounding (100.4 to 100) and clamping at both ends (300 to 255, -5 to 0).
// The means of 1e10 and -1e10 fail if a draw is converted to a 32-bit integer before it is
// clamped. Floating-point types keep the mean as given, negative values included.
INSTANTIATE_TEST_SUITE_P(Types, NoiseGaussianWithoutSpread,
                         ::testing::Values(ConstantNoise{0, 100.4, 100}, ConstantNoise{0, 300, 255},
                                           ConstantNoise{0, 1e10, 255},  // beyond 32-bit ints
                                           ConstantNoise{2, -5, 0}, ConstantNoise{2, -1e10, 0},
                                           ConstantNoise{5, 0.25, 0.25},
                                           ConstantNoise{6, -7.5, -7.5},
                                           ConstantNoise{16, 7, 7}));  // every channel

// Each image has 300 x 300 = 90000 pixels, so the mean's standard error is the deviation divided
// by 300: about 0.17 for grey and 0.007 for wide. The tolerances of 1.5 and 0.05 are several times
// larger, which keeps random failures very unlikely.
TEST(NoiseGaussian, DrawsHaveTheMeanAndSpreadAndClampAtTheTypeLimits) {
  Image grey = Image::of(cv::Mat(300, 300, CV_8UC1, cv::Scalar(0)));
  Image wide = Image::of(cv::Mat(300, 300, CV_64FC1, cv::Scalar(0)));
  Image colour = Image::of(cv::Mat(300, 300, CV_8UC3, cv::Scalar(0, 0, 0)));
  Capture quiet;
  ASSERT_EQ(gaussianNoise(HOST_REF(grey), 128, 50), 0);
  ASSERT_EQ(gaussianNoise(HOST_REF(wide), 10, 2), 0);
  ASSERT_EQ(gaussianNoise(HOST_REF(colour), 60, 10), 0);

  double low, high;
  // With mean 128 and deviation 50 both limits lie about 2.5 deviations away. Roughly one draw in
  // 200 falls beyond each, so 0 and 255 are practically certain to occur, and the nearly even
  // clamping leaves the mean close to 128.
  cv::minMaxLoc(grey.pixels(), &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 255);
  EXPECT_NEAR(cv::mean(grey.pixels())[0], 128, 1.5);

  cv::Scalar mean, spread;
  cv::meanStdDev(wide.pixels(), mean, spread);
  EXPECT_NEAR(mean[0], 10, 0.05);
  EXPECT_NEAR(spread[0], 2, 0.05);

  cv::meanStdDev(colour.pixels(), mean, spread);
  // Mean 60 with deviation 10 puts 0 six deviations away, so clamping does not disturb the
  // statistics. Checking each channel apart catches noise that reaches only the first.
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_NEAR(mean[channel], 60, 0.5) << "channel " << channel;
    EXPECT_NEAR(spread[channel], 10, 0.5) << "channel " << channel;
  }
}

TEST(NoiseGaussian, ImageWithoutBufferGivesNoData) {
  Image image(4, 4, 0);
  Capture quiet;
  // The image has a size and type but handle 0. The call must report no data (2) and must not
  // create a buffer.
  EXPECT_EQ(gaussianNoise(HOST_REF(image), 1, 1), 2);
  EXPECT_EQ(image.handle, 0);
}

struct SaltPepperCase {
  int type;
  double value1, value2;
  double stored1, stored2;  // the two values as the type stores them
};

std::ostream& operator<<(std::ostream& out, const SaltPepperCase& c) {
  return out << "type " << c.type << " values " << c.value1 << " " << c.value2;
}

class NoiseSaltPepper : public ::testing::TestWithParam<SaltPepperCase> {};

TEST_P(NoiseSaltPepper, GivesOnlyTheTwoValuesInTheirProportions) {
  const SaltPepperCase c = GetParam();
  // 77 is not a stored value of any case, so a pixel left as it was would belong to neither count
  // and the shares would not add up to 1.
  Image image = Image::of(cv::Mat(400, 400, c.type, cv::Scalar(77)));
  Capture quiet;
  ASSERT_EQ(saltPepperNoise(HOST_REF(image), c.value1, c.value2), 0);
  EXPECT_EQ(image.type, c.type);
  const cv::Mat pixels = image.pixels();
  const double count = static_cast<double>(pixels.total());
  const double first = cv::countNonZero(pixels == c.stored1) / count;
  const double second = cv::countNonZero(pixels == c.stored2) / count;
  EXPECT_DOUBLE_EQ(first + second, 1.0);
  // For integer types 128 of the 255 draws give the first value; for floating-point types
  // the draws below 128, also 128 / 255 of them.
  EXPECT_NEAR(first, 128.0 / 255, 0.01);
}

// Values outside an integer type are stored at its limits: -3 as 0, 1e40 as 255, 70000 as 65535.
// The value 1e300 fits only the 64-bit type.
INSTANTIATE_TEST_SUITE_P(Types, NoiseSaltPepper,
                         ::testing::Values(SaltPepperCase{0, 0, 255, 0, 255},
                                           SaltPepperCase{0, -3, 1e40, 0, 255},
                                           SaltPepperCase{2, 1000, 70000, 1000, 65535},
                                           SaltPepperCase{5, -1, 1, -1, 1},
                                           SaltPepperCase{6, 0.5, 1e300, 0.5, 1e300}));

// With equal values the two masks must together cover the image; a gap between them would leave
// some other number among the nines.
TEST(NoiseSaltPepperValues, EqualValuesGiveAConstantImage) {
  Image image = Image::of(images::random(20, 30, 0));
  Capture quiet;
  ASSERT_EQ(saltPepperNoise(HOST_REF(image), 9, 9), 0);
  EXPECT_EQ(images::difference(image.pixels(), cv::Mat(20, 30, CV_8UC1, cv::Scalar(9))), 0);
}

TEST(NoiseSaltPepperValues, ColourImageIsRefusedUnchanged) {
  Image image = Image::of(images::random(20, 30, 16));
  const images::Snapshot before(image);
  Capture quiet;
  EXPECT_EQ(saltPepperNoise(HOST_REF(image), 0, 255), 1);
  before.expectSame(image);
}

cv::Mat fruitsGrey() {
  cv::Mat grey;
  cv::cvtColor(cv::imread(host::dataPath("filters/fruits.jpg")), grey, cv::COLOR_BGR2GRAY);
  return grey;
}

// A scratch over the picture: the pixels to restore.
cv::Mat scratch(cv::Size size) {
  cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
  // Nonzero mask pixels are the ones to restore; here they form a line five pixels thick.
  cv::line(mask, {40, 60}, {400, 300}, cv::Scalar(255), 5);
  return mask;
}

class NoiseInpaint : public ::testing::TestWithParam<int> {};

TEST_P(NoiseInpaint, MatchesOpenCVAndLeavesTheMask) {
  const cv::Mat grey = fruitsGrey();
  cv::Mat colour;
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  // The conversion from grey makes three equal channels. Giving column 3 different values per
  // channel makes a swapped channel order visible.
  colour.col(3).setTo(cv::Scalar(0, 90, 250));
  const cv::Mat marks = scratch(grey.size());
  for (const cv::Mat& source : {grey, colour}) {
    cv::Mat want;
    cv::inpaint(source, marks, want, 3.0, GetParam());
    Image image = Image::of(source);
    Image mask = Image::of(marks);
    const images::Snapshot maskBefore(mask);
    Capture out;
    ASSERT_EQ(inpaint(HOST_REF(image), HOST_REF(mask), 3, GetParam()), 0);
    const auto lines = out.lines();
    ASSERT_GE(lines.size(), 2u);
    // The second logged line must name the mask's buffer. The size check above must stay an
    // ASSERT, since indexing a shorter list would be undefined.
    EXPECT_EQ(lines[1], images::viewLine(mask.handle));
    EXPECT_EQ(image.type, source.type());
    EXPECT_EQ(images::difference(image.pixels(), want), 0);
    maskBefore.expectSame(mask);
  }
}

// 0 is cv::INPAINT_NS and 1 is cv::INPAINT_TELEA.
INSTANTIATE_TEST_SUITE_P(Methods, NoiseInpaint, ::testing::Values(0, 1));

// Even with nothing to restore, the call replaces the buffer instead of returning early with the
// old one.
TEST(NoiseInpaintMask, EmptyMaskKeepsTheValuesInANewBuffer) {
  const cv::Mat grey = fruitsGrey();
  Image image = Image::of(grey);
  Image mask = Image::of(cv::Mat::zeros(grey.size(), CV_8UC1));
  const ImageHandle old = image.handle;
  Capture quiet;
  ASSERT_EQ(inpaint(HOST_REF(image), HOST_REF(mask), 5, 1), 0);
  EXPECT_NE(image.handle, old);
  EXPECT_EQ(images::difference(image.pixels(), grey), 0);
}

struct ThinInpaint {
  int rows, cols, type, method;
};

std::ostream& operator<<(std::ostream& out, const ThinInpaint& c) {
  return out << c.cols << " x " << c.rows << " type " << c.type << " method " << c.method;
}

// OpenCV's inpainting on the image and mask repeated once on either side across a one-pixel line,
// cut back; OpenCV's own on every other image.
cv::Mat openCvInpaint(const cv::Mat& source, const cv::Mat& marks, int method) {
  // Only a side of length one is widened. A 12 x 1 line becomes 12 x 3 and a single pixel 3 x 3,
  // while a 12 x 2 image gets borders of 0 and goes to OpenCV as it is.
  const int across = source.rows == 1 ? 1 : 0, along = source.cols == 1 ? 1 : 0;
  cv::Mat wideSource, wideMarks, restored;
  cv::copyMakeBorder(source, wideSource, across, across, along, along, cv::BORDER_REPLICATE);
  cv::copyMakeBorder(marks, wideMarks, across, across, along, along, cv::BORDER_REPLICATE);
  cv::inpaint(wideSource, wideMarks, restored, 3.0, method);
  // The rectangle starts past the added border and has the source's size. The clone gives the
  // result its own continuous data instead of a view into the wider matrix.
  return restored(cv::Rect(along, across, source.cols, source.rows)).clone();
}

// Leaves what the heap held changed: buffers of the library's and of OpenCV's filled with
// other values and freed again.
void stirTheHeap(int seed) {
  for (int bytes : {12, 36, 64, 112, 256, 1024}) {
    cv::Mat values(1, bytes, CV_8UC1);
    // The seed is the lower bound of the random bytes, not a generator seed. The caller passes 0,
    // 60, 120 and 180, so the leftovers differ from call to call.
    cv::randu(values, seed, 256);
    Image scrap = Image::of(values);
  }
}

class NoiseInpaintThin : public ::testing::TestWithParam<ThinInpaint> {};

TEST_P(NoiseInpaintThin, GivesTheSameResultEveryTimeAsOpenCvOnTheRepeatedLine) {
  const ThinInpaint c = GetParam();
  const cv::Mat source = images::random(c.rows, c.cols, c.type);
  cv::Mat marks = cv::Mat::zeros(c.rows, c.cols, CV_8UC1);
  // One mark lies in the middle and one at the end, where there are neighbours on one side only.
  // On a 12 x 1 line these are columns 6 and 11; on a single pixel both fall on the same spot,
  // leaving no unmarked pixel to restore from.
  marks.at<uchar>(c.rows / 2, c.cols / 2) = 255;
  marks.at<uchar>(c.rows - 1, c.cols - 1) = 255;
  const cv::Mat want = openCvInpaint(source, marks, c.method);
  Image mask = Image::of(marks);
  // Repeating the call after changing the heap exposes a result that depends on uninitialised or
  // out-of-range memory. The image is made afresh each time because the call replaces its pixels;
  // the mask is reused.
  for (int call = 0; call < 4; ++call) {
    stirTheHeap(call * 60);
    Image image = Image::of(source);
    Capture quiet;
    ASSERT_EQ(inpaint(HOST_REF(image), HOST_REF(mask), 3, c.method), 0);
    EXPECT_EQ(image.width, c.cols);
    EXPECT_EQ(image.height, c.rows);
    const cv::Mat got = image.pixels();
    EXPECT_EQ(images::difference(got, want), 0) << "call " << call;
    // Only the marked pixels change.
    cv::Mat unmarked = marks == 0, kept = cv::Mat::zeros(source.size(), source.type());
    // Copying through the unmarked mask leaves marked pixels at 0 in both matrices, so the
    // comparison sees only the pixels that must stay.
    source.copyTo(kept, unmarked);
    cv::Mat gotKept = cv::Mat::zeros(source.size(), source.type());
    got.copyTo(gotKept, unmarked);
    EXPECT_EQ(images::difference(gotKept, kept), 0) << "call " << call;
  }
}

// Eight sizes, two types and two methods give 32 cases. cv::Size takes width first but ThinInpaint
// takes rows first, so the push swaps them: Size(12, 1) becomes rows 1, cols 12.
std::vector<ThinInpaint> thinInpaintCases() {
  std::vector<ThinInpaint> cases;
  // One-pixel lines and single pixels, and 2-pixel lines, which OpenCV restores as they are.
  for (cv::Size size : {cv::Size(12, 1), cv::Size(1, 12), cv::Size(1, 1), cv::Size(2, 1),
                        cv::Size(1, 2), cv::Size(64, 1), cv::Size(12, 2), cv::Size(2, 12)})
    for (int type : {0, 16})
      for (int method : {0, 1}) cases.push_back({size.height, size.width, type, method});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Lines, NoiseInpaintThin, ::testing::ValuesIn(thinInpaintCases()));

struct InpaintRefusal {
  int imageType, maskType, maskRows;
  bool maskHasBuffer;
  int32_t method, status;
};

std::ostream& operator<<(std::ostream& out, const InpaintRefusal& c) {
  return out << "image type " << c.imageType << " mask type " << c.maskType << " rows "
             << c.maskRows << (c.maskHasBuffer ? "" : " without buffer") << " method " << c.method;
}

class NoiseInpaintRefusals : public ::testing::TestWithParam<InpaintRefusal> {};

TEST_P(NoiseInpaintRefusals, LeaveBothImagesUnchanged) {
  const InpaintRefusal c = GetParam();
  Image image = Image::of(images::random(20, 20, c.imageType));
  Image mask = Image::of(images::random(c.maskRows, 20, c.maskType, 0, 2));
  // Freeing sets the mask's handle to 0 but leaves its size and type, so the missing buffer is the
  // only thing wrong. The snapshots must come after this, or they would record the freed handle.
  if (!c.maskHasBuffer) freeMemory(&mask.handle);
  const images::Snapshot before(image), maskBefore(mask);
  Capture quiet;
  EXPECT_EQ(inpaint(HOST_REF(image), HOST_REF(mask), 3, c.method), c.status);
  before.expectSame(image);
  maskBefore.expectSame(mask);
}

// Each case breaks one rule: the image type (2, 5, 6), the mask type (2), the mask size (21 rows
// against 20), the mask's buffer, or the method (2 and -1). All of them expect status 1.
INSTANTIATE_TEST_SUITE_P(
    Arguments, NoiseInpaintRefusals,
    ::testing::Values(InpaintRefusal{2, 0, 20, true, 0, 1}, InpaintRefusal{5, 0, 20, true, 1, 1},
                      InpaintRefusal{6, 0, 20, true, 1, 1}, InpaintRefusal{0, 2, 20, true, 0, 1},
                      InpaintRefusal{0, 0, 21, true, 0, 1}, InpaintRefusal{0, 0, 20, false, 0, 1},
                      InpaintRefusal{16, 0, 20, true, 2, 1},
                      InpaintRefusal{0, 0, 20, true, -1, 1}));

TEST(NoiseInpaintMask, ImageWithoutBufferOrMissingMaskGivesNoData) {
  Image none(20, 20, 0);
  Image image = Image::of(images::random(20, 20, 0));
  Image mask = Image::of(cv::Mat::zeros(20, 20, CV_8UC1));
  const images::Snapshot before(image);
  Capture quiet;
  EXPECT_EQ(inpaint(HOST_REF(none), HOST_REF(mask), 3, 0), 2);
  // The arguments are written out because the pointer to the mask's handle must itself be null.
  // That gives status 2, whereas a valid pointer to a handle of 0 gives 1 in the refusal cases
  // above.
  EXPECT_EQ(inpaint(HOST_REF(image), nullptr, &mask.width, &mask.height, &mask.type, 3, 0), 2);
  before.expectSame(image);
}

}  // namespace
