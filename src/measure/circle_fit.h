// The geometric least-squares circle, shared by fitShape and the spokes of findCircle.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace ocuvex {

struct FittedCircle {
  double x, y, radius, rmsDistance;
};

// The circle that minimises the sum of squared distances |p - c| - r over the points. False when
// the points lie on one line (or in one place), or when no circle fits them better than their
// line does to the precision of doubles (a radius beyond kLineLikeRadius times their spread).
bool leastSquaresCircle(const std::vector<cv::Point2d>& points, FittedCircle& circle);

// The radius, in units of the points' spread (their root mean square distance from their mean),
// beyond which a circle is taken for a straight line.
constexpr double kLineLikeRadius = 1e12;

}  // namespace ocuvex
