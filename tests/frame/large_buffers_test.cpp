// Write-backs of images of a few hundred kilobytes and more, whose buffers the library hands
// from one write-back to the next: every call still gives the host a new buffer, never the one it
// just passed in, with the right pixels, from one thread or several at once.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <thread>
#include <vector>

#include "host.h"

namespace {

cv::Mat randomPicture(int rows, int cols, int type, uint64_t seed) {
  cv::Mat pixels(rows, cols, type);
  cv::RNG(seed).fill(pixels, cv::RNG::UNIFORM, 0, 256);
  return pixels;
}

// The pixels through getValues, without the capture of host::Image::pixels: the output of threads
// is captured once around them all.
cv::Mat pixelsOf(const host::Image& image) {
  cv::Mat out(image.height, image.width, image.type);
  ImageHandle handle = image.handle;
  int32_t width = image.width, height = image.height;
  PixelType type = image.type;
  if (getValues(&handle, &width, &height, &type, out.data) != 0) return cv::Mat();
  return out;
}

// Inverts the image count times; false as soon as a call fails, keeps the handle it was given or
// gives pixels that are not the alternation of the picture and its inverse.
bool invertsInNewBuffers(host::Image& image, const cv::Mat& picture, int count) {
  for (int i = 0; i < count; ++i) {
    const ImageHandle before = image.handle;
    if (invert(HOST_REF(image)) != 0 || image.handle == before || image.handle == 0) return false;
    const cv::Mat expected = i % 2 ? picture : cv::Scalar::all(255) - picture;
    const cv::Mat pixels = pixelsOf(image);
    if (pixels.empty() || cv::norm(pixels, expected, cv::NORM_INF) != 0) return false;
  }
  return true;
}

TEST(FrameLargeBuffers, EveryWriteBackGivesANewBufferWithTheResult) {
  const cv::Mat small = randomPicture(480, 640, CV_8UC1, 1);    // 300 KiB
  const cv::Mat large = randomPicture(1080, 1920, CV_8UC3, 2);  // 6 MiB
  host::Image a = host::Image::of(small), b = host::Image::of(large);
  host::Capture quiet;
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(invertsInNewBuffers(a, small, 2)) << "round " << round;
    EXPECT_TRUE(invertsInNewBuffers(b, large, 2)) << "round " << round;
  }
  // A buffer freed by the host and one allocated after it are both the library's as before.
  ASSERT_EQ(freeMemory(&a.handle), 0);
  host::Image c(640, 480, CV_8UC1);
  ASSERT_EQ(allocateMemory(HOST_REF(c)), 0);
  ASSERT_EQ(setValues(HOST_REF(c), small.data), 0);
  EXPECT_TRUE(invertsInNewBuffers(c, small, 2));
}

TEST(FrameLargeBuffers, ConcurrentWriteBacksOfOneSizeEachKeepTheirOwnPixels) {
  constexpr int kThreads = 6;
  std::vector<cv::Mat> pictures;
  for (int t = 0; t < kThreads; ++t) pictures.push_back(randomPicture(480, 640, CV_8UC1, 10 + t));
  std::vector<host::Image> images;
  for (const cv::Mat& picture : pictures) images.push_back(host::Image::of(picture));
  std::vector<int> good(kThreads, 0);
  host::Capture quiet;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { good[t] = invertsInNewBuffers(images[t], pictures[t], 20); });
  for (std::thread& thread : threads) thread.join();
  quiet.text();
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(good[t]) << "thread " << t;
}

}  // namespace
