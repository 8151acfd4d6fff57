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

// Sixteen threads at once, in two waves so that threads end while others still call: each
// inverts images of several sizes (a page up to a 1920 x 1080 colour image) in new buffers, then
// hands one of them to a thread of the next wave, which frees it.
TEST(FrameLargeBuffers, SixteenThreadsOfMixedSizesAndBuffersFreedByOtherThreads) {
  constexpr int kThreads = 16;
  const cv::Size sizes[] = {{64, 64}, {320, 240}, {640, 480}, {1920, 1080}};
  std::vector<std::vector<cv::Mat>> pictures(kThreads);
  std::vector<std::vector<host::Image>> images(kThreads);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < 4; ++i) {
      const int type = i == 3 && t % 2 ? CV_8UC3 : CV_8UC1;
      pictures[t].push_back(randomPicture(sizes[i].height, sizes[i].width, type, 100 + 4 * t + i));
      images[t].push_back(host::Image::of(pictures[t].back()));
    }
  std::vector<int> good(kThreads, 0);
  host::Capture quiet;
  auto work = [&](int t) {
    // A thread of the second wave first frees the largest image of the first wave's thread t - 8.
    bool ok = t < kThreads / 2 || freeMemory(&images[t - kThreads / 2][3].handle) == 0;
    for (int i = 0; i < 4; ++i) ok = ok && invertsInNewBuffers(images[t][i], pictures[t][i], 8);
    good[t] = ok;
  };
  std::vector<std::thread> first, second;
  for (int t = 0; t < kThreads / 2; ++t) first.emplace_back(work, t);
  for (std::thread& thread : first) thread.join();
  for (int t = kThreads / 2; t < kThreads; ++t) second.emplace_back(work, t);
  for (std::thread& thread : second) thread.join();
  quiet.text();
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(good[t]) << "thread " << t;
  for (int t = 0; t < kThreads / 2; ++t) EXPECT_EQ(images[t][3].handle, 0);
}

}  // namespace
