// cropImage and ROIFromMask called as a host calls them, checked against OpenCV on the same data.
#include <gtest/gtest.h>

#include <climits>
#include <opencv2/imgproc.hpp>

#include "calls.h"
#include "host.h"

namespace {

using host::Image;
using regions_test::logged;
using regions_test::quietly;

// Builds images from random OpenCV matrices, passes them to cropImage and ROIFromMask, and
// compares the outcome with OpenCV's own result on the kept source matrix. A call may replace the
// image's handle, size and pixels through HOST_REF, so tests of refused calls save the old handle
// first and then check that it still stands. The calls run inside quietly, or inside logged where
// the emitted lines matter too. Expected pixels come from a view of the source for crops, and from
// background and expectedMasked for masks.
cv::Mat randomImage(int rows, int cols, int type) {
  cv::Mat pixels(rows, cols, type);
  cv::randu(pixels, 0, 250);
  return pixels;
}

// The size and type tests must come first, because cv::norm throws on operands that don't match.
// NORM_INF is the largest absolute difference, so 0 means that no element differs.
bool same(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// ---- cropImage --------------------------------------------------------------------------------

struct CropCase {
  // Two opposite corners in either order. The larger coordinate is exclusive, so 10 and 30 give
  // the 20 columns 10 to 29, but equal coordinates still give one pixel: 5 and 5 give width 1.
  int x1, y1, x2, y2;
  cv::Rect expected;  // empty: the rectangle is refused
};

void PrintTo(const CropCase& c, std::ostream* os) {
  *os << "corners " << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2;
}

class RegionsCrop : public ::testing::TestWithParam<CropCase> {};

TEST_P(RegionsCrop, TakesTheCornerRectangleOrRefusesIt) {
  const CropCase c = GetParam();
  const cv::Mat source = randomImage(100, 100, CV_8UC1);
  Image image = Image::of(source);
  // Saved before the call, since a successful crop may put a new handle into the image.
  const int64_t old = image.handle;
  const int32_t corners[4] = {c.x1, c.y1, c.x2, c.y2};
  const int32_t status = quietly([&] { return cropImage(HOST_REF(image), corners); });
  if (c.expected.empty()) {
    EXPECT_EQ(status, 13);
    EXPECT_EQ(image.handle, old);
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 100);
    EXPECT_TRUE(same(image.pixels(), source));
  } else {
    // Stops here on failure, so that an unexpected refusal isn't reported again by each comparison
    // below.
    ASSERT_EQ(status, 0);
    EXPECT_EQ(image.width, c.expected.width);
    EXPECT_EQ(image.height, c.expected.height);
    EXPECT_EQ(image.type, 0);
    // Indexing with a rectangle gives a view into source, not a copy, so the reference is the
    // untouched input.
    EXPECT_TRUE(same(image.pixels(), source(c.expected)));
  }
}

// The source is 100 x 100, so 100 is allowed as an exclusive end: 99 to 100 is the last column.
// 101 is refused, and so is 100 to 100, whose single pixel would lie at index 100.
INSTANTIATE_TEST_SUITE_P(
    Corners, RegionsCrop,
    ::testing::Values(
        CropCase{10, 20, 30, 40, {10, 20, 20, 20}}, CropCase{30, 40, 10, 20, {10, 20, 20, 20}},
        CropCase{30, 20, 10, 40, {10, 20, 20, 20}}, CropCase{5, 5, 5, 5, {5, 5, 1, 1}},
        CropCase{0, 0, 100, 100, {0, 0, 100, 100}}, CropCase{99, 0, 100, 3, {99, 0, 1, 3}},
        CropCase{90, 0, 101, 10, {}}, CropCase{0, 90, 10, 101, {}}, CropCase{-1, 0, 5, 5, {}},
        CropCase{100, 100, 100, 100, {}},
        // Corners at the ends of the 32-bit range must not wrap into the image.
        CropCase{INT_MIN, 0, INT_MAX, 5, {}}, CropCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX, {}}));

TEST(RegionsCropTypes, KeepsThePixelTypeOfEveryBufferType) {
  for (int type : {CV_16UC1, CV_32FC1, CV_64FC1, CV_8UC3}) {
    const cv::Mat source = randomImage(30, 40, type);
    Image image = Image::of(source);
    // The x corners are reversed: 3 to 35 gives 32 columns and 2 to 27 gives 25 rows. With only 30
    // rows, 35 fits as an x but not as a y, so swapped axes would show.
    const int32_t corners[4] = {35, 2, 3, 27};
    ASSERT_EQ(quietly([&] { return cropImage(HOST_REF(image), corners); }), 0);
    EXPECT_EQ(image.type, type);
    EXPECT_TRUE(same(image.pixels(), source(cv::Rect(3, 2, 32, 25)))) << "type " << type;
  }
}

TEST(RegionsCropTypes, ImageWithoutBufferHasNoRectangleInside) {
  Image image(100, 100, 0);
  // This rectangle fits the claimed 100 x 100 size, so the refusal comes from the missing buffer.
  const int32_t corners[4] = {0, 0, 1, 1};
  EXPECT_EQ(quietly([&] { return cropImage(HOST_REF(image), corners); }), 13);
  EXPECT_EQ(image.handle, 0);
  EXPECT_EQ(image.width, 100);
}

TEST(RegionsCropTypes, NullCornersChangeNothing) {
  Image image = Image::of(randomImage(4, 4, CV_8UC1));
  const int64_t old = image.handle;
  std::vector<std::string> lines;
  EXPECT_EQ(logged(lines, [&] { return cropImage(HOST_REF(image), nullptr); }), 2);
  EXPECT_EQ(image.handle, old);
  // No line at all means the call returned before it logged a view of the image.
  EXPECT_TRUE(lines.empty());
}

// ---- ROIFromMask ------------------------------------------------------------------------------

// The background is what the 8-bit value 0 becomes in each type.
double background(int type) {
  // The floating-point backgrounds lie near the lowest finite value of their type, so a deselected
  // pixel can't be mistaken for a measured 0.
  if (type == CV_32FC1) return -3.4e38;
  if (type == CV_64FC1) return -1.79e308;
  return 0;
}

cv::Mat expectedMasked(const cv::Mat& source, const cv::Mat& selection) {
  // Scalar::all fills all channels. The size and type already match in the masked copy that
  // follows, so copyTo keeps this buffer and the background survives where selection is 0.
  cv::Mat out(source.size(), source.type(), cv::Scalar::all(background(source.type())));
  source.copyTo(out, selection);
  return out;
}

class RegionsMaskedRegion : public ::testing::TestWithParam<int> {};

TEST_P(RegionsMaskedRegion, KeepsSelectedPixelsAndSetsTheRestToTheBackground) {
  const int type = GetParam();
  const cv::Mat source = randomImage(24, 32, type);
  cv::Mat selection(24, 32, CV_8UC1);
  // The upper bound is exclusive, so the values are 0, 1 and 2. Both 1 and 2 must select, which
  // shows that the mask isn't compared with one fixed value.
  cv::randu(selection, 0, 3);  // about a third of the pixels deselected
  Image image = Image::of(source);
  Image mask = Image::of(selection);
  const int64_t maskHandle = mask.handle;
  ASSERT_EQ(quietly([&] { return ROIFromMask(HOST_REF(image), HOST_REF(mask)); }), 0);
  EXPECT_EQ(image.type, type);
  EXPECT_TRUE(same(image.pixels(), expectedMasked(source, selection)));
  // The mask is an input only: its handle and its pixels must both survive the call.
  EXPECT_EQ(mask.handle, maskHandle);
  EXPECT_TRUE(same(mask.pixels(), selection));
}

INSTANTIATE_TEST_SUITE_P(BufferTypes, RegionsMaskedRegion,
                         ::testing::Values(CV_8UC1, CV_16UC1, CV_32FC1, CV_64FC1, CV_8UC3));

TEST(RegionsMaskFromImage, AllZeroMaskGivesTheBackgroundEverywhere) {
  Image image = Image::of(randomImage(5, 6, CV_32FC1));
  Image mask = Image::of(cv::Mat::zeros(5, 6, CV_8UC1));
  ASSERT_EQ(quietly([&] { return ROIFromMask(HOST_REF(image), HOST_REF(mask)); }), 0);
  EXPECT_TRUE(same(image.pixels(), cv::Mat(5, 6, CV_32FC1, cv::Scalar(-3.4e38))));
}

TEST(RegionsMaskFromImage, ColourMaskSelectsWhereItsGreyValueIsNotZero) {
  const cv::Mat source = randomImage(8, 8, CV_8UC1);
  cv::Mat colour = cv::Mat::zeros(8, 8, CV_8UC3);
  colour(cv::Rect(0, 0, 4, 8)).setTo(cv::Scalar(0, 0, 1));  // grey weight rounds this to 0
  // Blue weighs 0.114, so 200 becomes grey 23 and selects. Only the upper right 4 x 4 block is
  // therefore kept.
  colour(cv::Rect(4, 0, 4, 4)).setTo(cv::Scalar(200, 0, 0));
  cv::Mat grey;
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  Image image = Image::of(source);
  Image mask = Image::of(colour);
  ASSERT_EQ(quietly([&] { return ROIFromMask(HOST_REF(image), HOST_REF(mask)); }), 0);
  EXPECT_TRUE(same(image.pixels(), expectedMasked(source, grey)));
}

TEST(RegionsMaskFromImage, MaskWithoutBufferOrOfAnUnconvertedTypeSelectsAll) {
  const cv::Mat source = randomImage(6, 7, CV_16UC1);
  Image image = Image::of(source);
  // Image takes width before height, unlike cv::Mat, so 7, 6 matches the 6 rows by 7 columns of
  // source.
  Image none(7, 6, 0);
  ASSERT_EQ(quietly([&] { return ROIFromMask(HOST_REF(image), HOST_REF(none)); }), 0);
  EXPECT_TRUE(same(image.pixels(), source));

  // An all-zero mask would clear the image if it were applied, so unchanged pixels prove that it
  // was ignored.
  Image signedMask = Image::of(cv::Mat::zeros(6, 7, CV_8UC1));
  signedMask.type = 1;  // a type the conversion does not handle
  ASSERT_EQ(quietly([&] { return ROIFromMask(HOST_REF(image), HOST_REF(signedMask)); }), 0);
  EXPECT_TRUE(same(image.pixels(), source));
}

TEST(RegionsMaskFromImage, SizeValuesThatDifferChangeNothing) {
  const cv::Mat source = randomImage(6, 7, CV_8UC1);
  Image image = Image::of(source);
  const int64_t old = image.handle;
  // cv::Size is width, then height. Against 7 x 6, the first mask differs in width alone and the
  // second in height alone.
  for (const cv::Size size : {cv::Size(6, 6), cv::Size(7, 5)}) {
    Image mask = Image::of(cv::Mat::ones(size, CV_8UC1));
    EXPECT_EQ(quietly([&] { return ROIFromMask(HOST_REF(image), HOST_REF(mask)); }), 8);
    EXPECT_EQ(image.handle, old);
    EXPECT_TRUE(same(image.pixels(), source));
  }
}

TEST(RegionsMaskFromImage, ImageWithoutBufferAgainstARealMaskIsAnErrorThatChangesNothing) {
  Image image(7, 6, 0);
  Image mask = Image::of(cv::Mat::ones(6, 7, CV_8UC1));
  EXPECT_EQ(quietly([&] { return ROIFromMask(HOST_REF(image), HOST_REF(mask)); }), 1);
  EXPECT_EQ(image.handle, 0);
  EXPECT_EQ(image.width, 7);
  EXPECT_EQ(image.height, 6);
}

TEST(RegionsMaskFromImage, LogsViewsThenMaskAndBackgroundConversionsThenTheWriteBack) {
  Image image = Image::of(randomImage(2, 2, CV_64FC1));
  Image mask = Image::of(cv::Mat::ones(2, 2, CV_8UC3));
  // The write-back replaces image.handle, and the expected lines name both the freed and the new
  // buffer.
  const int64_t old = image.handle;
  std::vector<std::string> lines;
  ASSERT_EQ(logged(lines, [&] { return ROIFromMask(HOST_REF(image), HOST_REF(mask)); }), 0);
  // The mask goes from colour to 8-bit, and the background from 8-bit to the image's type 6. The
  // allocation is 2 x 2 pixels of 64 bits, hence 256.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "pointer to read from " + host::handleText(old),
                       "pointer to read from " + host::handleText(mask.handle),
                       "Starting conversion from type 16 to type 0",
                       "Starting conversion from type 0 to type 6",
                       "memory freed which was allocated at pointer " + host::handleText(old),
                       "allocated memory for 256 bits for a type 6 image at pointer " +
                           host::handleText(image.handle),
                       "pointer to read from " + host::handleText(image.handle)}));
}

}  // namespace
