// measurePairs, findLine and findCircle called as a host calls them: bars, slots, straight edges
// and holes rendered at known sub-pixel places, with noise and with stray edges on some of the
// calipers; the pairing rules, the band, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "host.h"
#include "render.h"
#include "results.h"

namespace {

using host::Image;
using measure_test::rendered;
using measure_test::Results;

constexpr double kPi = 3.14159265358979323846;

// The share of light at signed distance d beyond an edge blurred as a lens blurs it (a Gaussian
// of 1 pixel).
double blurredStep(double d) { return 0.5 * std::erfc(-d / std::sqrt(2.0)); }

struct Errors {
  double sumOfSquares = 0, largest = 0;
  int n = 0;
  void add(double error) {
    sumOfSquares += error * error;
    largest = std::max(largest, std::abs(error));
    ++n;
  }
  double rms() const { return std::sqrt(sumOfSquares / n); }
};

// ---- measurePairs -------------------------------------------------------------------------

int32_t pairs(Image& image, cv::Point2d p0, cv::Point2d p1, int32_t band, double sigma,
              double minStrength, int32_t polarity, Results& r) {
  host::Capture quiet;
  return measurePairs(HOST_REF(image), p0.x, p0.y, p1.x, p1.y, band, sigma, minStrength, polarity,
                      r.capacity, r[0], r[1], r[2], &r.count);
}

struct PairCase {
  int32_t polarity;  // OCUVEX_PAIRS_LIGHT: a light bar on a dark ground; DARK: a slot
  int32_t band;
  double noise;
  double largestError;  // pixels, of either edge and of the width, over every trial
};

void PrintTo(const PairCase& c, std::ostream* os) {
  *os << (c.polarity > 0 ? "bar" : "slot") << ", band " << c.band << ", noise " << c.noise;
}

class MeasurePairsAccuracy : public ::testing::TestWithParam<PairCase> {};

// A bar (or slot) of 6 to 30 pixels across a line at any angle, its sides at sub-pixel places:
// the one pair found lies on its sides.
TEST_P(MeasurePairsAccuracy, FindsTheSidesOfARenderedBar) {
  const PairCase& c = GetParam();
  std::mt19937 random(c.band * 7 + c.polarity + 2);
  std::uniform_real_distribution<double> unit(0, 1);
  Errors edges, widths;
  for (int trial = 0; trial < 40; ++trial) {
    const double angle = 2 * kPi * unit(random), from = 30 + 3 * unit(random),
                 across = 6 + 24 * unit(random);
    const cv::Point2d centre(60 + unit(random), 60 + unit(random)),
        u(std::cos(angle), std::sin(angle));
    const cv::Point2d p0 = centre - 40 * u, p1 = centre + 40 * u;
    const double inside = c.polarity > 0 ? 170 : 70, outside = c.polarity > 0 ? 70 : 170;
    const cv::Mat picture = rendered(
        {120, 120},
        [&](double x, double y) {
          const double s = (cv::Point2d(x, y) - p0).dot(u);
          return outside +
                 (inside - outside) * (blurredStep(s - from) - blurredStep(s - from - across));
        },
        c.noise, trial + 1);
    Image image = Image::of(picture);
    Results r(4, 3);
    ASSERT_EQ(pairs(image, p0, p1, c.band, 1.0, 10, c.polarity, r), 0);
    ASSERT_EQ(r.count, 1) << "trial " << trial;
    edges.add(r[0][0] - from);
    edges.add(r[1][0] - (from + across));
    widths.add(r[2][0] - across);
    EXPECT_DOUBLE_EQ(r[2][0], r[1][0] - r[0][0]);
  }
  RecordProperty("edge_rms", std::to_string(edges.rms()));
  RecordProperty("edge_largest", std::to_string(edges.largest));
  RecordProperty("width_rms", std::to_string(widths.rms()));
  RecordProperty("width_largest", std::to_string(widths.largest));
  EXPECT_LE(edges.largest, c.largestError);
  EXPECT_LE(widths.largest, c.largestError);
}

INSTANTIATE_TEST_SUITE_P(BandsAndNoise, MeasurePairsAccuracy,
                         ::testing::Values(PairCase{OCUVEX_PAIRS_LIGHT, 1, 0, 0.1},
                                           PairCase{OCUVEX_PAIRS_DARK, 1, 0, 0.1},
                                           PairCase{OCUVEX_PAIRS_LIGHT, 1, 5, 0.5},
                                           PairCase{OCUVEX_PAIRS_DARK, 1, 5, 0.5},
                                           PairCase{OCUVEX_PAIRS_LIGHT, 21, 5, 0.15},
                                           PairCase{OCUVEX_PAIRS_DARK, 21, 5, 0.15}));

// Steps up at 20, up at 40, down at 60, up at 80 (a staircase, then a gap): each polarity pairs
// them as its rule says.
TEST(MeasurePairs, PairsEdgesByTheirSignsAlongTheLine) {
  cv::Mat steps(9, 100, CV_8UC1, cv::Scalar(40));
  steps.colRange(20, 40) = 100;
  steps.colRange(40, 60) = 160;
  steps.colRange(60, 80) = 40;
  steps.colRange(80, 100) = 200;
  Image image = Image::of(steps);
  Results light(4, 3), dark(4, 3), any(4, 3);
  ASSERT_EQ(pairs(image, {2, 4}, {97, 4}, 1, 1, 10, OCUVEX_PAIRS_LIGHT, light), 0);
  ASSERT_EQ(light.count, 1) << "rising, rising, falling: one pair from the first rise";
  EXPECT_NEAR(light[0][0], 17.5, 0.01);
  EXPECT_NEAR(light[1][0], 57.5, 0.01);
  ASSERT_EQ(pairs(image, {2, 4}, {97, 4}, 1, 1, 10, OCUVEX_PAIRS_DARK, dark), 0);
  ASSERT_EQ(dark.count, 1) << "the fall at 60 opens, the rise at 80 closes";
  EXPECT_NEAR(dark[0][0], 57.5, 0.01);
  EXPECT_NEAR(dark[1][0], 77.5, 0.01);
  ASSERT_EQ(pairs(image, {2, 4}, {97, 4}, 1, 1, 10, OCUVEX_PAIRS_ANY, any), 0);
  ASSERT_EQ(any.count, 1) << "the first edge opens; the fall closes; the last rise opens none";
  EXPECT_EQ(any[0][0], light[0][0]);
  EXPECT_EQ(any[1][0], light[1][0]);

  // Read backwards: a fall at 80 opens, the rise at 60 closes; the falls at 40 and 20 open a
  // pair that nothing closes.
  Results back(4, 3);
  ASSERT_EQ(pairs(image, {97, 4}, {2, 4}, 1, 1, 10, OCUVEX_PAIRS_ANY, back), 0);
  ASSERT_EQ(back.count, 1);
  EXPECT_NEAR(back[0][0], 97 - 79.5, 0.01);
  EXPECT_NEAR(back[1][0], 97 - 59.5, 0.01);
}

// Band 1 is findEdges' profile: the pairs' edges are findEdges' edges. A wider band averages
// across the line: a thin scratch across a bar stops being an edge.
TEST(MeasurePairs, BandOneIsTheCalipersProfileAndAWideBandAveragesAcross) {
  cv::Mat bar(40, 100, CV_8UC1, cv::Scalar(50));
  bar.colRange(30, 70) = 200;
  bar.colRange(48, 52).rowRange(18, 23) = 50;  // a scratch across the bar, 5 rows long
  cv::GaussianBlur(bar, bar, {0, 0}, 0.8);
  Image image = Image::of(bar);
  const cv::Point2d p0(3.3, 20.2), p1(96.1, 19.4);
  Results edges(8, 4), one(8, 3), wide(8, 3);
  {
    host::Capture quiet;
    ASSERT_EQ(findEdges(HOST_REF(image), p0.x, p0.y, p1.x, p1.y, 1, 20, 0, edges.capacity, edges[0],
                        edges[1], edges[2], edges[3], &edges.count),
              0);
  }
  ASSERT_EQ(edges.count, 4);
  ASSERT_EQ(pairs(image, p0, p1, 1, 1, 20, OCUVEX_PAIRS_LIGHT, one), 0);
  ASSERT_EQ(one.count, 2);
  EXPECT_EQ(one[0][0], edges[2][0]);
  EXPECT_EQ(one[1][0], edges[2][1]);
  EXPECT_EQ(one[0][1], edges[2][2]);
  EXPECT_EQ(one[1][1], edges[2][3]);
  ASSERT_EQ(pairs(image, p0, p1, 31, 1, 20, OCUVEX_PAIRS_LIGHT, wide), 0);
  ASSERT_EQ(wide.count, 1);
  EXPECT_NEAR(wide[0][0], edges[2][0], 0.1);
  EXPECT_NEAR(wide[1][0], edges[2][3], 0.1);
}

struct PairRefusal {
  const char* what;
  int type;
  cv::Point2d p0, p1;
  int32_t band;
  double sigma, minStrength;
  int32_t polarity, capacity, status;
};

void PrintTo(const PairRefusal& c, std::ostream* os) { *os << c.what; }

class MeasurePairsRefusals : public ::testing::TestWithParam<PairRefusal> {};

TEST_P(MeasurePairsRefusals, ChangeNothing) {
  const PairRefusal& c = GetParam();
  Image image = Image::of(cv::Mat(20, 30, c.type, cv::Scalar::all(7)));
  const int64_t handle = image.handle;
  Results r(2, 3);
  {
    host::Capture quiet;
    EXPECT_EQ(measurePairs(HOST_REF(image), c.p0.x, c.p0.y, c.p1.x, c.p1.y, c.band, c.sigma,
                           c.minStrength, c.polarity, c.capacity, r[0], r[1], r[2], &r.count),
              c.status);
  }
  EXPECT_EQ(r.count, -1);
  EXPECT_TRUE(r.unwrittenFrom(0));
  EXPECT_EQ(image.handle, handle);
}

INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, MeasurePairsRefusals,
    ::testing::Values(
        PairRefusal{"band even", CV_8UC1, {1, 5}, {20, 5}, 2, 0.3, 0, 0, 2, 21},
        PairRefusal{"band 0", CV_8UC1, {1, 5}, {20, 5}, 0, 1, 0, 0, 2, 21},
        PairRefusal{"band 257", CV_16UC1, {1, 5}, {20, 5}, 257, 1, 0, 0, 2, 21},
        PairRefusal{"sigma small", CV_8UC1, {1, 5}, {20, 5}, 3, 0.4, 0, 0, 2, 21},
        PairRefusal{"minStrength not a number", CV_32FC1, {1, 5}, {20, 5}, 3, 1, NAN, 0, 2, 21},
        PairRefusal{"polarity -2", CV_8UC1, {1, 5}, {20, 5}, 3, 1, 0, -2, 2, 21},
        PairRefusal{"capacity negative", CV_8UC1, {-5, 5}, {20, 5}, 3, 1, 0, 0, -1, 21},
        PairRefusal{"ends closer than 2", CV_64FC1, {1, 5}, {2.9, 5}, 1, 1, 0, 0, 2, 13},
        PairRefusal{"end outside", CV_8UC3, {1, 5}, {30, 5}, 1, 1, 0, 0, 2, 13},
        PairRefusal{"band beyond the top", CV_8UC1, {1, 5}, {20, 5}, 13, 1, 0, 0, 2, 13},
        PairRefusal{"band beyond the left", CV_8UC1, {3, 1}, {3, 18}, 9, 1, 0, 0, 2, 13}));

// ---- findLine -----------------------------------------------------------------------------

// The distance of p from the line through q along unit direction d.
double offLine(cv::Point2d p, cv::Point2d q, cv::Point2d d) { return (p - q).cross(d); }

struct Found {
  int32_t status;
  double values[4], rms;
  int32_t used;
};

Found rakeLine(Image& image, cv::Point2d p0, cv::Point2d p1, double searchWidth, int32_t calipers,
               double sigma, double minStrength, int32_t polarity) {
  Found f{-1, {-7, -7, -7, -7}, -7, -7};
  host::Capture quiet;
  f.status = findLine(HOST_REF(image), p0.x, p0.y, p1.x, p1.y, searchWidth, calipers, sigma,
                      minStrength, polarity, f.values, &f.rms, &f.used);
  return f;
}

struct StrayCase {
  double noise;
  bool strays;          // dots on a quarter of the calipers
  double largestError;  // pixels, of the fit's ends from the true line, over every trial
};

void PrintTo(const StrayCase& c, std::ostream* os) {
  *os << "noise " << c.noise << (c.strays ? ", strays on a quarter" : ", no strays");
}

class MeasureFindLineAccuracy : public ::testing::TestWithParam<StrayCase> {};

// A straight edge at any angle through a sub-pixel place, the expected line 1.5 pixels and 1.5
// degrees off it; with strays, a dark or light dot on every fourth caliper, stronger than the
// edge. The fit's ends lie on the true line, and strays move it by at most 0.05 pixel.
TEST_P(MeasureFindLineAccuracy, FindsARenderedEdgeWhateverTheStrays) {
  const StrayCase& c = GetParam();
  constexpr int kCalipers = 20;
  std::mt19937 random(c.strays ? 11 : 12);
  std::uniform_real_distribution<double> unit(0, 1);
  Errors ends, moved;
  for (int trial = 0; trial < 30; ++trial) {
    const double angle = 2 * kPi * unit(random);
    const cv::Point2d through(60 + unit(random), 60 + unit(random)),
        d(std::cos(angle), std::sin(angle)), n(-d.y, d.x);
    const double tilt = 1.5 * kPi / 180;
    const cv::Point2d expectedDirection = d * std::cos(tilt) + n * std::sin(tilt);
    const cv::Point2d p0 = through + 1.5 * n - 40 * expectedDirection,
                      p1 = through + 1.5 * n + 40 * expectedDirection;
    const cv::Point2d across(-expectedDirection.y, expectedDirection.x);
    std::vector<cv::Point2d> dots;
    for (int k = 1; k < kCalipers; k += 4) {
      const cv::Point2d centre = p0 + (k + 0.5) / kCalipers * (p1 - p0);
      dots.push_back(centre + (k % 8 == 1 ? 6.5 : -5.5) * across);
    }
    const auto scene = [&](bool withDots) {
      return [&, withDots](double x, double y) {
        const cv::Point2d p(x, y);
        if (withDots)
          for (const cv::Point2d& dot : dots)
            if (std::hypot(p.x - dot.x, p.y - dot.y) <= 1.6)
              return offLine(p, through, d) < 0 ? 255.0 : 0.0;
        return offLine(p, through, d) < 0 ? 80.0 : 160.0;
      };
    };
    Image clean = Image::of(rendered({120, 120}, scene(false), c.noise, trial + 1));
    const Found without = rakeLine(clean, p0, p1, 20, kCalipers, 1.5, 10, 0);
    ASSERT_EQ(without.status, 0);
    Found found = without;
    if (c.strays) {
      Image stray = Image::of(rendered({120, 120}, scene(true), c.noise, trial + 1));
      found = rakeLine(stray, p0, p1, 20, kCalipers, 1.5, 10, 0);
      ASSERT_EQ(found.status, 0);
      EXPECT_LE(found.used, kCalipers - static_cast<int>(dots.size()));
      for (int e = 0; e < 2; ++e)
        moved.add(std::hypot(found.values[2 * e] - without.values[2 * e],
                             found.values[2 * e + 1] - without.values[2 * e + 1]));
    }
    EXPECT_GE(found.used, (c.strays ? 15 : 20) - 2) << "trial " << trial;
    for (int e = 0; e < 2; ++e) {
      const cv::Point2d end(found.values[2 * e], found.values[2 * e + 1]);
      ends.add(offLine(end, through, d));
      // The ends are p0 and p1 carried onto the line found.
      EXPECT_NEAR((end - (e ? p1 : p0)).dot(expectedDirection), 0, 0.1);
    }
  }
  RecordProperty("end_rms", std::to_string(ends.rms()));
  RecordProperty("end_largest", std::to_string(ends.largest));
  EXPECT_LE(ends.largest, c.largestError);
  if (c.strays) {
    RecordProperty("moved_largest", std::to_string(moved.largest));
    EXPECT_LE(moved.largest, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutStrays, MeasureFindLineAccuracy,
                         ::testing::Values(StrayCase{0, false, 0.06}, StrayCase{0, true, 0.06},
                                           StrayCase{2, false, 0.1}, StrayCase{2, true, 0.1}));

// Calipers that leave the image are cut to it: along the image's edge only those inside find
// the step.
TEST(MeasureFindLine, CalipersAreCutToTheImage) {
  cv::Mat step(40, 60, CV_8UC1, cv::Scalar(30));
  step.rowRange(20, 40) = 200;
  Image image = Image::of(step);
  // Expected line from x = -30 to 50 at row 19.5: the calipers left of column 0 find nothing.
  const Found f = rakeLine(image, {-30, 19.5}, {50, 19.5}, 10, 8, 1, 20, OCUVEX_POLARITY_RISING);
  ASSERT_EQ(f.status, 0);
  EXPECT_EQ(f.used, 5) << "calipers at x = -25, -15, -5 leave the image";
  EXPECT_NEAR(f.values[0], -30, 1e-9);
  EXPECT_NEAR(f.values[1], 19.5, 1e-6);
  EXPECT_NEAR(f.values[3], 19.5, 1e-6);
  EXPECT_LT(f.rms, 1e-6);
  // Running along n = (-u_y, u_x), here towards +y (downwards), the values rise: a falling edge
  // is found on no caliper.
  const Found falling =
      rakeLine(image, {-30, 19.5}, {50, 19.5}, 10, 8, 1, 20, OCUVEX_POLARITY_FALLING);
  EXPECT_EQ(falling.status, 2);
  EXPECT_EQ(falling.values[0], -7);
  EXPECT_EQ(falling.used, -7);
}

// ---- findCircle ---------------------------------------------------------------------------

Found spokes(Image& image, cv::Point2d centre, double inner, double outer, int32_t count,
             double sigma, double minStrength, int32_t polarity) {
  Found f{-1, {-7, -7, -7, -7}, -7, -7};
  host::Capture quiet;
  f.status = findCircle(HOST_REF(image), centre.x, centre.y, inner, outer, count, sigma,
                        minStrength, polarity, f.values, &f.rms, &f.used);
  return f;
}

class MeasureFindCircleAccuracy : public ::testing::TestWithParam<StrayCase> {};

// A dark hole of radius 18 to 35 at a sub-pixel place in a light plate, the spokes from a centre
// 1.4 pixels off; with strays, a black dot outside the hole or a white one inside on every
// fourth spoke, both stronger rising edges than the hole's.
TEST_P(MeasureFindCircleAccuracy, FindsARenderedHoleWhateverTheStrays) {
  const StrayCase& c = GetParam();
  constexpr int kSpokes = 24;
  std::mt19937 random(c.strays ? 21 : 22);
  std::uniform_real_distribution<double> unit(0, 1);
  Errors centres, radii, moved;
  for (int trial = 0; trial < 30; ++trial) {
    const cv::Point2d centre(50 + unit(random), 50 + unit(random));
    const double radius = 18 + 17 * unit(random);
    const cv::Point2d start = centre + cv::Point2d(1.2, -0.7);
    std::vector<cv::Point2d> dots;
    for (int k = 2; k < kSpokes; k += 4) {
      const double a = 2 * kPi * k / kSpokes;
      const cv::Point2d u(std::cos(a), std::sin(a));
      dots.push_back(start + (radius + (k % 8 == 2 ? 5.0 : -5.0)) * u);
    }
    const auto scene = [&](bool withDots) {
      return [&, withDots](double x, double y) {
        const double out = std::hypot(x - centre.x, y - centre.y) - radius;
        if (withDots)
          for (const cv::Point2d& dot : dots)
            if (std::hypot(x - dot.x, y - dot.y) <= 1.6) return out < 0 ? 255.0 : 0.0;
        return 60 + 100 * blurredStep(out);
      };
    };
    Image clean = Image::of(rendered({100, 100}, scene(false), c.noise, trial + 1));
    const Found without = spokes(clean, start, radius - 9, radius + 9, kSpokes, 1.5, 10, 1);
    ASSERT_EQ(without.status, 0);
    Found found = without;
    if (c.strays) {
      Image stray = Image::of(rendered({100, 100}, scene(true), c.noise, trial + 1));
      found = spokes(stray, start, radius - 9, radius + 9, kSpokes, 1.5, 10, 1);
      ASSERT_EQ(found.status, 0);
      EXPECT_LE(found.used, kSpokes - static_cast<int>(dots.size()));
      moved.add(
          std::hypot(found.values[0] - without.values[0], found.values[1] - without.values[1]));
      moved.add(found.values[2] - without.values[2]);
    }
    EXPECT_GE(found.used, (c.strays ? 18 : 24) - 2) << "trial " << trial;
    centres.add(std::hypot(found.values[0] - centre.x, found.values[1] - centre.y));
    radii.add(found.values[2] - radius);
  }
  RecordProperty("centre_rms", std::to_string(centres.rms()));
  RecordProperty("centre_largest", std::to_string(centres.largest));
  RecordProperty("radius_rms", std::to_string(radii.rms()));
  RecordProperty("radius_largest", std::to_string(radii.largest));
  EXPECT_LE(centres.largest, c.largestError);
  EXPECT_LE(radii.largest, c.largestError);
  if (c.strays) {
    RecordProperty("moved_largest", std::to_string(moved.largest));
    EXPECT_LE(moved.largest, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutStrays, MeasureFindCircleAccuracy,
                         ::testing::Values(StrayCase{0, false, 0.03}, StrayCase{0, true, 0.03},
                                           StrayCase{2, false, 0.1}, StrayCase{2, true, 0.1}));

// Spokes that leave the image are cut to it; a hole cut by the image's border is still found
// from the spokes inside.
TEST(MeasureFindCircle, SpokesAreCutToTheImage) {
  Image image = Image::of(rendered(
      {60, 60}, [](double x, double y) { return std::hypot(x - 10, y - 30) < 20 ? 40.0 : 200.0; },
      0, 1));
  const Found f = spokes(image, {10, 30}, 10, 30, 24, 1.2, 20, OCUVEX_POLARITY_RISING);
  ASSERT_EQ(f.status, 0);
  EXPECT_LT(f.used, 24);
  EXPECT_GE(f.used, 12);
  EXPECT_NEAR(f.values[0], 10, 0.1);
  EXPECT_NEAR(f.values[1], 30, 0.1);
  EXPECT_NEAR(f.values[2], 20, 0.1);
}

struct RakeRefusal {
  const char* what;
  int type;
  bool circle;
  double a, b, c, d, e;  // line: x0 y0 x1 y1 searchWidth; circle: cx cy inner outer (e unused)
  int32_t count;         // calipers or spokes
  double sigma, minStrength;
  int32_t polarity, status;
};

void PrintTo(const RakeRefusal& c, std::ostream* os) { *os << c.what; }

class MeasureRakeRefusals : public ::testing::TestWithParam<RakeRefusal> {};

TEST_P(MeasureRakeRefusals, ChangeNothing) {
  const RakeRefusal& c = GetParam();
  Image image = Image::of(cv::Mat(20, 30, c.type, cv::Scalar::all(7)));
  const int64_t handle = image.handle;
  const Found f =
      c.circle ? spokes(image, {c.a, c.b}, c.c, c.d, c.count, c.sigma, c.minStrength, c.polarity)
               : rakeLine(image, {c.a, c.b}, {c.c, c.d}, c.e, c.count, c.sigma, c.minStrength,
                          c.polarity);
  EXPECT_EQ(f.status, c.status);
  EXPECT_EQ(f.values[0], -7);
  EXPECT_EQ(f.rms, -7);
  EXPECT_EQ(f.used, -7);
  EXPECT_EQ(image.handle, handle);
}

INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, MeasureRakeRefusals,
    ::testing::Values(
        RakeRefusal{"line: an end not finite", CV_8UC1, false, NAN, 5, 20, 5, 10, 4, 1, 0, 0, 21},
        RakeRefusal{"line: ends closer than 2", CV_8UC1, false, 5, 5, 6.9, 5, 10, 4, 1, 0, 0, 21},
        RakeRefusal{"line: search width 1.9", CV_8UC1, false, 5, 5, 20, 5, 1.9, 4, 0.1, 0, 0, 21},
        RakeRefusal{"line: search width too long", CV_8UC1, false, 5, 5, 20, 5, 2e6, 4, 1, 0, 0,
                    21},
        RakeRefusal{"line: 1 caliper", CV_16UC1, false, 5, 5, 20, 5, 10, 1, 1, 0, 0, 21},
        RakeRefusal{"line: 1001 calipers", CV_8UC1, false, 5, 5, 20, 5, 10, 1001, 1, 0, 0, 21},
        RakeRefusal{"line: sigma 51", CV_8UC1, false, 5, 5, 20, 5, 10, 4, 51, 0, 0, 21},
        RakeRefusal{"line: minStrength negative", CV_8UC1, false, 5, 5, 20, 5, 10, 4, 1, -1, 0, 21},
        RakeRefusal{"line: polarity 2", CV_8UC1, false, 5, 5, 20, 5, 10, 4, 1, 0, 2, 21},
        RakeRefusal{"line: no edge", CV_8UC3, false, 5, 5, 20, 5, 10, 4, 1, 1, 0, 2},
        RakeRefusal{"circle: centre not finite", CV_8UC1, true, 5, INFINITY, 0, 5, 0, 8, 1, 0, 0,
                    21},
        RakeRefusal{"circle: inner negative", CV_8UC1, true, 5, 5, -1, 5, 0, 8, 1, 0, 0, 21},
        RakeRefusal{"circle: ring narrower than 2", CV_32FC1, true, 5, 5, 3, 4.9, 0, 8, 1, 0, 0,
                    21},
        RakeRefusal{"circle: outer too far", CV_8UC1, true, 5, 5, 3, 2e6, 0, 8, 1, 0, 0, 21},
        RakeRefusal{"circle: 2 spokes", CV_8UC1, true, 5, 5, 0, 5, 0, 2, 0.1, 0, 0, 21},
        RakeRefusal{"circle: 3601 spokes", CV_8UC1, true, 5, 5, 0, 5, 0, 3601, 1, 0, 0, 21},
        RakeRefusal{"circle: sigma small", CV_8UC1, true, 5, 5, 0, 5, 0, 8, 0.4, 0, 0, 21},
        RakeRefusal{"circle: minStrength NaN", CV_8UC1, true, 5, 5, 0, 5, 0, 8, 1, NAN, 0, 21},
        RakeRefusal{"circle: polarity -2", CV_64FC1, true, 5, 5, 0, 5, 0, 8, 1, 0, -2, 21},
        RakeRefusal{"circle: no edge", CV_8UC1, true, 10, 10, 0, 8, 0, 8, 1, 1, 0, 2}));

TEST(MeasureRakes, NullPointersAndAnImageWithoutBuffer) {
  Image image = Image::of(cv::Mat(20, 30, CV_8UC1, cv::Scalar(7)));
  double values[4], rms;
  int32_t used;
  host::Capture quiet;
  EXPECT_EQ(findLine(HOST_REF(image), 2, 2, 20, 2, 5, 4, 1, 0, 0, nullptr, &rms, &used), 2);
  EXPECT_EQ(findLine(HOST_REF(image), 2, 2, 20, 2, 5, 4, 1, 0, 0, values, nullptr, &used), 2);
  EXPECT_EQ(findCircle(HOST_REF(image), 9, 9, 0, 5, 8, 1, 0, 0, values, &rms, nullptr), 2);
  EXPECT_EQ(findCircle(nullptr, &image.width, &image.height, &image.type, 9, 9, 0, 5, 8, 1, 0, 0,
                       values, &rms, &used),
            2);
  Image none(30, 20, 0);
  EXPECT_EQ(findLine(HOST_REF(none), 2, 2, 20, 2, 5, 4, 1, 0, 0, values, &rms, &used), 2);
  EXPECT_EQ(findCircle(HOST_REF(none), 9, 9, 0, 5, 8, 1, 0, 0, values, &rms, &used), 2);
}

}  // namespace
