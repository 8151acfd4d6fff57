// Shapes through measured points: a line, a circle, an ellipse or a rectangle.
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"

using namespace ocuvex;

namespace {

// Fits a line, circle, ellipse or rectangle to n points, writing its parameters to result and a
// root-mean-square distance beside them. fitShape checks the input and picks the path. A circle is
// solved in coordinates relative to the points' mean: an algebraic fit gives the start,
// Gauss-Newton steps refine it, and the mean is added back at the end. The other shapes go to
// OpenCV as single-precision points.
struct Circle {
  double x, y, r;
};

// The fewest points each fit accepts. The default serves the rectangle, which a single point
// already satisfies with zero size.
int leastPoints(int32_t shape) {
  switch (shape) {
    case OCUVEX_SHAPE_LINE: return 2;
    case OCUVEX_SHAPE_CIRCLE: return 3;
    case OCUVEX_SHAPE_ELLIPSE: return 5;
    default: return 1;
  }
}

// Points taken relative to their mean, which keeps the circle's sums well conditioned far from
// the origin.
struct Centred {
  std::vector<cv::Point2d> points;
  cv::Point2d mean;
};

Centred centred(const double* x, const double* y, int32_t n) {
  Centred c{std::vector<cv::Point2d>(n), {0, 0}};
  // Dividing each point by n before adding keeps the running sum within the size of the
  // coordinates.
  for (int32_t i = 0; i < n; ++i) c.mean += cv::Point2d(x[i], y[i]) / n;
  for (int32_t i = 0; i < n; ++i) c.points[i] = cv::Point2d(x[i], y[i]) - c.mean;
  return c;
}

// All on one line (or in one place): the scatter's smaller axis vanishes against the larger.
bool onOneLine(const std::vector<cv::Point2d>& points) {
  double sxx = 0, syy = 0, sxy = 0;
  for (const cv::Point2d& p : points) {
    sxx += p.x * p.x;
    syy += p.y * p.y;
    sxy += p.x * p.y;
  }
  // The two eigenvalues of the 2 x 2 scatter matrix are half + spread and half - spread. For (-1,
  // 0), (0, 0), (1, 0), sxx is 2 and the rest 0, giving 2 and 0: one line.
  const double half = (sxx + syy) / 2, spread = std::hypot((sxx - syy) / 2, sxy);
  const double larger = half + spread, smaller = half - spread;
  // The first test catches coinciding points, whose scatter is zero, and NaN. The second is
  // relative, so the unit of the coordinates doesn't matter.
  return !(larger > 0) || smaller <= 1e-12 * larger;
}

// The algebraic (Kasa) circle: x^2 + y^2 + D x + E y + F = 0 in the least-squares sense.
Circle algebraicCircle(const std::vector<cv::Point2d>& points) {
  cv::Mat a(static_cast<int>(points.size()), 3, CV_64F), b(a.rows, 1, CV_64F);
  for (int i = 0; i < a.rows; ++i) {
    a.at<double>(i, 0) = points[i].x;
    a.at<double>(i, 1) = points[i].y;
    a.at<double>(i, 2) = 1;
    b.at<double>(i) = -(points[i].x * points[i].x + points[i].y * points[i].y);
  }
  cv::Mat solution;
  cv::solve(a, b, solution, cv::DECOMP_SVD);
  // Completing the square gives the centre (-D/2, -E/2) and r^2 = cx^2 + cy^2 - F. Points on the
  // unit circle give D = E = 0 and F = -1, hence r = 1. The max keeps rounding from handing sqrt a
  // negative number.
  const double cx = -solution.at<double>(0) / 2, cy = -solution.at<double>(1) / 2;
  return {cx, cy, std::sqrt(std::max(0.0, cx * cx + cy * cy - solution.at<double>(2)))};
}

// Gauss-Newton on the geometric distances |p - c| - r until a step moves the circle less than
// 1e-12 of its size, or after 100 steps.
Circle refinedCircle(const std::vector<cv::Point2d>& points, Circle circle) {
  for (int step = 0; step < 100; ++step) {
    cv::Matx33d normal = cv::Matx33d::zeros();
    cv::Vec3d gradient(0, 0, 0);
    for (const cv::Point2d& p : points) {
      const double dx = p.x - circle.x, dy = p.y - circle.y, distance = std::hypot(dx, dy);
      // A point on the centre pulls in no direction.
      const cv::Vec3d j =
          distance > 0 ? cv::Vec3d(-dx / distance, -dy / distance, -1) : cv::Vec3d(0, 0, -1);
      // Positive outside the circle, negative inside; j holds its derivatives by centre x, centre
      // y and radius.
      const double residual = distance - circle.r;
      normal += j * j.t();
      gradient += j * residual;
    }
    cv::Mat solution;
    // Solves the normal equations for the step. Cholesky fails if the matrix is not positive
    // definite; the circle reached so far is then kept.
    if (!cv::solve(cv::Mat(normal), cv::Mat(-gradient), solution, cv::DECOMP_CHOLESKY)) break;
    const cv::Vec3d move(solution.at<double>(0), solution.at<double>(1), solution.at<double>(2));
    if (!std::isfinite(move[0] + move[1] + move[2])) break;
    circle = {circle.x + move[0], circle.y + move[1], circle.r + move[2]};
    const double size = std::sqrt(circle.x * circle.x + circle.y * circle.y + circle.r * circle.r);
    if (cv::norm(move) < 1e-12 * size) break;
  }
  return circle;
}

double rmsCircleDistance(const std::vector<cv::Point2d>& points, const Circle& circle) {
  double sum = 0;
  for (const cv::Point2d& p : points) {
    const double d = std::hypot(p.x - circle.x, p.y - circle.y) - circle.r;
    sum += d * d;
  }
  return std::sqrt(sum / points.size());
}

int32_t fitCircle(const double* x, const double* y, int32_t n, double* result,
                  double* rmsDistance) {
  const Centred c = centred(x, y, n);
  // Collinear points determine no circle; this returns before either output is written.
  if (onOneLine(c.points)) return kBadParameter;
  const Circle circle = refinedCircle(c.points, algebraicCircle(c.points));
  // Undoes the centring. The radius is unaffected by the shift, and the distances below are
  // measured in centred coordinates, to match c.points.
  result[0] = circle.x + c.mean.x;
  result[1] = circle.y + c.mean.y;
  result[2] = circle.r;
  *rmsDistance = rmsCircleDistance(c.points, circle);
  return kOk;
}

std::vector<cv::Point2f> floatPoints(const double* x, const double* y, int32_t n) {
  std::vector<cv::Point2f> points(n);
  for (int32_t i = 0; i < n; ++i) points[i] = cv::Point2f(float(x[i]), float(y[i]));
  return points;
}

int32_t fitLine(const double* x, const double* y, int32_t n, double* result, double* rmsDistance) {
  cv::Vec4f line;
  // Returns a unit direction in line[0..1] and a point on the line in line[2..3]; fitShape's
  // result receives them in that order.
  cv::fitLine(floatPoints(x, y, n), line, cv::DIST_L2, 0, 0.01, 0.01);
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Distance from the line: the cross product with its unit direction.
    const double d = (x[i] - line[2]) * line[1] - (y[i] - line[3]) * line[0];
    sum += d * d;
  }
  for (int k = 0; k < 4; ++k) result[k] = line[k];
  *rmsDistance = std::sqrt(sum / n);
  return kOk;
}

// Shared by ellipse and rectangle: centre, full side or axis lengths, and angle in degrees. No
// distance is computed for these shapes, which -1 marks.
void writeRotatedRect(const cv::RotatedRect& box, double* result, double* rmsDistance) {
  result[0] = box.center.x;
  result[1] = box.center.y;
  result[2] = box.size.width;
  result[3] = box.size.height;
  result[4] = box.angle;
  *rmsDistance = -1;
}

}  // namespace

extern "C" {

// The caller's result array must hold 4 values for a line, 3 for a circle and 5 for an ellipse or
// rectangle.
int32_t fitShape(const double* x, const double* y, int32_t n, int32_t shape, double* result,
                 double* rmsDistance) {
  if (!x || !y || !result || !rmsDistance) return kNoData;
  return guarded([&] {
    // The least count is at least 1, so zero or negative n stops here, before any division by n or
    // sizing of a vector.
    if (shape < OCUVEX_SHAPE_LINE || shape > OCUVEX_SHAPE_RECTANGLE || n < leastPoints(shape))
      return int32_t{kBadParameter};
    // One NaN or infinity would spread through the mean and every sum built on it.
    for (int32_t i = 0; i < n; ++i)
      if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return int32_t{kBadParameter};
    switch (shape) {
      case OCUVEX_SHAPE_LINE: return fitLine(x, y, n, result, rmsDistance);
      case OCUVEX_SHAPE_CIRCLE: return fitCircle(x, y, n, result, rmsDistance);
      case OCUVEX_SHAPE_ELLIPSE:
        writeRotatedRect(cv::fitEllipse(floatPoints(x, y, n)), result, rmsDistance);
        return int32_t{kOk};
      default:
        writeRotatedRect(cv::minAreaRect(floatPoints(x, y, n)), result, rmsDistance);
        return int32_t{kOk};
    }
  });
}

}  // extern "C"
