// undistort with a model used before (its maps kept between calls): bit for bit OpenCV's
// undistort for every pixel type and size, on first and later calls and under concurrent calls.
#include <gtest/gtest.h>

#include <cstring>
#include <opencv2/calib3d.hpp>
#include <thread>
#include <vector>

#include "host.h"

namespace {

// A wide-angle model whose centre and focal length scale with the image.
struct Model {
  double camera[9];
  double distortion[5];
  Model(cv::Size size, double k1)
      : camera{0.84 * size.width,
               0,
               0.53 * size.width,
               0,
               0.81 * size.width,
               0.49 * size.height,
               0,
               0,
               1},
        distortion{k1, -0.047, 0.0018, -0.00031, 0.25} {}
  cv::Mat cameraMatrix() const { return cv::Mat(3, 3, CV_64F, const_cast<double*>(camera)); }
  cv::Mat coefficients() const { return cv::Mat(5, 1, CV_64F, const_cast<double*>(distortion)); }
};

cv::Mat opencvUndistort(const cv::Mat& input, const Model& model) {
  cv::Mat expected;
  cv::undistort(input, expected, model.cameraMatrix(), model.coefficients(), model.cameraMatrix());
  return expected;
}

cv::Mat randomImage(cv::Size size, int type, uint64_t seed) {
  cv::Mat pixels(size, type);
  cv::RNG rng(seed);
  rng.fill(pixels, cv::RNG::UNIFORM, 0, type == CV_16UC1 ? 65536 : 256);
  return pixels;
}

// Bit for bit: the same bytes, so that even a 0 of another sign or a NaN would show.
bool sameBits(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && a.isContinuous() && b.isContinuous() &&
         std::memcmp(a.data, b.data, a.total() * a.elemSize()) == 0;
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

struct CacheCase {
  int type;
  cv::Size size;
};

std::ostream& operator<<(std::ostream& out, const CacheCase& c) {
  return out << "type " << c.type << " " << c.size.width << "x" << c.size.height;
}

class UndistortCache : public ::testing::TestWithParam<CacheCase> {};

TEST_P(UndistortCache, FirstAndLaterCallsGiveOpenCvsUndistortBitForBit) {
  const CacheCase c = GetParam();
  const Model model(c.size, -0.265);
  const cv::Mat input = randomImage(c.size, c.type, 7);
  const cv::Mat expected = opencvUndistort(input, model);
  for (int call = 0; call < 3; ++call) {
    host::Image image = host::Image::of(input);
    host::Capture quiet;
    ASSERT_EQ(undistort(HOST_REF(image), model.camera, model.distortion), 0);
    quiet.text();
    EXPECT_TRUE(sameBits(image.pixels(), expected)) << "call " << call;
  }
}

// Sizes whose bands of about 4096 pixels end short of the last line, a single band, and the
// camera sizes of hosts.
INSTANTIATE_TEST_SUITE_P(
    TypesAndSizes, UndistortCache,
    ::testing::Values(CacheCase{CV_8UC1, {640, 480}}, CacheCase{CV_16UC1, {640, 480}},
                      CacheCase{CV_32FC1, {640, 480}}, CacheCase{CV_64FC1, {640, 480}},
                      CacheCase{CV_8UC3, {640, 480}}, CacheCase{CV_8UC1, {1000, 333}},
                      CacheCase{CV_32FC1, {1000, 333}}, CacheCase{CV_8UC3, {53, 37}},
                      CacheCase{CV_64FC1, {53, 37}}, CacheCase{CV_16UC1, {1920, 1080}},
                      CacheCase{CV_8UC1, {4097, 3}}));

// Models and sizes used lately are kept and the oldest dropped; whichever calls run at once,
// each gets the undistortion of its own model and size.
TEST(UndistortCacheThreads, ConcurrentCallsWithManyModelsAndSizesEachGetTheirOwnResult) {
  struct Job {
    Model model;
    cv::Mat input, expected;
  };
  std::vector<Job> jobs;
  for (int i = 0; i < 7; ++i) {
    const cv::Size size(320 + 40 * (i % 3), 240 + 24 * (i % 2));
    const Model model(size, -0.2 - 0.01 * i);
    const cv::Mat input = randomImage(size, i % 2 ? CV_8UC3 : CV_32FC1, i);
    jobs.push_back({model, input, opencvUndistort(input, model)});
  }
  constexpr int kThreads = 8, kRounds = 12;
  // Each thread undistorts its own images, made before the threads start.
  std::vector<std::vector<host::Image>> images(kThreads);
  for (int t = 0; t < kThreads; ++t)
    for (int round = 0; round < kRounds; ++round)
      images[t].push_back(host::Image::of(jobs[(t + round * 3) % jobs.size()].input));
  std::vector<int> mismatches(kThreads, 0), failures(kThreads, 0);
  host::Capture quiet;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const Job& job = jobs[(t + round * 3) % jobs.size()];
        host::Image& image = images[t][round];
        if (undistort(HOST_REF(image), job.model.camera, job.model.distortion) != 0) {
          ++failures[t];
          continue;
        }
        if (!sameBits(pixelsOf(image), job.expected)) ++mismatches[t];
      }
    });
  for (std::thread& thread : threads) thread.join();
  quiet.text();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], 0) << "thread " << t;
    EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  }
}

}  // namespace
