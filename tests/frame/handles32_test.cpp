// Handles in a 32-bit process: the sign-extended 32-bit address. Buffers above 2 GiB have a high
// half of all ones, are logged as 20-digit unsigned numbers, and only the low half is the address.
// In a 64-bit process a handle is the full address, so these tests skip there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host.h"

namespace {

using host::Capture;
using host::Image;

uint32_t lowHalf(int64_t handle) { return static_cast<uint32_t>(static_cast<uint64_t>(handle)); }
uint32_t highHalf(int64_t handle) {
  return static_cast<uint32_t>(static_cast<uint64_t>(handle) >> 32);
}
bool topBitSet(int64_t handle) { return (lowHalf(handle) & 0x80000000u) != 0; }
int64_t withHighHalf(int64_t handle, uint32_t high) {
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | lowHalf(handle));
}

// 64 MiB of type 0: glibc serves a buffer this large from mmap, which a 32-bit process places
// above 2 GiB.
constexpr int32_t kSide = 8192;
constexpr int kMaxAttempts = 24;

// Allocates into image until its buffer's address has the top bit set and returns the line that
// allocation logged; the misses are freed. Leaves the handle 0 when no allocation got there.
std::string allocateAboveTwoGiB(Image& image) {
  std::vector<ImageHandle> misses;
  std::string line;
  image.width = kSide;
  image.height = kSide;
  image.type = 0;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    Capture out;
    if (allocateMemory(HOST_REF(image)) != 0) break;
    const std::vector<std::string> lines = out.lines();
    if (topBitSet(image.handle)) {
      line = lines.empty() ? "" : lines[0];
      break;
    }
    misses.push_back(image.handle);
    image.handle = 0;
  }
  Capture quiet;
  for (ImageHandle& miss : misses) freeMemory(&miss);
  return line;
}

cv::Mat randomPixels() {
  cv::Mat pixels(kSide, kSide, CV_8UC1);
  cv::randu(pixels, 0, 256);
  return pixels;
}

bool samePixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

class Handles32 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (sizeof(void*) != 4)
      GTEST_SKIP() << "only a 32-bit process has sign-extended 32-bit handles";
    allocationLine_ = allocateAboveTwoGiB(image_);
    ASSERT_TRUE(topBitSet(image_.handle))
        << "no buffer above 2 GiB after " << kMaxAttempts << " allocations of 64 MiB";
  }
  Image image_;
  std::string allocationLine_;  // what allocateMemory logged for image_
};

TEST_F(Handles32, AddressAboveTwoGiBHasAHighHalfOfAllOnes) {
  EXPECT_EQ(highHalf(image_.handle), 0xFFFFFFFFu);
  EXPECT_LT(image_.handle, 0);
}

TEST_F(Handles32, LogLinesPrintTheHandleAsAnUnsignedTwentyDigitNumber) {
  const int64_t handle = image_.handle;
  const std::string text = std::to_string(static_cast<uint64_t>(handle));
  ASSERT_EQ(text.size(), 20u);
  EXPECT_EQ(allocationLine_, "allocated memory for " + std::to_string(int64_t{kSide} * kSide * 8) +
                                 " bits for a type 0 image at pointer " + text);

  Capture out;
  ImageHandle h = handle;
  int32_t w = kSide, ht = kSide;
  PixelType t = 0;
  cv::Mat array(kSide, kSide, CV_8UC1);
  EXPECT_EQ(getValues(&h, &w, &ht, &t, array.data), 0);
  EXPECT_EQ(freeMemory(&image_.handle), 0);
  EXPECT_EQ(out.lines(),
            (std::vector<std::string>{"pointer to read from " + text,
                                      "memory freed which was allocated at pointer " + text}));
}

TEST_F(Handles32, PixelsRoundTripThroughEveryWriteBackAboveTwoGiB) {
  Image& image = image_;
  const cv::Mat source = randomPixels();
  {
    Capture quiet;
    ASSERT_EQ(setValues(HOST_REF(image), source.data), 0);
  }
  ASSERT_TRUE(topBitSet(image.handle)) << "setValues' new buffer lies below 2 GiB";
  EXPECT_EQ(highHalf(image.handle), 0xFFFFFFFFu);
  EXPECT_TRUE(samePixels(image.pixels(), source));

  cv::Mat wide;
  source.convertTo(wide, CV_16U, 256);
  {
    Capture quiet;
    ASSERT_EQ(typeCast(HOST_REF(image), 2), 0);
  }
  ASSERT_TRUE(topBitSet(image.handle)) << "typeCast's new buffer lies below 2 GiB";
  EXPECT_EQ(highHalf(image.handle), 0xFFFFFFFFu);
  EXPECT_TRUE(samePixels(image.pixels(), wide));

  {
    Capture quiet;
    ASSERT_EQ(typeCast(HOST_REF(image), 0), 0);
  }
  ASSERT_TRUE(topBitSet(image.handle)) << "typeCast's new buffer lies below 2 GiB";
  EXPECT_TRUE(samePixels(image.pixels(), source));
}

// Hosts that keep the address zero-extended, or let the high half drift, still reach the buffer:
// viewing and freeing use the low half only.
class AlteredHighHalf : public Handles32, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(AlteredHighHalf, ViewsAndFreesTheBufferAtTheLowHalf) {
  Image& image = image_;
  const cv::Mat source = randomPixels();
  {
    Capture quiet;
    ASSERT_EQ(setValues(HOST_REF(image), source.data), 0);
  }
  const int64_t altered = withHighHalf(image.handle, GetParam());
  ASSERT_NE(altered, image.handle);

  ImageHandle h = altered;
  int32_t w = kSide, ht = kSide;
  PixelType t = 0;
  cv::Mat array(kSide, kSide, CV_8UC1);
  {
    Capture out;
    EXPECT_EQ(getValues(&h, &w, &ht, &t, array.data), 0);
    EXPECT_EQ(out.lines(),
              std::vector<std::string>{"pointer to read from " + host::handleText(altered)});
  }
  EXPECT_TRUE(samePixels(array, source));

  // A write-back frees the old buffer through the altered handle.
  image.handle = altered;
  {
    Capture out;
    ASSERT_EQ(typeCast(HOST_REF(image), 2), 0);
    const std::vector<std::string> lines = out.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "memory freed which was allocated at pointer " + host::handleText(altered));
  }
  cv::Mat wide;
  source.convertTo(wide, CV_16U, 256);
  EXPECT_TRUE(samePixels(image.pixels(), wide));

  image.handle = withHighHalf(image.handle, GetParam());
  EXPECT_EQ(freeMemory(&image.handle), 0);
  EXPECT_EQ(image.handle, 0);
}

INSTANTIATE_TEST_SUITE_P(HighHalves, AlteredHighHalf,
                         ::testing::Values(0x00000000u, 0x00000001u, 0x7FFFFFFFu, 0xA5A5A5A5u));

TEST(Handles32NoBuffer, OnlyBothHalvesZeroMeanNoBuffer) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "only a 32-bit process has a low and a high half";
  // Low half 0, high half not: not "no buffer" but a handle naming no live buffer, refused.
  for (const uint32_t high : {0x00000001u, 0xFFFFFFFFu}) {
    ImageHandle handle = withHighHalf(0, high);
    const ImageHandle before = handle;
    int32_t w = 2, h = 2;
    PixelType t = 0;
    uint8_t values[4] = {};
    Capture err(2);
    EXPECT_EQ(getValues(&handle, &w, &h, &t, values), OCUVEX_BAD_HANDLE);
    EXPECT_EQ(typeCast(&handle, &w, &h, &t, 5), OCUVEX_BAD_HANDLE);
    EXPECT_EQ(freeMemory(&handle), OCUVEX_BAD_HANDLE);
    EXPECT_EQ(handle, before);
    EXPECT_EQ(err.lines().size(), 3u);
  }
  ImageHandle zero = 0;
  int32_t w = 2, h = 2;
  PixelType t = 0;
  uint8_t values[4] = {};
  Capture out;
  EXPECT_EQ(getValues(&zero, &w, &h, &t, values), OCUVEX_NO_DATA);
  EXPECT_EQ(freeMemory(&zero), OCUVEX_OK);
  EXPECT_EQ(out.lines(), std::vector<std::string>{"pointer to read from 0"});
}

}  // namespace
