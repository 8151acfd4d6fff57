// Histogram equalisation, CLAHE and stretching to a range called as a host calls them, against
// cv::equalizeHist, cv::createCLAHE and cv::normalize on the same data.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tuple>

#include "images.h"
#include "replaced.h"

namespace {

cv::Mat fruitsGrey() { return images::fruits(cv::IMREAD_GRAYSCALE); }

// 16-bit pixels spread over most of the range: the photograph times 200.
cv::Mat fruitsWide() {
  cv::Mat wide;
  fruitsGrey().convertTo(wide, CV_16U, 200);
  return wide;
}

TEST(EqualizeHistogram, GivesOpenCVsPixelsInANewBuffer) {
  const cv::Mat grey = fruitsGrey();
  cv::Mat want;
  cv::equalizeHist(grey, want);
  replaced::expectResult(grey, want,
                         [](host::Image& image) { return equalizeHistogram(HOST_REF(image)); });
}

struct Clahe {
  double clipLimit;
  int32_t tilesX, tilesY;
};

void PrintTo(const Clahe& c, std::ostream* os) {
  *os << "clip " << c.clipLimit << " tiles " << c.tilesX << "x" << c.tilesY;
}

class ClaheEqualization : public ::testing::TestWithParam<std::tuple<int, Clahe>> {};

TEST_P(ClaheEqualization, GivesOpenCVsPixelsInANewBuffer) {
  const auto& [type, c] = GetParam();
  const cv::Mat pixels = type == CV_16U ? fruitsWide() : fruitsGrey();
  cv::Mat want;
  cv::createCLAHE(c.clipLimit, cv::Size(c.tilesX, c.tilesY))->apply(pixels, want);
  replaced::expectResult(pixels, want, [&](host::Image& image) {
    return clahe(HOST_REF(image), c.clipLimit, c.tilesX, c.tilesY);
  });
}

// Tiles that do not divide the image, a single tile, and 64 tiles across an image of 512.
INSTANTIATE_TEST_SUITE_P(TypesAndSettings, ClaheEqualization,
                         ::testing::Combine(::testing::Values(0, 2),
                                            ::testing::Values(Clahe{2, 8, 8}, Clahe{40, 7, 5},
                                                              Clahe{0.5, 1, 1}, Clahe{4, 64, 3},
                                                              Clahe{256, 8, 8})));

TEST(ClaheLimit, AHugeLimitClipsNothingLikeTheLimitOfTheBinCount) {
  // OpenCV itself would overflow an int with such a limit; without clipping, the result is that
  // of a limit of the bin count.
  for (const cv::Mat& pixels : {fruitsGrey(), fruitsWide()}) {
    const double bins = pixels.depth() == CV_16U ? 65536 : 256;
    cv::Mat want;
    cv::createCLAHE(bins, cv::Size(8, 8))->apply(pixels, want);
    replaced::expectResult(pixels, want,
                           [](host::Image& image) { return clahe(HOST_REF(image), 1e300, 8, 8); });
  }
}

class Normalize : public ::testing::TestWithParam<std::tuple<int, std::pair<double, double>>> {};

TEST_P(Normalize, StretchesTheValuesAsOpenCVDoesKeepingTheType) {
  const auto& [type, range] = GetParam();
  const cv::Mat pixels = images::random(21, 19, type, 20, 200);
  cv::Mat want;
  cv::normalize(pixels, want, range.first, range.second, cv::NORM_MINMAX);
  replaced::expectResult(pixels, want, [&, r = range](host::Image& image) {
    return normalize(HOST_REF(image), r.first, r.second);
  });
}

INSTANTIATE_TEST_SUITE_P(
    TypesAndRanges, Normalize,
    ::testing::Combine(::testing::Values(0, 2, 5, 6, 16),
                       ::testing::Values(std::make_pair(0.0, 255.0), std::make_pair(10.0, 100.5),
                                         std::make_pair(-1.0, 1.0), std::make_pair(7.0, 7.0),
                                         std::make_pair(-1e9, 1e9))));

TEST(NormalizeOneValue, AnImageOfOneValueBecomesLow) {
  const cv::Mat flat(4, 6, CV_32FC1, cv::Scalar(3.5));
  replaced::expectResult(flat, cv::Mat(4, 6, CV_32FC1, cv::Scalar(-2)),
                         [](host::Image& image) { return normalize(HOST_REF(image), -2, 9); });
}

}  // namespace
