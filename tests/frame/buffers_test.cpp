// Buffer lifecycle and value transfer, called as a host calls them.
#include <gtest/gtest.h>

#include <vector>

#include "host.h"

namespace {

using host::Capture;
using host::Image;

// Tests how image buffers are allocated, freed, filled and read back, checking the status, the
// caller's four image values and the exact log lines together. The log shows the order of the
// steps inside a call, such as an old buffer being freed before its successor is allocated.
// Expected lines often contain the new handle, so they are built after the call. Failing calls are
// also checked for what they leave untouched.
std::string allocationLine(int64_t bits, int type, int64_t handle) {
  return "allocated memory for " + std::to_string(bits) + " bits for a type " +
         std::to_string(type) + " image at pointer " + host::handleText(handle);
}

struct AllocationCase {
  int32_t width, height, type;
  int32_t status;
  int64_t bits;  // logged bit count when allocated
};

void PrintTo(const AllocationCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " type " << c.type;
}

class Allocation : public ::testing::TestWithParam<AllocationCase> {};

TEST_P(Allocation, StatusAndLogLineFollowTypeThenSize) {
  const AllocationCase c = GetParam();
  Image image(c.width, c.height, c.type);
  image.handle = 12345;  // overwritten only when the checks pass
  Capture out;
  const int32_t status = allocateMemory(HOST_REF(image));
  const auto lines = out.lines();
  ASSERT_EQ(status, c.status);
  if (status == 0) {
    EXPECT_NE(image.handle, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], allocationLine(c.bits, c.type, image.handle));
  } else {
    EXPECT_EQ(image.handle, 12345);
    EXPECT_TRUE(lines.empty());
    // 12345 is not the address of a buffer, so it is cleared before anything later can take it for
    // one.
    image.handle = 0;
  }
}

// The bit count is width x height x bits per pixel: 4 x 3 x 16 = 192 for type 2, and 4 x 3 x 24 =
// 288 for the three channels of type 16. The 0 x 0 image of type 1 breaks both rules and expects
// 5, which shows that the type is checked before the size.
INSTANTIATE_TEST_SUITE_P(
    Types, Allocation,
    ::testing::Values(AllocationCase{4, 3, 0, 0, 96}, AllocationCase{4, 3, 2, 0, 192},
                      AllocationCase{4, 3, 5, 0, 384}, AllocationCase{4, 3, 6, 0, 768},
                      AllocationCase{4, 3, 16, 0, 288}, AllocationCase{0, 0, 1, 5, 0},
                      AllocationCase{4, 3, 3, 5, 0}, AllocationCase{0, 3, 0, 4, 0},
                      AllocationCase{4, -1, 6, 4, 0}));

TEST(Allocation, ByteCountBeyondSignedThirtyTwoBitsFailsWithHandleZero) {
  // 50000 x 50000 x 8 bytes: the product must not wrap before the limit is tested.
  Image image(50000, 50000, 6);
  image.handle = 777;
  Capture out;
  EXPECT_EQ(allocateMemory(HOST_REF(image)), 4);
  // The product is 20,000,000,000 bytes. The status is the same 4 as for a bad size, but here the
  // handle is overwritten with 0 instead of keeping its old value.
  EXPECT_EQ(image.handle, 0);
  EXPECT_TRUE(out.lines().empty());
}

TEST(FreeMemory, NullOrZeroHandleIsHarmlessAndSilent) {
  ImageHandle zero = 0;
  Capture out;
  EXPECT_EQ(freeMemory(nullptr), 0);
  EXPECT_EQ(freeMemory(&zero), 0);
  EXPECT_EQ(out.text(), "");
}

TEST(FreeMemory, LogsTheOldHandleAndZeroesIt) {
  Image image(8, 8, 0);
  {
    // The inner scope ends this capture before the next one starts, so the allocation line stays
    // out of the lines compared below.
    Capture quiet;
    ASSERT_EQ(allocateMemory(HOST_REF(image)), 0);
  }
  const int64_t old = image.handle;
  Capture out;
  EXPECT_EQ(freeMemory(&image.handle), 0);
  EXPECT_EQ(freeMemory(&image.handle), 0);  // twice: the first call left 0
  EXPECT_EQ(image.handle, 0);
  // One line for two calls: the second finds handle 0 and logs nothing.
  EXPECT_EQ(out.lines(), std::vector<std::string>{"memory freed which was allocated at pointer " +
                                                  host::handleText(old)});
}

TEST(SetValues, CreatesAnImageFromHandleZeroWithTheFrameLines) {
  const std::vector<uint16_t> values{1, 2, 3, 65535, 5, 6};
  Image image(3, 2, 2);
  Capture out;
  ASSERT_EQ(setValues(HOST_REF(image), values.data()), 0);
  const auto lines = out.lines();
  ASSERT_NE(image.handle, 0);
  // The first view line shows 0 because there is no buffer yet. The allocation follows, with 3 x 2
  // x 16 = 96 bits, and then a view of the new buffer.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"pointer to read from 0", allocationLine(96, 2, image.handle),
                                      "pointer to read from " + host::handleText(image.handle)}));
  EXPECT_EQ((image.width), 3);
  EXPECT_EQ((image.height), 2);
  const cv::Mat back = image.pixels();
  // The matrix wraps the vector's memory without copying. The cast drops const because the
  // constructor takes a plain void pointer; the data is only read.
  EXPECT_EQ(cv::countNonZero(back != cv::Mat(2, 3, CV_16UC1, (void*)values.data())), 0);
}

TEST(SetValues, ReallocatesAnExistingImageAndLogsFreeBeforeAllocate) {
  Image image = Image::of(cv::Mat(2, 2, CV_8UC1, cv::Scalar(7)));
  const int64_t old = image.handle;
  const std::vector<uint8_t> values{1, 2, 3, 4};
  Capture out;
  ASSERT_EQ(setValues(HOST_REF(image), values.data()), 0);
  const auto lines = out.lines();
  EXPECT_NE(image.handle, old);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "pointer to read from " + host::handleText(old),
                       "memory freed which was allocated at pointer " + host::handleText(old),
                       allocationLine(32, 0, image.handle),
                       "pointer to read from " + host::handleText(image.handle)}));
  EXPECT_EQ(image.pixels().at<uint8_t>(1, 1), 4);
}

// The null array must be noticed after the view but before the old buffer is freed, otherwise the
// caller would lose the image to a failed call.
TEST(SetValues, NullArrayReturnsNoDataAfterOnlyTheViewLine) {
  Image image = Image::of(cv::Mat(2, 2, CV_8UC1, cv::Scalar(7)));
  const int64_t old = image.handle;
  Capture out;
  EXPECT_EQ(setValues(HOST_REF(image), nullptr), 2);
  EXPECT_EQ(out.lines(), std::vector<std::string>{"pointer to read from " + host::handleText(old)});
  EXPECT_EQ(image.handle, old);
  EXPECT_EQ(image.pixels().at<uint8_t>(0, 0), 7);
}

TEST(SetValues, TypeOutsideTheFiveIsRefusedWithNothingChanged) {
  // A 16-bit signed result cannot be stored in a library buffer: refused, not lost.
  Image image = Image::of(cv::Mat(2, 2, CV_8UC1, cv::Scalar(9)));
  const int64_t old = image.handle;
  // Type 3 is OpenCV's 16-bit signed. Only the description changes here; the buffer still holds
  // the four 8-bit pixels.
  image.type = 3;
  const std::vector<int16_t> values{-1, 2, -3, 4};
  Capture out;
  EXPECT_EQ(setValues(HOST_REF(image), values.data()), 5);
  EXPECT_EQ(out.lines().size(), 1u);  // the view line only
  EXPECT_EQ(image.handle, old);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  // The type has to be put back before pixels() reads the buffer, which was made as 8-bit.
  image.type = 0;
  EXPECT_EQ(image.pixels().at<uint8_t>(1, 0), 9);
}

TEST(SetValues, NullImagePointerIsRefused) {
  int32_t w = 2, h = 2, t = 0;
  const uint8_t values[4] = {};
  // Here the pointer to the handle is null, so there is nowhere to store a new handle. A valid
  // pointer to handle 0 is different: it creates an image.
  EXPECT_EQ(setValues(nullptr, &w, &h, &t, values), 2);
}

TEST(GetValues, CopiesPixelsAndRewritesTheValues) {
  cv::Mat source(3, 4, CV_64FC1);
  cv::randu(source, -1e6, 1e6);
  Image image = Image::of(source);
  std::vector<double> out(12, 0.0);
  Capture log;
  ASSERT_EQ(getValues(HOST_REF(image), out.data()), 0);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.type, 6);
  // The infinity norm is the largest absolute difference, so 0 means that all twelve doubles came
  // back exactly.
  EXPECT_EQ(cv::norm(source, cv::Mat(3, 4, CV_64FC1, out.data()), cv::NORM_INF), 0.0);
}

TEST(GetValues, HandleZeroGivesNoDataAndZeroSize) {
  Image image(5, 6, 5);
  std::vector<float> out(30, 1.5f);
  Capture log;
  EXPECT_EQ(getValues(HOST_REF(image), out.data()), 2);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"pointer to read from 0"});
  // Without a buffer, width and height are rewritten to 0 while the type is kept. The caller's
  // array must not be written, as its first value shows.
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_EQ(image.type, 5);
  EXPECT_EQ(out[0], 1.5f);
}

TEST(GetValues, NullArrayIsNoDataWithValuesUnchanged) {
  Image image = Image::of(cv::Mat(2, 3, CV_8UC3, cv::Scalar(1, 2, 3)));
  const int64_t old = image.handle;
  Capture log;
  // Unlike handle 0, a null array leaves the size as it was, because the image itself exists.
  EXPECT_EQ(getValues(HOST_REF(image), nullptr), 2);
  EXPECT_EQ(image.handle, old);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.type, 16);
}

TEST(GetValues, ThreeChannelLayoutIsBlueGreenRedLineAfterLine) {
  cv::Mat source(2, 2, CV_8UC3);
  source.at<cv::Vec3b>(0, 0) = {1, 2, 3};
  source.at<cv::Vec3b>(0, 1) = {4, 5, 6};
  source.at<cv::Vec3b>(1, 0) = {7, 8, 9};
  source.at<cv::Vec3b>(1, 1) = {10, 11, 12};
  Image image = Image::of(source);
  std::vector<uint8_t> out(12);
  Capture quiet;
  ASSERT_EQ(getValues(HOST_REF(image), out.data()), 0);
  // The rows follow each other without padding. Pixel (1, 0) starts at byte 1 x 2 x 3 = 6, where
  // the value 7 stands.
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

}  // namespace
