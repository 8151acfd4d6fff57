// fitShape called as a host calls it: circles through points of known centre, radius and noise;
// the line, ellipse and rectangle against OpenCV's fits of the same points; the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "ocuvex.h"

namespace {

// Checks fitShape against independent answers: circles with known parameters, OpenCV's own fits,
// and inputs that have to be refused. onCircle generates the points, and fit marks the outputs
// with -7 before the call, so a test can tell a written value from an untouched one. Circles are
// compared with the generating values and then probed for a least-squares minimum. The other
// shapes are compared with OpenCV run on the same points narrowed to float, while distances are
// recomputed from the double coordinates.
struct Points {
  std::vector<double> x, y;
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
    // Dividing by n, not n - 1, stops one step short of `to`, so a full turn does not put its last
    // point on its first: 25 points over 0 to 6.28 end at 6.28 * 24 / 25 = 6.03. The noise moves a
    // point along its radius.
    const double a = from + (to - from) * i / n, d = r + noise * off(random);
    p.x.push_back(cx + d * std::cos(a));
    p.y.push_back(cy + d * std::sin(a));
  }
  return p;
}

int32_t fit(const Points& p, int32_t shape, std::vector<double>& result, double& rms) {
  // Refilled on each call, so that values of an earlier fit cannot pass for new ones when a test
  // reuses the vector for several shapes.
  result.assign(5, -7);
  rms = -7;
  return fitShape(p.x.data(), p.y.data(), static_cast<int32_t>(p.x.size()), shape, result.data(),
                  &rms);
}

struct CircleCase {
  double cx, cy, r;
  int n;
  double arc;  // radians covered
  // A short arc pins the circle down poorly, so tolerances belong to the case: 1.5 radians at
  // noise 0.2 gets 1.5 for the centre, a nearly full turn at noise 0.5 gets 0.25.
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
    // The mean is over the number of points, not reduced by the three fitted parameters, and the
    // distances are those to the returned circle.
    EXPECT_NEAR(rms, std::sqrt(least / p.x.size()), 1e-12 * (1 + rms));
    if (c.noise == 0) {
      // Exact points need an absolute bound, because the relative one below would become 0 and
      // reject mere rounding.
      EXPECT_LT(rms, 1e-9);
      continue;
    }
    EXPECT_NEAR(rms, c.noise, 0.5 * c.noise);
    // The step scales with the radius, 0.005 for a radius of 50. Each move changes one of x, y and
    // r.
    const double step = 1e-4 * c.r;
    for (const cv::Vec3d& move :
         {cv::Vec3d(step, 0, 0), cv::Vec3d(-step, 0, 0), cv::Vec3d(0, step, 0),
          cv::Vec3d(0, -step, 0), cv::Vec3d(0, 0, step), cv::Vec3d(0, 0, -step)})
      EXPECT_GT(sumOfSquares(circle[0] + move[0], circle[1] + move[1], circle[2] + move[2]), least);
  }
}

INSTANTIATE_TEST_SUITE_P(ExactAndNoisy, MeasureFitCircle,
                         ::testing::Values(CircleCase{12.5, -3.25, 7, 3, 4, 0, 1e-9, 1e-9},
                                           CircleCase{1e4, 2e4, 150, 40, 6.28, 0, 1e-7, 1e-7},
                                           CircleCase{200, 150, 50, 100, 6.28, 0.5, 0.25, 0.2},
                                           CircleCase{-40, 60, 80, 30, 1.5, 0.2, 1.5, 1.5},
                                           CircleCase{0, 0, 5, 12, 6.28, 0.05, 0.06, 0.05}));

TEST(MeasureFitShapes, LineEllipseAndRectangleAreOpenCVsFits) {
  const Points p = onCircle(30, 40, 20, 25, 0, 6.28, 0.8, 3);
  std::vector<double> result;
  double rms;

  ASSERT_EQ(fit(p, OCUVEX_SHAPE_LINE, result, rms), 0);
  cv::Vec4f line;
  cv::fitLine(p.asFloats(), line, cv::DIST_L2, 0, 0.01, 0.01);
  // Widening a float to double is exact, so equality holds only if the call returns the very
  // floats of cv::fitLine with these distance and accuracy arguments.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(result[k], line[k]);
  EXPECT_EQ(result[4], -7);
  double sum = 0;
  // The cross product of the offset from the line's point (line[2], line[3]) with its direction
  // (line[0], line[1]) is the perpendicular distance. It needs no division because fitLine returns
  // a unit direction.
  for (size_t i = 0; i < p.x.size(); ++i)
    sum += std::pow((p.x[i] - line[2]) * line[1] - (p.y[i] - line[3]) * line[0], 2);
  EXPECT_NEAR(rms, std::sqrt(sum / p.x.size()), 1e-9);

  ASSERT_EQ(fit(p, OCUVEX_SHAPE_ELLIPSE, result, rms), 0);
  const cv::RotatedRect ellipse = cv::fitEllipse(p.asFloats());
  EXPECT_EQ(result, (std::vector<double>{ellipse.center.x, ellipse.center.y, ellipse.size.width,
                                         ellipse.size.height, ellipse.angle}));
  EXPECT_EQ(rms, -1);

  ASSERT_EQ(fit(p, OCUVEX_SHAPE_RECTANGLE, result, rms), 0);
  const cv::RotatedRect box = cv::minAreaRect(p.asFloats());
  EXPECT_EQ(result, (std::vector<double>{box.center.x, box.center.y, box.size.width,
                                         box.size.height, box.angle}));
  EXPECT_EQ(rms, -1);
}

TEST(MeasureFitShapes, PointsOnALineFitTheLineExactly) {
  // The points lie on y = x / 2 + 1.5, so the direction is (2, 1) / sqrt(5) or its opposite. Hence
  // the absolute value for the x part, while y / x is 0.5 with either sign.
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

TEST_P(MeasureFitRefusals, AreBadParametersThatChangeNothing) {
  std::vector<double> result;
  double rms;
  EXPECT_EQ(fit(GetParam().points, GetParam().shape, result, rms), 21) << GetParam().what;
  EXPECT_EQ(result, std::vector<double>(5, -7));
  EXPECT_EQ(rms, -7);
}

// A row has enough points for its shape unless their number is the fault, so the count cannot hide
// the check meant: the NAN row has three points for a circle, and the infinite one two for a line.
// The collinear row lies on y = 2x + 1.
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
  EXPECT_EQ(fitShape(nullptr, nullptr, 0, 9, nullptr, nullptr), 2) << "null before the shape";
  EXPECT_EQ(fitShape(x, y, 0, OCUVEX_SHAPE_RECTANGLE, result, &rms), 21) << "no point";
}

}  // namespace
