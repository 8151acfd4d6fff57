// Otsu, triangle and adaptive thresholds called as a host calls them, against cv::threshold and
// cv::adaptiveThreshold on a photograph.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tuple>

#include "images.h"
#include "replaced.h"

namespace {

// Runs autoThreshold and adaptiveThreshold on a greyscale photograph and holds them to OpenCV's
// own output. Each comparison computes the wanted mask with cv:: first, then gives
// replaced::expectResult the same pixels and a lambda that makes the call on a host::Image. The
// automatic tests also compare the level written through the pointer, and check that a refused
// call leaves it alone.
cv::Mat fruitsGrey() { return images::fruits(cv::IMREAD_GRAYSCALE); }

class AutoThreshold : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

TEST_P(AutoThreshold, GivesOpenCVsMaskAndLevel) {
  const auto& [method, invert] = GetParam();
  const cv::Mat grey = fruitsGrey();
  // Any method other than OTSU selects triangle here, so a third method in the suite would need
  // its own branch.
  const int flags = (invert ? cv::THRESH_BINARY_INV : cv::THRESH_BINARY) |
                    (method == OCUVEX_THRESH_OTSU ? cv::THRESH_OTSU : cv::THRESH_TRIANGLE);
  cv::Mat want;
  const double wantLevel = cv::threshold(grey, want, 0, 255, flags);
  // No 8-bit level is negative, so -1 shows up a call that succeeds without writing the level.
  double level = -1;
  // Structured bindings cannot be captured by a lambda before C++20, hence the copies m and i.
  replaced::expectResult(grey, want, [&, m = method, i = invert](host::Image& image) {
    return autoThreshold(HOST_REF(image), m, i, &level);
  });
  EXPECT_EQ(level, wantLevel);
  // Rules out a match on the trivial level 0.
  EXPECT_GT(level, 0);
}

// Any non-zero invert inverts.
INSTANTIATE_TEST_SUITE_P(MethodsAndInversion, AutoThreshold,
                         ::testing::Combine(::testing::Values(OCUVEX_THRESH_OTSU,
                                                              OCUVEX_THRESH_TRIANGLE),
                                            ::testing::Values(0, 1, -7)));

TEST(AutoThresholdLevel, IsNotWrittenWhenTheCallIsRefused) {
  host::Image image = host::Image::of(fruitsGrey());
  double level = -1;
  host::Capture quiet;
  // Method 3 is neither Otsu nor triangle and gives status 21; level must still hold its starting
  // value.
  EXPECT_EQ(autoThreshold(HOST_REF(image), 3, 0, &level), 21);
  EXPECT_EQ(level, -1);
}

// The same method number goes to OpenCV and to the call under test, so the OCUVEX_ADAPTIVE codes
// must equal OpenCV's.
struct Adaptive {
  int32_t method, blockSize;
  double offset;
  int32_t invert;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Adaptive.
void PrintTo(const Adaptive& a, std::ostream* os) {
  *os << "method " << a.method << " block " << a.blockSize << " offset " << a.offset << " invert "
      << a.invert;
}

class AdaptiveThreshold : public ::testing::TestWithParam<Adaptive> {};

TEST_P(AdaptiveThreshold, GivesOpenCVsMask) {
  const Adaptive& a = GetParam();
  const cv::Mat grey = fruitsGrey();
  cv::Mat want;
  cv::adaptiveThreshold(grey, want, 255, a.method,
                        a.invert ? cv::THRESH_BINARY_INV : cv::THRESH_BINARY, a.blockSize,
                        a.offset);
  replaced::expectResult(grey, want, [&](host::Image& image) {
    return adaptiveThreshold(HOST_REF(image), a.method, a.blockSize, a.offset, a.invert);
  });
}

// The offset is subtracted from the local mean. With 1e6 the threshold falls far below 0 and every
// pixel becomes 255; with -1e6 no pixel exceeds it, and inversion again gives 255 everywhere.
// Block sizes must be odd and above 1.
INSTANTIATE_TEST_SUITE_P(Settings, AdaptiveThreshold,
                         ::testing::Values(Adaptive{OCUVEX_ADAPTIVE_MEAN_C, 3, 0, 0},
                                           Adaptive{OCUVEX_ADAPTIVE_MEAN_C, 11, 2.5, 1},
                                           Adaptive{OCUVEX_ADAPTIVE_GAUSSIAN_C, 15, -3, 0},
                                           Adaptive{OCUVEX_ADAPTIVE_GAUSSIAN_C, 255, 7.2, 2},
                                           Adaptive{OCUVEX_ADAPTIVE_MEAN_C, 5, 1e6, 0},
                                           Adaptive{OCUVEX_ADAPTIVE_GAUSSIAN_C, 5, -1e6, 1}));

TEST(AdaptiveThresholdOffset, BeyondTheIntRangeActsAsAnyLargeOffset) {
  // OpenCV rounds the offset to an int; one beyond that range puts every pixel on one side, as
  // an offset of a million does.
  const cv::Mat grey = fruitsGrey();
  for (const double offset : {1e12, -1e300}) {
    cv::Mat want;
    // The reference gets 1e6 for 1e12 and -1e6 for -1e300. Pixel and mean differ by at most 255,
    // so a million already decides every pixel.
    cv::adaptiveThreshold(grey, want, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 5,
                          offset > 0 ? 1e6 : -1e6);
    replaced::expectResult(grey, want, [&](host::Image& image) {
      return adaptiveThreshold(HOST_REF(image), OCUVEX_ADAPTIVE_MEAN_C, 5, offset, 0);
    });
  }
}

}  // namespace
