// The histogram called as a host calls it, against cv::calcHist on the same data and mask.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <tuple>
#include <vector>

#include "images.h"
#include "replaced.h"

namespace {

using host::Capture;
using host::Image;

// The reference counts the tests compare against. An empty mask selects every pixel, and values
// outside [low, high) fall in no bin. calcHist returns 32-bit float counts, widened here to the
// doubles that histogram writes.
std::vector<double> opencvCounts(const cv::Mat& pixels, const cv::Mat& mask, int bins, double low,
                                 double high) {
  cv::Mat counted = pixels;
  // calcHist takes no 64-bit float input, so such pixels are narrowed first. The conversion
  // allocates a new matrix, which leaves the caller's pixels alone.
  if (pixels.depth() == CV_64F) pixels.convertTo(counted, CV_32F);
  const int channel = 0;
  const float range[] = {static_cast<float>(low), static_cast<float>(high)};
  const float* ranges[] = {range};
  cv::Mat hist;
  cv::calcHist(&counted, 1, &channel, mask, hist, 1, &bins, ranges, true, false);
  return std::vector<double>(hist.begin<float>(), hist.end<float>());
}

struct Bins {
  int32_t bins;
  double low, high;
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing parameter, in
// place of raw bytes.
void PrintTo(const Bins& b, std::ostream* os) {
  *os << b.bins << " bins over [" << b.low << ", " << b.high << ")";
}

class Histogram : public ::testing::TestWithParam<std::tuple<int, Bins>> {};

// The values run from -10 to 270, so floating-point images also hold pixels outside ranges such as
// [0, 256), while integer types saturate at their limits. The mask holds 0 and 1, so a 1 must
// select as well as 255 would.
TEST_P(Histogram, CountsAsOpenCVDoesAndChangesNoImage) {
  const auto& [type, b] = GetParam();
  const cv::Mat pixels = images::random(29, 31, type, -10, 270);
  const cv::Mat maskPixels = images::random(29, 31, CV_8UC1, 0, 2);
  Image image = Image::of(pixels);
  Image mask = Image::of(maskPixels);
  Image none(0, 0, 0);
  const images::Snapshot before(image), maskBefore(mask);
  for (const bool masked : {false, true}) {
    // One slot more than the bins. No count can be -1, so a bin left unwritten shows up as well as
    // a write past the end.
    std::vector<double> counts(b.bins + 1, -1.0);
    Image& m = masked ? mask : none;
    std::vector<std::string> lines;
    {
      Capture out;
      ASSERT_EQ(histogram(HOST_REF(image), HOST_REF(m), b.bins, b.low, b.high, counts.data()), 0);
      lines = out.lines();
    }
    std::vector<double> want =
        opencvCounts(pixels, masked ? maskPixels : cv::Mat(), b.bins, b.low, b.high);
    want.push_back(-1.0);  // nothing written past the bins
    EXPECT_EQ(counts, want) << (masked ? "masked" : "whole image");
    // The absent mask still logs its view line; a present one adds a conversion line although it
    // is already 8-bit.
    std::vector<std::string> expected = {images::viewLine(image.handle),
                                         images::viewLine(m.handle)};
    if (masked) expected.push_back("Starting conversion from type 0 to type 0");
    EXPECT_EQ(lines, expected);
  }
  before.expectSame(image);
  maskBefore.expectSame(mask);
}

// With {1, 3, 4} an integer image counts only its pixels equal to 3; with 65536 bins each 16-bit
// value has its own bin.
INSTANTIATE_TEST_SUITE_P(TypesAndBins, Histogram,
                         ::testing::Combine(::testing::Values(0, 2, 5, 6),
                                            ::testing::Values(Bins{256, 0, 256}, Bins{10, 0, 100},
                                                              Bins{7, -5.5, 300}, Bins{1, 3, 4},
                                                              Bins{65536, 0, 65536})));

// A pixel on an inner bin edge: cv::calcHist finds the bin as floor(v * s + o) in doubles, with
// s = bins / (high - low) and o = -s * low (as the reference states), which can put it into the
// bin below the one exact arithmetic gives.
struct Edge {
  int type;
  double value;
  Bins b;
  int32_t exactBin, countedBin;
};

void PrintTo(const Edge& e, std::ostream* os) {
  *os << "type " << e.type << ", " << e.value << " in ";
  PrintTo(e.b, os);
}

class HistogramEdge : public ::testing::TestWithParam<Edge> {};

TEST_P(HistogramEdge, IsCountedInTheBinCalcHistGivesIt) {
  const Edge& e = GetParam();
  // The bounds pass through float because calcHist receives them as floats.
  const double low = static_cast<float>(e.b.low), high = static_cast<float>(e.b.high);
  const double s = e.b.bins / (high - low), o = -s * low;
  // Checks the table row itself first, so a wrong countedBin stops the test before histogram is
  // called.
  ASSERT_EQ(static_cast<int32_t>(std::floor(e.value * s + o)), e.countedBin) << "the formula";
  const cv::Mat pixel(1, 1, e.type, cv::Scalar(e.value));
  Image image = Image::of(pixel), none(0, 0, 0);
  std::vector<double> counts(e.b.bins, -1.0);
  {
    Capture quiet;
    ASSERT_EQ(
        histogram(HOST_REF(image), HOST_REF(none), e.b.bins, e.b.low, e.b.high, counts.data()), 0);
  }
  EXPECT_EQ(counts, opencvCounts(pixel, cv::Mat(), e.b.bins, e.b.low, e.b.high));
  EXPECT_EQ(counts[e.countedBin], 1);
  EXPECT_EQ(counts[e.exactBin], 0);
}

INSTANTIATE_TEST_SUITE_P(OnInnerEdges, HistogramEdge,
                         ::testing::Values(Edge{CV_8UC1, 208, {7, 113, 246}, 5, 4},
                                           Edge{CV_8UC1, 7, {2, 1, 13}, 1, 0},
                                           Edge{CV_16UC1, 23800, {7, 1000, 40900}, 4, 3},
                                           Edge{CV_32FC1, 2.5, {2, 1, 4}, 1, 0},
                                           Edge{CV_64FC1, 5.5, {2, 1, 10}, 1, 0}));

TEST(HistogramMask, IsTakenAsStatisticsTakesIt) {
  // A 16-bit mask becomes 8-bit by /256 first, rounded: values below 128 select nothing.
  const cv::Mat pixels = images::random(8, 9, CV_8UC1);
  // 127 / 256 rounds to 0 and 512 / 256 is 2, so only the upper four rows count. Testing the
  // 16-bit values for non-zero would select all eight.
  cv::Mat wide(8, 9, CV_16UC1, cv::Scalar(127));
  wide.rowRange(0, 4).setTo(512);
  Image image = Image::of(pixels), mask = Image::of(wide);
  std::vector<double> counts(4);
  {
    Capture quiet;
    ASSERT_EQ(histogram(HOST_REF(image), HOST_REF(mask), 4, 0, 256, counts.data()), 0);
  }
  cv::Mat selection(8, 9, CV_8UC1, cv::Scalar(0));
  selection.rowRange(0, 4).setTo(2);
  EXPECT_EQ(counts, opencvCounts(pixels, selection, 4, 0, 256));
}

TEST(HistogramMask, OfAnotherSizeIsRefusedWithEightAndTheCountsKept) {
  // Both have 72 pixels, so comparing totals would not tell them apart; width and height must be
  // compared.
  Image image = Image::of(images::random(8, 9, CV_8UC1));
  Image mask = Image::of(images::random(9, 8, CV_8UC1));
  std::vector<double> counts(4, -1.0);
  int32_t sizes, bins;
  {
    Capture quiet;
    sizes = histogram(HOST_REF(image), HOST_REF(mask), 4, 0, 256, counts.data());
    // A refused parameter keeps them too.
    bins = histogram(HOST_REF(image), HOST_REF(mask), 0, 0, 256, counts.data());
  }
  EXPECT_EQ(sizes, 8);
  EXPECT_EQ(bins, 21);
  EXPECT_EQ(counts, std::vector<double>(4, -1.0));
}

}  // namespace
