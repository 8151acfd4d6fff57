// The noise exports against OpenCV's steps on the same thread's generator from the same state:
// pixel for pixel the draws of one call over the whole image, stored as the exports define.
#include <gtest/gtest.h>

#include <cstring>
#include <opencv2/core.hpp>

#include "host.h"

namespace {

constexpr uint64_t kState = 0x2545F4914F6CDD1DULL;

bool sameBits(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() &&
         std::memcmp(a.data, b.data, a.total() * a.elemSize()) == 0;
}

struct NoiseCase {
  int type;
  int rows, cols;
  double first, second;  // mean and deviation, or the two salt-and-pepper values
};

std::ostream& operator<<(std::ostream& out, const NoiseCase& c) {
  return out << "type " << c.type << " " << c.cols << "x" << c.rows;
}

class FiltersNoiseSequence : public ::testing::TestWithParam<NoiseCase> {};

// One draw in 64-bit floating point over the whole image, clamped to an integer type's range
// and stored.
TEST_P(FiltersNoiseSequence, GaussianNoiseIsOneDrawOverTheWholeImage) {
  const NoiseCase c = GetParam();
  host::Image image = host::Image::of(cv::Mat::zeros(c.rows, c.cols, c.type));
  cv::theRNG().state = kState;
  host::Capture quiet;
  ASSERT_EQ(gaussianNoise(HOST_REF(image), c.first, c.second), 0);
  quiet.text();
  const uint64_t after = cv::theRNG().state;

  cv::theRNG().state = kState;
  cv::Mat draws(c.rows, c.cols, CV_MAKETYPE(CV_64F, CV_MAT_CN(c.type))), expected;
  cv::randn(draws, c.first, c.second);
  if (CV_MAT_DEPTH(c.type) == CV_8U) draws = cv::min(cv::max(draws, 0), 255);
  if (CV_MAT_DEPTH(c.type) == CV_16U) draws = cv::min(cv::max(draws, 0), 65535);
  draws.convertTo(expected, CV_MAT_DEPTH(c.type));
  EXPECT_TRUE(sameBits(image.pixels(), expected));
  EXPECT_EQ(after, cv::theRNG().state);  // the sequence goes on where one draw leaves it
}

// Uniform draws from 0 to 255; the second value where a draw is above 127, then the first where
// it is below 128.
class FiltersSaltPepperSequence : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(FiltersSaltPepperSequence, SetsBothMasksOfOneDraw) {
  const NoiseCase c = GetParam();
  host::Image image = host::Image::of(cv::Mat::zeros(c.rows, c.cols, c.type));
  cv::theRNG().state = kState;
  host::Capture quiet;
  ASSERT_EQ(saltPepperNoise(HOST_REF(image), c.first, c.second), 0);
  quiet.text();

  cv::theRNG().state = kState;
  cv::Mat expected(c.rows, c.cols, c.type);
  cv::randu(expected, 0, 255);
  const cv::Mat low = expected<128, high = expected> 127;
  expected.setTo(c.second, high);
  expected.setTo(c.first, low);
  EXPECT_TRUE(sameBits(image.pixels(), expected));
}

// Salt and pepper takes one-channel images only.
INSTANTIATE_TEST_SUITE_P(Types, FiltersSaltPepperSequence,
                         ::testing::Values(NoiseCase{CV_8UC1, 480, 640, 128, 60},
                                           NoiseCase{CV_16UC1, 37, 53, 3e4, 2e4},
                                           NoiseCase{CV_32FC1, 480, 640, -1, 1},
                                           NoiseCase{CV_64FC1, 37, 53, 0.5, 2}));

INSTANTIATE_TEST_SUITE_P(Types, FiltersNoiseSequence,
                         ::testing::Values(NoiseCase{CV_8UC1, 480, 640, 128, 60},
                                           NoiseCase{CV_16UC1, 37, 53, 3e4, 2e4},
                                           NoiseCase{CV_32FC1, 480, 640, -1, 1},
                                           NoiseCase{CV_64FC1, 37, 53, 0.5, 2},
                                           NoiseCase{CV_8UC3, 120, 3001, 100, 90}));

}  // namespace
