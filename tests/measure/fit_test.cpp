// fitShape called as a host calls it: circles through points of known centre, radius and noise;
// the line, ellipse and rectangle against OpenCV's fits of the same points; the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "ocuvex.h"

namespace {

// x and y run in parallel: point i is (x[i], y[i]), and x.size() is taken as the count everywhere,
// so both vectors must have the same length.
struct Points {
  std::vector<double> x, y;
  // Narrows the doubles to the float points handed to OpenCV's own fits, which the tests then
  // compare with fitShape's result.
  std::vector<cv::Point2f> asFloats() const {
    std::vector<cv::Point2f> points;
    for (size_t i = 0; i < x.size(); ++i) points.emplace_back(float(x[i]), float(y[i]));
    return points;
  }
};

// n points on an arc of the circle from `from` to `to` radians, their distance from the centre
// off by Gaussian noise of `noise`.
Points onCircle(double cx, double cy, double r, int n, double from, double to, double noise,
                unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> off(0, 1);
  Points p;
  for (int i = 0; i < n; ++i) {
    // The point for `to` itself is left out: the last one lies at from + (to - from) * (n - 1) /
    // n. With n = 3 over 4 radians from 0.3 the angles are 0.3, 1.63 and 2.97. On a full turn this
    // keeps the last point from falling on the first.
    const double a = from + (to - from) * i / n, d = r + noise * off(random);
    p.x.push_back(cx + d * std::cos(a));
    p.y.push_back(cy + d * std::sin(a));
  }
  return p;
}

// Fills all five results and rms with -7 before the call, so a test can tell a value fitShape
// wrote from one it left alone. Five is what the ellipse and the rectangle need; a line uses four
// and a circle three.
int32_t fit(const Points& p, int32_t shape, std::vector<double>& result, double& rms) {
  result.assign(5, -7);
  rms = -7;
  return fitShape(p.x.data(), p.y.data(), static_cast<int32_t>(p.x.size()), shape, result.data(),
                  &rms);
}

// The tolerances are absolute, in the units of the coordinates, and hold for every seed tried.
struct CircleCase {
  double cx, cy, r;
  int n;
  double arc;  // radians covered
  double noise, centreTolerance, radiusTolerance;
};

void PrintTo(const CircleCase& c, std::ostream* os) {
  *os << c.n << " points, radius " << c.r << ", arc " << c.arc << ", noise " << c.noise;
}

class MeasureFitCircle : public ::testing::TestWithParam<CircleCase> {};

// Exact points give the circle to rounding; noisy ones within a few standard errors, with the
// root mean square distance near the noise. The result is the geometric least-squares circle:
// the sum of squared distances grows in every direction away from it.
TEST_P(MeasureFitCircle, FindsTheTrueCircle) {
  const CircleCase& c = GetParam();
  // The seed changes only the noise; in the exact cases all five rounds fit the same points.
  for (unsigned seed = 1; seed <= 5; ++seed) {
    const Points p = onCircle(c.cx, c.cy, c.r, c.n, 0.3, 0.3 + c.arc, c.noise, seed);
    std::vector<double> circle;
    double rms;
    ASSERT_EQ(fit(p, OCUVEX_SHAPE_CIRCLE, circle, rms), 0);
    EXPECT_NEAR(circle[0], c.cx, c.centreTolerance);
    EXPECT_NEAR(circle[1], c.cy, c.centreTolerance);
    EXPECT_NEAR(circle[2], c.r, c.radiusTolerance);
    EXPECT_EQ(circle[3], -7) << "three values only";
    const auto sumOfSquares = [&](double x, double y, double r) {
      double sum = 0;
      for (size_t i = 0; i < p.x.size(); ++i)
        sum += std::pow(std::hypot(p.x[i] - x, p.y[i] - y) - r, 2);
      return sum;
    };
    const double least = sumOfSquares(circle[0], circle[1], circle[2]);
    EXPECT_NEAR(rms, std::sqrt(least / p.x.size()), 1e-12 * (1 + rms));
    // Exact points stop here, since the check below allows half the noise as error and would
    // demand an rms of exactly 0.
    if (c.noise == 0) {
      EXPECT_LT(rms, 1e-9);
      continue;
    }
    // The margin is wide because fitting three values takes up part of the noise: with 12 points
    // the expected rms is only about sqrt(9 / 12) = 0.87 of it.
    EXPECT_NEAR(rms, c.noise, 0.5 * c.noise);
    // Each of the six moves shifts one of centre x, centre y and radius by a ten-thousandth of the
    // radius, 0.005 for a radius of 50. A fit that minimised something other than the squared
    // distances would find a move that lowers the sum.
    const double step = 1e-4 * c.r;
    for (const cv::Vec3d& move :
         {cv::Vec3d(step, 0, 0), cv::Vec3d(-step, 0, 0), cv::Vec3d(0, step, 0),
          cv::Vec3d(0, -step, 0), cv::Vec3d(0, 0, step), cv::Vec3d(0, 0, -step)})
      EXPECT_GT(sumOfSquares(circle[0] + move[0], circle[1] + move[1], circle[2] + move[2]), least);
  }
}

// Tolerances follow how well the points fix the circle: the case at 1e4, 2e4 allows for rounding
// of large coordinates, and the arc of 1.5 radians leaves centre and radius free to drift
// together, hence 1.5 for both.
INSTANTIATE_TEST_SUITE_P(ExactAndNoisy, MeasureFitCircle,
                         ::testing::Values(CircleCase{12.5, -3.25, 7, 3, 4, 0, 1e-9, 1e-9},
                                           CircleCase{1e4, 2e4, 150, 40, 6.28, 0, 1e-7, 1e-7},
                                           CircleCase{200, 150, 50, 100, 6.28, 0.5, 0.25, 0.2},
                                           CircleCase{-40, 60, 80, 30, 1.5, 0.2, 1.5, 1.5},
                                           CircleCase{0, 0, 5, 12, 6.28, 0.05, 0.06, 0.05}));

// ---- the circle on short arcs, against a reference fitted independently -------------------

// The reference: the least-squares circle found in long double by Nelder and Mead's simplex from
// several curvatures, the circle held as its curvature k, the unit normal n = (cos f, sin f) at
// the point q = m + t n nearest the points' mean m, the centre at q + n / k. A point's distance,
// (k |w|^2 - 2 w.n) / (|k w - n| + 1) with w = p - q, has no cancellation, and k = 0 is the line.
struct ReferenceCircle {
  // The curvature is signed: its sign tells on which side of q along the normal the centre lies,
  // so radius() takes the absolute value. With k = -0.1 and offset 0 the centre is m - 10 n. At
  // curvature 0, the line, radius and centre are not finite.
  long double curvature, angle, offset, sumOfSquares;
  long double mx, my;
  long double radius() const { return 1 / std::abs(curvature); }
  long double centreX() const { return mx + (offset + 1 / curvature) * std::cos(angle); }
  long double centreY() const { return my + (offset + 1 / curvature) * std::sin(angle); }
};

// Takes k, f and t in their true units; the simplex below works on scaled ones and converts before
// each call.
long double referenceSum(const Points& p, long double mx, long double my, long double k,
                         long double f, long double t) {
  const long double nx = std::cos(f), ny = std::sin(f);
  long double sum = 0;
  for (size_t i = 0; i < p.x.size(); ++i) {
    const long double wx = p.x[i] - mx - t * nx, wy = p.y[i] - my - t * ny;
    // The divisor is at least 1. For k = 0 this is -w.n, the distance to the line. For k = 0.1, n
    // = (1, 0) and w = (-2, 0) it is (0.4 + 4) / (1.2 + 1) = 2: the centre is at (10, 0), 12 away,
    // less the radius 10.
    const long double d = (k * (wx * wx + wy * wy) - 2 * (wx * nx + wy * ny)) /
                          (std::hypot(k * wx - nx, k * wy - ny) + 1);
    sum += d * d;
  }
  return sum;
}

// Runs the simplex from five starting curvatures, of both signs because the centre may lie on
// either side, and keeps the lowest sum found. The points must not all coincide, as spread divides
// the curvature.
ReferenceCircle referenceCircle(const Points& p) {
  long double mx = 0, my = 0, sxx = 0, syy = 0, sxy = 0;
  const size_t n = p.x.size();
  for (size_t i = 0; i < n; ++i) mx += p.x[i] / n, my += p.y[i] / n;
  for (size_t i = 0; i < n; ++i) {
    sxx += (p.x[i] - mx) * (p.x[i] - mx);
    syy += (p.y[i] - my) * (p.y[i] - my);
    sxy += (p.x[i] - mx) * (p.y[i] - my);
  }
  const long double spread = std::sqrt((sxx + syy) / n);
  // Half the atan2 is the direction in which the points spread most; a quarter turn more gives the
  // normal of their least-squares line. Points along the x axis give 0 and so a normal of pi / 2.
  const long double normal = 0.5L * std::atan2(2 * sxy, sxx - syy) + std::acos(-1.0L) / 2;
  // The line is the first candidate, so a circle replaces it only by a strictly smaller sum.
  ReferenceCircle best{0, normal, 0, referenceSum(p, mx, my, 0, normal, 0), mx, my};
  for (long double start : {-1.0L, -0.1L, 0.0L, 0.1L, 1.0L}) {
    // The simplex over (k spread, f, t / spread).
    using V = std::array<long double, 3>;
    const auto value = [&](const V& v) {
      return referenceSum(p, mx, my, v[0] / spread, v[1], v[2] * spread);
    };
    // One vertex at the start and one moved by 0.05 along each parameter. Scaling by spread makes
    // that step comparable for points of any size.
    std::array<V, 4> s{V{start, normal, 0}, V{start + 0.05L, normal, 0},
                       V{start, normal + 0.05L, 0}, V{start, normal, 0.05L}};
    std::array<long double, 4> f;
    for (int i = 0; i < 4; ++i) f[i] = value(s[i]);
    for (int step = 0; step < 5000; ++step) {
      std::array<int, 4> order{0, 1, 2, 3};
      std::sort(order.begin(), order.end(), [&](int a, int b) { return f[a] < f[b]; });
      const int lo = order[0], hi = order[3], second = order[2];
      long double width = 0;
      for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) width = std::max(width, std::abs(s[i][k] - s[lo][k]));
      // Stops once every vertex agrees with the best one in all three parameters; the cap of 5000
      // steps bounds the loop otherwise.
      if (width < 1e-15L) break;
      // The mean of the three better vertices, without the worst, which is the one to be replaced.
      V centre{0, 0, 0};
      for (int i : {order[0], order[1], order[2]})
        for (int k = 0; k < 3; ++k) centre[k] += s[i][k] / 3;
      // Points on the line through the worst vertex and that mean: 1 is the worst vertex, 0 the
      // mean, -1 the mirror image, -2 twice as far beyond.
      const auto along = [&](long double by) {
        V v;
        for (int k = 0; k < 3; ++k) v[k] = centre[k] + by * (s[hi][k] - centre[k]);
        return v;
      };
      const V reflected = along(-1);
      const long double fr = value(reflected);
      if (fr < f[lo]) {
        const V expanded = along(-2);
        const long double fe = value(expanded);
        if (fe < fr)
          s[hi] = expanded, f[hi] = fe;
        else
          s[hi] = reflected, f[hi] = fr;
      } else if (fr < f[second]) {
        s[hi] = reflected, f[hi] = fr;
      } else {
        // Contracts on the mirrored side if the reflection at least beat the worst vertex,
        // otherwise on the worst vertex's own side.
        const V contracted = along(fr < f[hi] ? -0.5L : 0.5L);
        const long double fc = value(contracted);
        if (fc < std::min(fr, f[hi])) {
          s[hi] = contracted, f[hi] = fc;
        } else {
          // No trial point helped, so the other three vertices move halfway to the best one and
          // their values are computed again; s and f must stay in step.
          for (int i = 0; i < 4; ++i) {
            if (i == lo) continue;
            for (int k = 0; k < 3; ++k) s[i][k] = s[lo][k] + 0.5L * (s[i][k] - s[lo][k]);
            f[i] = value(s[i]);
          }
        }
      }
    }
    // Searched afresh, since the last step may have replaced a vertex after the sorting.
    const int lo = static_cast<int>(std::min_element(f.begin(), f.end()) - f.begin());
    if (f[lo] < best.sumOfSquares)
      best = {s[lo][0] / spread, s[lo][1], s[lo][2] * spread, f[lo], mx, my};
  }
  return best;
}

// Judges fitShape's circle in long double, so that its sum can be compared with the reference's
// without adding double rounding.
long double sumOfSquares(const Points& p, const std::vector<double>& circle) {
  long double sum = 0;
  for (size_t i = 0; i < p.x.size(); ++i) {
    const long double dx = p.x[i] - static_cast<long double>(circle[0]),
                      dy = p.y[i] - static_cast<long double>(circle[1]);
    const long double d = std::sqrt(dx * dx + dy * dy) - circle[2];
    sum += d * d;
  }
  return sum;
}

// Three points on an arc of 5 degrees of a circle of radius 9880.88: the circle through them.
TEST(MeasureFitShapes, ThreePointsOnAFlatArcGiveTheCircleThroughThem) {
  // The middle point lies only about 0.00077 above the chord of length 7.8, and that alone sets
  // the radius. Centre and radius therefore react strongly to rounding in the fit.
  const Points p{{1.7, 5.7, 9.5}, {-0.02, -0.05, -0.08}};
  std::vector<double> circle;
  double rms;
  ASSERT_EQ(fit(p, OCUVEX_SHAPE_CIRCLE, circle, rms), 0);
  const ReferenceCircle reference = referenceCircle(p);
  EXPECT_NEAR(circle[0], -70.4045, 1e-4);
  EXPECT_NEAR(circle[1], -9880.635, 1e-3);
  EXPECT_NEAR(circle[2], 9880.87809, 1e-3);
  EXPECT_NEAR(circle[0], reference.centreX(), 1e-6);
  EXPECT_NEAR(circle[1], reference.centreY(), 1e-5);
  EXPECT_NEAR(circle[2], reference.radius(), 1e-5);
  EXPECT_LT(rms, 1e-12);
}

// Noisy arcs of 5 degrees: every fit is the reference's least-squares circle (as low a sum of
// squared distances, the same curvature), with a positive finite radius.
TEST(MeasureFitShapes, NoisyShortArcsGiveTheLeastSquaresCircle) {
  std::mt19937 random(35);
  std::uniform_real_distribution<double> unit(0, 1);
  int lineLike = 0;
  for (int trial = 0; trial < 200; ++trial) {
    // Radii from 50 to 5000, spread evenly by their logarithm.
    const double radius = 50 * std::pow(100.0, unit(random)), from = 6.283 * unit(random);
    // Gives 3, 12, 21 or 30 points in turn; trial 2 has 3 + 2 * 9 = 21.
    const int n = 3 + trial % 4 * 9;
    // The factor n / (n - 1) makes up for the end point that onCircle leaves out: three points ask
    // for 7.5 degrees and land at 0, 2.5 and 5.
    const Points p = onCircle(40 + 100 * unit(random), -30 + 100 * unit(random), radius, n, from,
                              from + 5 * 3.14159265358979 / 180 * n / (n - 1.0), 0.5, trial);
    const ReferenceCircle reference = referenceCircle(p);
    std::vector<double> circle;
    double rms;
    const int32_t status = fit(p, OCUVEX_SHAPE_CIRCLE, circle, rms);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << n << " points, radius "
                                      << radius << ", reference radius " << reference.radius());
    // A refusal must be status 21 with the results untouched. It is counted and not failed at
    // once, so the remaining trials still run; the count must be 0 at the end.
    if (status != 0) {
      ASSERT_EQ(status, 21);
      EXPECT_EQ(circle, std::vector<double>(5, -7));
      ++lineLike;
      continue;
    }
    ASSERT_TRUE(std::isfinite(circle[2]) && circle[2] > 0) << circle[2];
    const long double least = sumOfSquares(p, circle);
    // Beyond the rounding of the circle's three values.
    const long double rounding = 4e-16L * (std::abs(circle[0]) + std::abs(circle[1]) + circle[2]);
    // The absolute term matters for three points, where the reference's sum is nearly 0 and a
    // relative margin would allow nothing.
    EXPECT_LE(least, reference.sumOfSquares * (1 + 1e-9L) + n * rounding * rounding);
    EXPECT_NEAR(rms, std::sqrt(static_cast<double>(least) / n), 1e-9 * (1 + rms));
    // Curvatures are compared because on a flat arc a tiny change in the points can move the
    // radius a great deal, while 1 / radius stays steady.
    EXPECT_NEAR(1 / circle[2], static_cast<double>(1 / reference.radius()),
                1e-6 / std::sqrt(static_cast<double>(reference.sumOfSquares) + 1));
  }
  EXPECT_EQ(lineLike, 0);
}

// Points placed symmetrically about a line: every circle fits them worse than the line does.
TEST(MeasureFitShapes, PointsThatNoCircleFitsBetterThanTheirLineAreRefused) {
  // The set mirrors onto itself in both axes, so bending towards one side gains nothing over the
  // other. The line y = 0 leaves a sum of 2e-6.
  const Points p{{-1, 0, 1, 0}, {0, 1e-3, 0, -1e-3}};
  std::vector<double> circle;
  double rms;
  EXPECT_EQ(fit(p, OCUVEX_SHAPE_CIRCLE, circle, rms), 21);
  EXPECT_EQ(circle, std::vector<double>(5, -7));
  EXPECT_EQ(rms, -7);
  // Confirms the premise independently: the reference, free to bend, stays at the line. The bound
  // leaves room for a gain by rounding alone.
  EXPECT_LT(std::abs(referenceCircle(p).curvature), 1e-9L);
}

TEST(MeasureFitShapes, LineEllipseAndRectangleAreOpenCVsFits) {
  const Points p = onCircle(30, 40, 20, 25, 0, 6.28, 0.8, 3);
  std::vector<double> result;
  double rms;

  ASSERT_EQ(fit(p, OCUVEX_SHAPE_LINE, result, rms), 0);
  cv::Vec4f line;
  cv::fitLine(p.asFloats(), line, cv::DIST_L2, 0, 0.01, 0.01);
  // Exact equality, so fitShape has to arrive at the same floats as cv::fitLine with these
  // arguments; the order is direction x, y, then a point on the line.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(result[k], line[k]);
  EXPECT_EQ(result[4], -7);
  double sum = 0;
  // The direction has unit length, so the cross product is the distance from the line.
  for (size_t i = 0; i < p.x.size(); ++i)
    sum += std::pow((p.x[i] - line[2]) * line[1] - (p.y[i] - line[3]) * line[0], 2);
  EXPECT_NEAR(rms, std::sqrt(sum / p.x.size()), 1e-9);

  ASSERT_EQ(fit(p, OCUVEX_SHAPE_ELLIPSE, result, rms), 0);
  const cv::RotatedRect ellipse = cv::fitEllipse(p.asFloats());
  EXPECT_EQ(result, (std::vector<double>{ellipse.center.x, ellipse.center.y, ellipse.size.width,
                                         ellipse.size.height, ellipse.angle}));
  // These two shapes report -1 in place of an rms, distinct from the -7 of a value never written.
  EXPECT_EQ(rms, -1);

  ASSERT_EQ(fit(p, OCUVEX_SHAPE_RECTANGLE, result, rms), 0);
  const cv::RotatedRect box = cv::minAreaRect(p.asFloats());
  EXPECT_EQ(result, (std::vector<double>{box.center.x, box.center.y, box.size.width,
                                         box.size.height, box.angle}));
  EXPECT_EQ(rms, -1);
}

TEST(MeasureFitShapes, PointsOnALineFitTheLineExactly) {
  // The points lie on y = 1.5 + 0.5 x, whose direction is (2, 1) / sqrt(5). The fit may return it
  // with either sign, hence the absolute value and the ratio.
  const Points p{{1, 3, 5, 7}, {2, 3, 4, 5}};
  std::vector<double> result;
  double rms;
  ASSERT_EQ(fit(p, OCUVEX_SHAPE_LINE, result, rms), 0);
  EXPECT_NEAR(std::abs(result[0]), 2 / std::sqrt(5.0), 1e-6);
  EXPECT_NEAR(result[1] / result[0], 0.5, 1e-6);
  EXPECT_NEAR(rms, 0, 1e-6);
}

struct FitRefusal {
  const char* what;
  Points points;
  int32_t shape;
};

void PrintTo(const FitRefusal& c, std::ostream* os) { *os << c.what; }

class MeasureFitRefusals : public ::testing::TestWithParam<FitRefusal> {};

// All cases share status 21, so FitRefusal has no status field.
TEST_P(MeasureFitRefusals, AreBadParametersThatChangeNothing) {
  std::vector<double> result;
  double rms;
  EXPECT_EQ(fit(GetParam().points, GetParam().shape, result, rms), 21) << GetParam().what;
  EXPECT_EQ(result, std::vector<double>(5, -7));
  EXPECT_EQ(rms, -7);
}

// Each case is meant to fail for one reason: the unknown shapes come with five points, and the bad
// coordinates with enough points for their shape. The collinear case follows y = 2 x + 1.
INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, MeasureFitRefusals,
    ::testing::Values(
        FitRefusal{"shape unknown", {{0, 1, 2, 3, 4}, {0, 1, 0, 1, 0}}, 4},
        FitRefusal{"shape negative", {{0, 1, 2, 3, 4}, {0, 1, 0, 1, 0}}, -1},
        FitRefusal{"one point for a line", {{0}, {0}}, OCUVEX_SHAPE_LINE},
        FitRefusal{"two points for a circle", {{0, 1}, {0, 1}}, OCUVEX_SHAPE_CIRCLE},
        FitRefusal{
            "four points for an ellipse", {{0, 1, 0, 1}, {0, 0, 1, 1}}, OCUVEX_SHAPE_ELLIPSE},
        FitRefusal{"a coordinate not a number", {{0, NAN, 2}, {0, 1, 0}}, OCUVEX_SHAPE_CIRCLE},
        FitRefusal{"an infinite coordinate", {{0, 1}, {0, INFINITY}}, OCUVEX_SHAPE_LINE},
        FitRefusal{
            "circle through points on a line", {{0, 1, 2, 3}, {1, 3, 5, 7}}, OCUVEX_SHAPE_CIRCLE},
        FitRefusal{"circle through one place", {{4, 4, 4}, {2, 2, 2}}, OCUVEX_SHAPE_CIRCLE}));

TEST(MeasureFitShapes, NullPointersGiveNoData) {
  const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
  double result[5], rms;
  EXPECT_EQ(fitShape(nullptr, y, 3, OCUVEX_SHAPE_CIRCLE, result, &rms), 2);
  EXPECT_EQ(fitShape(x, nullptr, 3, OCUVEX_SHAPE_CIRCLE, result, &rms), 2);
  EXPECT_EQ(fitShape(x, y, 3, OCUVEX_SHAPE_CIRCLE, nullptr, &rms), 2);
  EXPECT_EQ(fitShape(x, y, 3, OCUVEX_SHAPE_CIRCLE, result, nullptr), 2);
  // The count and the shape are bad as well, so status 2 shows that the pointers are checked
  // first.
  EXPECT_EQ(fitShape(nullptr, nullptr, 0, 9, nullptr, nullptr), 2) << "null before the shape";
  EXPECT_EQ(fitShape(x, y, 0, OCUVEX_SHAPE_RECTANGLE, result, &rms), 21) << "no point";
}

}  // namespace
