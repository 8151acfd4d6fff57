// findEdges called as a host calls it: blurred steps of known height at known places, crossed by
// lines at any angle; the slope's scale on a ramp; polarity, order, capacity and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "host.h"
#include "results.h"

namespace {

using host::Image;
using measure_test::Results;

struct Line {
  double x0, y0, x1, y1;
};

int32_t edges(Image& image, Line line, double sigma, double minStrength, int32_t polarity,
              Results& r) {
  host::Capture quiet;
  return findEdges(HOST_REF(image), line.x0, line.y0, line.x1, line.y1, sigma, minStrength,
                   polarity, r.capacity, r[0], r[1], r[2], r[3], &r.count);
}

// A straight step from `low` to low + height through `edge`, rising along `normal`, blurred by a
// Gaussian of `blur` pixels, sampled at the pixel centres; with Gaussian noise of `noise`.
cv::Mat blurredStep(cv::Size size, cv::Point2d edge, cv::Point2d normal, double blur, double low,
                    double height, double noise, int type) {
  cv::Mat image(size, CV_64FC1);
  for (int r = 0; r < size.height; ++r)
    for (int c = 0; c < size.width; ++c) {
      const double across = ((c - edge.x) * normal.x + (r - edge.y) * normal.y) / blur;
      image.at<double>(r, c) = low + height * 0.5 * std::erfc(-across / std::sqrt(2.0));
    }
  if (noise > 0) {
    cv::Mat n(size, CV_64FC1);
    cv::randn(n, 0, noise);
    image += n;
  }
  cv::Mat out;
  image.convertTo(out, type & CV_MAT_DEPTH_MASK);
  if (type == CV_8UC3) cv::cvtColor(out, out, cv::COLOR_GRAY2BGR);
  return out;
}

struct StepCase {
  int type;
  double normalAngle;  // degrees
  double tilt;         // the line's angle to the normal, degrees
  double sigma;
  double noise;
  double tolerance;  // pixels, for every trial
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << "type " << c.type << ", normal " << c.normalAngle << " deg, tilt " << c.tilt
      << " deg, sigma " << c.sigma << ", noise " << c.noise;
}

class MeasureEdgesStep : public ::testing::TestWithParam<StepCase> {};

// The edge is where the line meets the step, within the tolerance, with the slope a Gaussian of
// the blur and sigma together gives (within 8 %).
TEST_P(MeasureEdgesStep, FoundWhereTheLineCrossesTheStep) {
  const StepCase& c = GetParam();
  cv::theRNG().state = 25;
  const double blur = 1.5, height = 120;
  const double phi = c.normalAngle * CV_PI / 180, theta = (c.normalAngle + c.tilt) * CV_PI / 180;
  const cv::Point2d normal(std::cos(phi), std::sin(phi)), u(std::cos(theta), std::sin(theta));
  for (int trial = 0; trial < 8; ++trial) {
    const cv::Point2d edge(60.3 + 0.37 * trial, 59.8 - 0.23 * trial);
    Image image =
        Image::of(blurredStep({120, 120}, edge, normal, blur, 60, height, c.noise, c.type));
    const cv::Point2d a = edge - 35.5 * u, b = edge + 36.2 * u;
    const double along = u.dot(normal);
    const double spread = std::hypot(blur / along, c.sigma);
    const double peak = height / (std::sqrt(2 * CV_PI) * spread);
    Results r(4, 4);
    ASSERT_EQ(edges(image, {a.x, a.y, b.x, b.y}, c.sigma, 0.5 * peak, OCUVEX_POLARITY_ANY, r), 0);
    ASSERT_EQ(r.count, 1) << "trial " << trial;
    const double truth = (edge - a).dot(normal) / along;
    EXPECT_NEAR(r[2][0], truth, c.tolerance) << "trial " << trial;
    EXPECT_NEAR(r[0][0], a.x + r[2][0] * u.x, 1e-9);
    EXPECT_NEAR(r[1][0], a.y + r[2][0] * u.y, 1e-9);
    EXPECT_NEAR(r[3][0] / peak, 1, 0.08) << "trial " << trial;
  }
}

INSTANTIATE_TEST_SUITE_P(TypesAnglesAndNoise, MeasureEdgesStep,
                         ::testing::Values(StepCase{CV_64FC1, 0, 0, 1, 0, 0.03},
                                           StepCase{CV_64FC1, 33, 20, 2, 0, 0.03},
                                           StepCase{CV_32FC1, 135, -25, 4, 0, 0.03},
                                           StepCase{CV_16UC1, 270, 10, 2, 0, 0.03},
                                           StepCase{CV_8UC1, 200, 0, 1, 0, 0.06},
                                           StepCase{CV_8UC1, 71, 28, 2, 2, 0.15},
                                           StepCase{CV_8UC1, 300, -15, 4, 5, 0.3},
                                           StepCase{CV_8UC3, 45, 5, 2, 0, 0.06}));

// Between flat stretches, a ramp of slope a (grey levels per pixel) gives g = a wherever the
// slope kernel lies wholly on it: the strength is in grey levels per pixel for every sigma.
TEST(MeasureEdges, RampGivesItsSlopeAsStrength) {
  cv::Mat ramp(3, 200, CV_64FC1);
  for (int c = 0; c < ramp.cols; ++c) ramp.col(c) = 10 + 0.75 * std::clamp(c - 40, 0, 120);
  Image image = Image::of(ramp);
  for (double sigma : {0.5, 1.0, 3.0}) {
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    Results r(8, 4);
    ASSERT_EQ(edges(image, {0, 1, 199, 1}, sigma, 0.1, OCUVEX_POLARITY_RISING, r), 0);
    ASSERT_GE(r.count, 1) << sigma;
    for (int i = 0; i < std::min(r.count, 8); ++i) {
      EXPECT_NEAR(r[3][i], 0.75, 1e-9) << sigma;
      EXPECT_GE(r[2][i], 40 + reach - 0.5) << sigma;
      EXPECT_LE(r[2][i], 160 - reach + 0.5) << sigma;
    }
  }
}

// A bar: a rising and a falling edge, each polarity alone and both in order along the line.
TEST(MeasureEdges, PolaritySelectsRisingFallingOrBothInOrder) {
  cv::Mat bar(5, 100, CV_8UC1, cv::Scalar(20));
  bar.colRange(30, 70) = 220;
  cv::GaussianBlur(bar, bar, {0, 0}, 1.0);
  Image image = Image::of(bar);
  Results both(4, 4), rising(4, 4), falling(4, 4);
  ASSERT_EQ(edges(image, {5, 2, 95, 2}, 1, 30, OCUVEX_POLARITY_ANY, both), 0);
  ASSERT_EQ(both.count, 2);
  EXPECT_NEAR(both[0][0], 29.5, 0.05);
  EXPECT_NEAR(both[0][1], 69.5, 0.05);
  EXPECT_GT(both[3][0], 0);
  EXPECT_LT(both[3][1], 0);
  EXPECT_NEAR(both[2][0], 24.5, 0.05) << "position counts from (x0, y0)";
  ASSERT_EQ(edges(image, {5, 2, 95, 2}, 1, 30, OCUVEX_POLARITY_RISING, rising), 0);
  ASSERT_EQ(rising.count, 1);
  EXPECT_EQ(rising[0][0], both[0][0]);
  ASSERT_EQ(edges(image, {5, 2, 95, 2}, 1, 30, OCUVEX_POLARITY_FALLING, falling), 0);
  ASSERT_EQ(falling.count, 1);
  EXPECT_EQ(falling[0][0], both[0][1]);
  // Reversed, the line meets the falling edge first, as a rise.
  Results back(4, 4);
  ASSERT_EQ(edges(image, {95, 2, 5, 2}, 1, 30, OCUVEX_POLARITY_RISING, back), 0);
  ASSERT_EQ(back.count, 1);
  EXPECT_NEAR(back[0][0], 69.5, 0.05);

  Results one(1, 4);
  ASSERT_EQ(edges(image, {5, 2, 95, 2}, 1, 30, OCUVEX_POLARITY_ANY, one), 0);
  EXPECT_EQ(one.count, 2);
  EXPECT_EQ(one[0][0], both[0][0]);
  int32_t count = -1;
  host::Capture quiet;
  EXPECT_EQ(findEdges(HOST_REF(image), 5, 2, 95, 2, 1, 30, 0, 0, nullptr, nullptr, nullptr, nullptr,
                      &count),
            0);
  EXPECT_EQ(count, 2);
}

// A colour image is measured on its grey image, as OpenCV converts it.
TEST(MeasureEdges, ColourIsMeasuredOnItsGreyImage) {
  cv::Mat colour(60, 80, CV_8UC3);
  cv::randu(colour, 0, 256);
  cv::GaussianBlur(colour, colour, {0, 0}, 3);
  cv::Mat grey;
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  Image c = Image::of(colour), g = Image::of(grey);
  Results fromColour(16, 4), fromGrey(16, 4);
  ASSERT_EQ(edges(c, {3.5, 7, 70, 50.2}, 1.5, 0.2, 0, fromColour), 0);
  ASSERT_EQ(edges(g, {3.5, 7, 70, 50.2}, 1.5, 0.2, 0, fromGrey), 0);
  EXPECT_GT(fromGrey.count, 0);
  EXPECT_EQ(fromColour.count, fromGrey.count);
  EXPECT_EQ(fromColour.values, fromGrey.values);
}

struct Refusal {
  const char* what;
  int type;
  Line line;
  double sigma, minStrength;
  int32_t polarity, capacity, status;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class MeasureEdgesRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(MeasureEdgesRefusals, ChangeNothing) {
  const Refusal& c = GetParam();
  Image image = Image::of(cv::Mat(20, 30, c.type, cv::Scalar::all(7)));
  const int64_t handle = image.handle;
  Results r(2, 4);
  {
    host::Capture quiet;
    EXPECT_EQ(findEdges(HOST_REF(image), c.line.x0, c.line.y0, c.line.x1, c.line.y1, c.sigma,
                        c.minStrength, c.polarity, c.capacity, r[0], r[1], r[2], r[3], &r.count),
              c.status)
        << c.what;
  }
  EXPECT_EQ(r.count, -1);
  EXPECT_TRUE(r.unwrittenFrom(0));
  EXPECT_EQ(image.handle, handle);
}

INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, MeasureEdgesRefusals,
    ::testing::Values(
        Refusal{"sigma small", CV_8UC1, {1, 1, 9, 1}, 0.49, 0, 0, 2, 21},
        Refusal{"sigma large, line outside", CV_8UC1, {-1, 1, 9, 1}, 50.1, 0, 0, 2, 21},
        Refusal{"sigma not a number", CV_8UC1, {1, 1, 9, 1}, NAN, 0, 0, 2, 21},
        Refusal{"minStrength negative", CV_16UC1, {1, 1, 9, 1}, 1, -1, 0, 2, 21},
        Refusal{"polarity 2", CV_8UC1, {1, 1, 9, 1}, 1, 0, 2, 2, 21},
        Refusal{"capacity negative", CV_8UC1, {1, 1, 9, 1}, 1, 0, 0, -1, 21},
        Refusal{"end beyond the last column", CV_32FC1, {1, 1, 29.01, 1}, 1, 0, 0, 2, 13},
        Refusal{"end above the image", CV_8UC3, {1, -0.5, 9, 1}, 1, 0, 0, 2, 13},
        Refusal{"end not a number", CV_8UC1, {1, 1, NAN, 1}, 1, 0, 0, 2, 13},
        Refusal{"ends closer than 2", CV_64FC1, {1, 1, 2.4, 2.4}, 1, 0, 0, 2, 13}));

TEST(MeasureEdges, LineAlongTheImagesLastColumnAndMissingArrays) {
  cv::Mat step(30, 4, CV_8UC1, cv::Scalar(0));
  step.rowRange(15, 30) = 200;
  Image image = Image::of(step);
  Results r(2, 4);
  ASSERT_EQ(edges(image, {3, 0, 3, 29}, 1, 10, 1, r), 0) << "both ends on the last column";
  ASSERT_EQ(r.count, 1);
  EXPECT_NEAR(r[1][0], 14.5, 0.05);
  Image none(4, 4, 0);
  Results untouched(2, 4);
  EXPECT_EQ(edges(none, {0, 0, 3, 3}, 1, 0, 0, untouched), 2) << "an image without buffer";
  host::Capture quiet;
  EXPECT_EQ(findEdges(HOST_REF(image), 3, 0, 3, 29, 1, 10, 1, 2, r[0], r[1], nullptr, r[3],
                      &untouched.count),
            2);
  EXPECT_EQ(untouched.count, -1);
}

}  // namespace
