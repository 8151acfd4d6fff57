// Shapes through measured points: a line, a circle, an ellipse or a rectangle.
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"
#include "measure/circle_fit.h"

using namespace ocuvex;

namespace {

// The default serves the rectangle; its 1 also makes fitShape refuse an n that is zero or
// negative.
int leastPoints(int32_t shape) {
  switch (shape) {
    case OCUVEX_SHAPE_LINE: return 2;
    case OCUVEX_SHAPE_CIRCLE: return 3;
    case OCUVEX_SHAPE_ELLIPSE: return 5;
    default: return 1;
  }
}

// Keeps the points in double precision, unlike the other shapes. On failure result and rmsDistance
// stay untouched.
int32_t fitCircle(const double* x, const double* y, int32_t n, double* result,
                  double* rmsDistance) {
  std::vector<cv::Point2d> points(n);
  for (int32_t i = 0; i < n; ++i) points[i] = cv::Point2d(x[i], y[i]);
  FittedCircle circle;
  if (!leastSquaresCircle(points, circle)) return kBadParameter;
  result[0] = circle.x;
  result[1] = circle.y;
  result[2] = circle.radius;
  *rmsDistance = circle.rmsDistance;
  return kOk;
}

// Narrows the points to the single precision in which OpenCV fits the line, the ellipse and the
// rectangle.
std::vector<cv::Point2f> floatPoints(const double* x, const double* y, int32_t n) {
  std::vector<cv::Point2f> points(n);
  for (int32_t i = 0; i < n; ++i) points[i] = cv::Point2f(float(x[i]), float(y[i]));
  return points;
}

// Writes the unit direction to result[0] and result[1], and a point on the line to result[2] and
// result[3]. The line is fitted to float points, but the RMS distance is measured from the
// caller's doubles. For direction (1, 0) through (0, 0), the point (5, 3) gives d = 5 * 0 - 3 * 1
// = -3 and adds 9 to the sum.
int32_t fitLine(const double* x, const double* y, int32_t n, double* result, double* rmsDistance) {
  cv::Vec4f line;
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

// Writes centre, full side lengths (for an ellipse its whole axes, not the half axes) and the
// angle in degrees. The RMS distance of -1, which no real distance can take, says that none was
// computed.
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

int32_t fitShape(const double* x, const double* y, int32_t n, int32_t shape, double* result,
                 double* rmsDistance) {
  if (!x || !y || !result || !rmsDistance) return kNoData;
  return guarded([&] {
    // The shape's range is checked first, so the default cases here and in leastPoints can only
    // mean the rectangle.
    if (shape < OCUVEX_SHAPE_LINE || shape > OCUVEX_SHAPE_RECTANGLE || n < leastPoints(shape))
      return int32_t{kBadParameter};
    // One NaN or infinity would spread through the sums of a fit and spoil the whole result.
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
