// Rakes: a straight edge from a row of calipers across an expected line (findLine), a round edge
// from spokes (findCircle). Each caliper gives its strongest edge; the points are fitted by least
// squares on the points a consensus keeps, so that stray edges on some calipers do not move the
// result.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "frame/frame.h"
#include "frame/parameters.h"
#include "frame/results.h"
#include "measure/caliper.h"
#include "measure/circle_fit.h"

using namespace ocuvex;

namespace {

// The samples i = from..to of the search line p0 + i u, i = 0..floor(length), whose points lie
// inside the image; false when there are none.
bool insideSamples(const cv::Mat& grey, cv::Point2d p0, cv::Point2d u, double length, int& from,
                   int& to) {
  double low = 0, high = std::floor(length);
  const double start[2] = {p0.x, p0.y}, step[2] = {u.x, u.y},
               end[2] = {grey.cols - 1.0, grey.rows - 1.0};
  for (int axis = 0; axis < 2; ++axis) {
    if (step[axis] == 0) {
      if (start[axis] < 0 || start[axis] > end[axis]) return false;
      continue;
    }
    const double a = -start[axis] / step[axis], b = (end[axis] - start[axis]) / step[axis];
    low = std::max(low, std::min(a, b));
    high = std::min(high, std::max(a, b));
  }
  if (!(low <= high)) return false;
  from = static_cast<int>(std::ceil(low));
  to = static_cast<int>(std::floor(high));
  // The rounding of the bounds: each end's point itself inside.
  while (from <= to && !insideImage(p0 + from * u, grey)) ++from;
  while (to >= from && !insideImage(p0 + to * u, grey)) --to;
  return from <= to;
}

// The strongest edge on the search line p0 + s u, s = 0..length, cut to the image: its point, or
// none when fewer than 3 samples lie inside or no edge is found.
bool strongestEdge(const cv::Mat& grey, cv::Point2d p0, cv::Point2d u, double length, double sigma,
                   double minStrength, int32_t polarity, cv::Point2d& point) {
  int from = 0, to = -1;
  if (!insideSamples(grey, p0, u, length, from, to) || to - from + 1 < 3) return false;
  const std::vector<Edge> edges =
      edgesOf(slope(sampleBand(grey, p0, u, from, to, 1), sigma), minStrength, polarity);
  if (edges.empty()) return false;
  const Edge strongest = *std::max_element(edges.begin(), edges.end(), [](auto& a, auto& b) {
    return std::abs(a.strength) < std::abs(b.strength);
  });
  point = p0 + (from + strongest.position) * u;
  return true;
}

// ---- the consensus ------------------------------------------------------------------------

// Up to `most` indices of n spread evenly from the first to the last.
std::vector<size_t> spread(size_t n, size_t most) {
  const size_t m = std::min(n, most);
  std::vector<size_t> picked(m);
  for (size_t k = 0; k < m; ++k) picked[k] = m == 1 ? 0 : (k * (n - 1) + (m - 1) / 2) / (m - 1);
  return picked;
}

double medianOfSquares(std::vector<double> squares) {
  const auto middle = squares.begin() + squares.size() / 2;
  std::nth_element(squares.begin(), middle, squares.end());
  return *middle;
}

// The points kept are those within 3 times the points' scale of the shape, and never within less
// than kLeastBand, so that the points of a clean edge are not dropped for the rounding of a few
// hundredths of a pixel. The first scale is the least median of squares' (Rousseeuw and Leroy:
// 1.4826 (1 + 5 / (n - p)) sqrt(median)), each later one that of the least-squares fit of the
// points kept, sqrt(sum d^2 / (m - p)) over its m points (the median of the best of many
// candidates runs low).
constexpr double kLeastBand = 0.1;

double keepingBand(double scale) { return std::max(3 * scale, kLeastBand); }

double medianScale(double median, size_t n, size_t parameters) {
  if (n <= parameters) return INFINITY;
  return 1.4826 * (1 + 5.0 / (n - parameters)) * std::sqrt(median);
}

template <class Shape>
double fitScale(const std::vector<cv::Point2d>& points, const Shape& shape, size_t parameters) {
  if (points.size() <= parameters) return INFINITY;
  double sum = 0;
  for (const cv::Point2d& p : points) sum += shape.distance(p) * shape.distance(p);
  return std::sqrt(sum / (points.size() - parameters));
}

// Least squares on the points kept, kept again from that fit and its scale until they stop
// changing (at most 10 rounds): the shape ends as the fit of the points kept. Shape has
// distance(point) and refit(points), false when the points fit no shape; `parameters` is its
// number of parameters.
template <class Shape>
bool keepAndFit(const std::vector<cv::Point2d>& points, Shape& shape, double scale,
                size_t parameters, std::vector<cv::Point2d>& kept) {
  std::vector<bool> was(points.size(), false);
  for (int round = 0; round < 10; ++round) {
    const double band = keepingBand(scale);
    std::vector<bool> is(points.size());
    std::vector<cv::Point2d> within;
    for (size_t i = 0; i < points.size(); ++i)
      if ((is[i] = std::abs(shape.distance(points[i])) <= band)) within.push_back(points[i]);
    if (round > 0 && is == was) return true;
    if (!shape.refit(within)) return false;
    kept = std::move(within);
    was = std::move(is);
    scale = fitScale(kept, shape, parameters);
  }
  return true;
}

// ---- the line -----------------------------------------------------------------------------

struct RakeLine {
  cv::Point2d point, direction;
  double distance(cv::Point2d p) const { return (p - point).cross(direction); }
  // The orthogonal least-squares line: through the mean along the scatter's major axis.
  bool refit(const std::vector<cv::Point2d>& points) {
    if (points.size() < 2) return false;
    cv::Point2d mean(0, 0);
    for (const cv::Point2d& p : points) mean += p / static_cast<double>(points.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (const cv::Point2d& p : points) {
      sxx += (p.x - mean.x) * (p.x - mean.x);
      syy += (p.y - mean.y) * (p.y - mean.y);
      sxy += (p.x - mean.x) * (p.y - mean.y);
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    point = mean;
    direction = {std::cos(angle), std::sin(angle)};
    return true;
  }
};

// The line through two points of a spread of up to 24 that leaves the least median of squared
// distances.
RakeLine consensusLine(const std::vector<cv::Point2d>& points, double& median) {
  const std::vector<size_t> picked = spread(points.size(), 24);
  RakeLine best{points.front(), {1, 0}};
  median = INFINITY;
  std::vector<double> squares(points.size());
  for (size_t a = 0; a < picked.size(); ++a)
    for (size_t b = a + 1; b < picked.size(); ++b) {
      const cv::Point2d along = points[picked[b]] - points[picked[a]];
      const double length = std::hypot(along.x, along.y);
      if (!(length > 0)) continue;
      const RakeLine line{points[picked[a]], along / length};
      for (size_t i = 0; i < points.size(); ++i)
        squares[i] = line.distance(points[i]) * line.distance(points[i]);
      const double m = medianOfSquares(squares);
      if (m < median) median = m, best = line;
    }
  return best;
}

// ---- the circle ---------------------------------------------------------------------------

struct RakeCircle {
  FittedCircle circle;
  double distance(cv::Point2d p) const {
    return std::hypot(p.x - circle.x, p.y - circle.y) - circle.radius;
  }
  bool refit(const std::vector<cv::Point2d>& points) { return leastSquaresCircle(points, circle); }
};

// The circle through three points (false when they lie on one line).
bool throughThree(cv::Point2d a, cv::Point2d b, cv::Point2d c, FittedCircle& circle) {
  const cv::Point2d ab = b - a, ac = c - a;
  const double twice = 2 * ab.cross(ac);
  if (!(std::abs(twice) > 1e-12 * (ab.dot(ab) + ac.dot(ac)))) return false;
  const cv::Point2d centre = a + cv::Point2d(ac.y * ab.dot(ab) - ab.y * ac.dot(ac),
                                             ab.x * ac.dot(ac) - ac.x * ab.dot(ab)) /
                                     twice;
  circle = {centre.x, centre.y, std::hypot(a.x - centre.x, a.y - centre.y), 0};
  return true;
}

// The circle through three points of a spread of up to 12 that leaves the least median of squared
// distances.
bool consensusCircle(const std::vector<cv::Point2d>& points, RakeCircle& best, double& median) {
  const std::vector<size_t> picked = spread(points.size(), 12);
  median = INFINITY;
  std::vector<double> squares(points.size());
  for (size_t a = 0; a < picked.size(); ++a)
    for (size_t b = a + 1; b < picked.size(); ++b)
      for (size_t c = b + 1; c < picked.size(); ++c) {
        RakeCircle candidate;
        if (!throughThree(points[picked[a]], points[picked[b]], points[picked[c]],
                          candidate.circle))
          continue;
        for (size_t i = 0; i < points.size(); ++i)
          squares[i] = candidate.distance(points[i]) * candidate.distance(points[i]);
        const double m = medianOfSquares(squares);
        if (m < median) median = m, best = candidate;
      }
  return std::isfinite(median);
}

template <class Shape>
double rmsOf(const std::vector<cv::Point2d>& points, const Shape& shape) {
  double sum = 0;
  for (const cv::Point2d& p : points) sum += shape.distance(p) * shape.distance(p);
  return std::sqrt(sum / points.size());
}

bool finiteAll(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

extern "C" {

int32_t findLine(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, double x0,
                 double y0, double x1, double y1, double searchWidth, int32_t calipers,
                 double sigma, double minStrength, int32_t polarity, double* line,
                 double* rmsDistance, int32_t* used) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !line || !rmsDistance || !used) return kNoData;
  if (!checkReadable("findLine", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (const int32_t status = viewUsable(view, image); status != kOk) return status;
    const cv::Point2d p0(x0, y0), p1(x1, y1);
    const double length = std::hypot(x1 - x0, y1 - y0);
    if (!finiteAll({x0, y0, x1, y1}) || !(length >= 2) ||
        !(searchWidth >= 2 && searchWidth <= 1e6) || !within(calipers, 2, 1000) ||
        !(sigma >= 0.5 && sigma <= 50) || !(minStrength >= 0) || polarity < -1 || polarity > 1)
      return int32_t{kBadParameter};

    const cv::Mat grey = caliperImage(view);
    const cv::Point2d u = (p1 - p0) / length, across(-u.y, u.x);
    std::vector<cv::Point2d> points;
    for (int32_t k = 0; k < calipers; ++k) {
      const cv::Point2d centre = p0 + (k + 0.5) / calipers * (p1 - p0);
      cv::Point2d point;
      if (strongestEdge(grey, centre - searchWidth / 2 * across, across, searchWidth, sigma,
                        minStrength, polarity, point))
        points.push_back(point);
    }
    if (points.size() < 2) return int32_t{kNoData};

    double median;
    RakeLine fitted = consensusLine(points, median);
    std::vector<cv::Point2d> kept;
    if (!keepAndFit(points, fitted, medianScale(median, points.size(), 2), 2, kept))
      return int32_t{kNoData};
    // The projections of the expected line's ends on the line found.
    const cv::Point2d q0 =
        fitted.point + (p0 - fitted.point).dot(fitted.direction) * fitted.direction;
    const cv::Point2d q1 =
        fitted.point + (p1 - fitted.point).dot(fitted.direction) * fitted.direction;
    line[0] = q0.x, line[1] = q0.y, line[2] = q1.x, line[3] = q1.y;
    *rmsDistance = rmsOf(kept, fitted);
    *used = static_cast<int32_t>(kept.size());
    return int32_t{kOk};
  });
}

int32_t findCircle(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                   double centreX, double centreY, double innerRadius, double outerRadius,
                   int32_t spokes, double sigma, double minStrength, int32_t polarity,
                   double* circle, double* rmsDistance, int32_t* used) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !circle || !rmsDistance || !used) return kNoData;
  if (!checkReadable("findCircle", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (const int32_t status = viewUsable(view, image); status != kOk) return status;
    if (!finiteAll({centreX, centreY}) || !within(spokes, 3, 3600) || !(innerRadius >= 0) ||
        !(outerRadius - innerRadius >= 2) || !(outerRadius <= 1e6) ||
        !(sigma >= 0.5 && sigma <= 50) || !(minStrength >= 0) || polarity < -1 || polarity > 1)
      return int32_t{kBadParameter};

    const cv::Mat grey = caliperImage(view);
    const cv::Point2d centre(centreX, centreY);
    std::vector<cv::Point2d> points;
    for (int32_t k = 0; k < spokes; ++k) {
      const double angle = 2 * CV_PI * k / spokes;
      const cv::Point2d u(std::cos(angle), std::sin(angle));
      cv::Point2d point;
      if (strongestEdge(grey, centre + innerRadius * u, u, outerRadius - innerRadius, sigma,
                        minStrength, polarity, point))
        points.push_back(point);
    }
    double median;
    RakeCircle fitted;
    if (points.size() < 3 || !consensusCircle(points, fitted, median)) return int32_t{kNoData};
    std::vector<cv::Point2d> kept;
    if (!keepAndFit(points, fitted, medianScale(median, points.size(), 3), 3, kept))
      return int32_t{kNoData};
    circle[0] = fitted.circle.x, circle[1] = fitted.circle.y, circle[2] = fitted.circle.radius;
    *rmsDistance = rmsOf(kept, fitted);
    *used = static_cast<int32_t>(kept.size());
    return int32_t{kOk};
  });
}

}  // extern "C"
