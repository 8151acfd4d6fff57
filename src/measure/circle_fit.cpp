// The geometric least-squares circle. The circle is held in its algebraic parameters a = (A, B,
// C, D) of A (x^2 + y^2) + B x + C y + D = 0 with B^2 + C^2 - 4AD = 1 (Pratt's normalisation, as
// Gander, Golub and Strebel and Chernov and Lesort fit in it): a straight line is A = 0, so the
// flattest arc keeps well-conditioned parameters where centre and radius run off to infinity, and
// a point's distance from the circle, 2P / (1 + sqrt(1 + 4AP)) with P = a . (x^2 + y^2, x, y, 1),
// is computed without cancellation at any radius.
#include "measure/circle_fit.h"

#include <algorithm>
#include <cmath>

namespace ocuvex {

namespace {

using Parameters = cv::Vec4d;

// The points about their mean and in units of their spread, so that the fit's sums are of order 1
// wherever the points lie and however far apart they are.
struct Scaled {
  std::vector<cv::Point2d> points;
  cv::Point2d mean;
  double spread;
};

Scaled scaled(const std::vector<cv::Point2d>& points) {
  Scaled s{points, {0, 0}, 0};
  const double n = static_cast<double>(points.size());
  for (const cv::Point2d& p : points) s.mean += p / n;
  for (cv::Point2d& p : s.points) {
    p -= s.mean;
    s.spread += p.dot(p) / n;
  }
  s.spread = std::sqrt(s.spread);
  for (cv::Point2d& p : s.points) p /= s.spread;
  return s;
}

// The scatter of centred points: its axes' directions and sizes.
struct Scatter {
  double larger, smaller, angle;
};

Scatter scatterOf(const std::vector<cv::Point2d>& points) {
  double sxx = 0, syy = 0, sxy = 0;
  for (const cv::Point2d& p : points) {
    sxx += p.x * p.x;
    syy += p.y * p.y;
    sxy += p.x * p.y;
  }
  const double half = (sxx + syy) / 2, spread = std::hypot((sxx - syy) / 2, sxy);
  return {half + spread, half - spread, 0.5 * std::atan2(2 * sxy, sxx - syy)};
}

// All on one line (or in one place): the scatter's smaller axis vanishes against the larger.
bool onOneLine(const Scatter& scatter) {
  return !(scatter.larger > 0) || scatter.smaller <= 1e-12 * scatter.larger;
}

bool normalised(Parameters& a) {
  const double square = a[1] * a[1] + a[2] * a[2] - 4 * a[0] * a[3];
  if (!(square > 0) || !std::isfinite(square)) return false;
  a /= std::sqrt(square);
  return std::isfinite(a[0] + a[1] + a[2] + a[3]);
}

double algebraic(const Parameters& a, const cv::Point2d& p) {
  return a[0] * p.dot(p) + a[1] * p.x + a[2] * p.y + a[3];
}

// The signed distance of p from the circle (a normalised).
double distance(const Parameters& a, const cv::Point2d& p) {
  const double value = algebraic(a, p);
  return 2 * value / (1 + std::sqrt(std::max(0.0, 1 + 4 * a[0] * value)));
}

double sumOfSquares(const Parameters& a, const std::vector<cv::Point2d>& points) {
  double sum = 0;
  for (const cv::Point2d& p : points) sum += distance(a, p) * distance(a, p);
  return sum;
}

// Taubin's algebraic circle of centred points, from the root of its characteristic polynomial
// that Newton's method reaches from 0 (Chernov's solution), in algebraic parameters, which stay
// finite when the circle is a line.
bool taubinCircle(const std::vector<cv::Point2d>& points, Parameters& a) {
  double mxx = 0, myy = 0, mxy = 0, mxz = 0, myz = 0, mzz = 0;
  for (const cv::Point2d& p : points) {
    const double z = p.dot(p);
    mxx += p.x * p.x;
    myy += p.y * p.y;
    mxy += p.x * p.y;
    mxz += p.x * z;
    myz += p.y * z;
    mzz += z * z;
  }
  const double n = static_cast<double>(points.size());
  mxx /= n, myy /= n, mxy /= n, mxz /= n, myz /= n, mzz /= n;
  const double mz = mxx + myy, covXY = mxx * myy - mxy * mxy, varZ = mzz - mz * mz;
  const double a3 = 4 * mz, a2 = -3 * mz * mz - mzz,
               a1 = varZ * mz + 4 * covXY * mz - mxz * mxz - myz * myz,
               a0 = mxz * (mxz * myy - myz * mxy) + myz * (myz * mxx - mxz * mxy) - varZ * covXY;
  double x = 0, y = a0;
  for (int step = 0; step < 100; ++step) {
    const double slope = a1 + x * (2 * a2 + 3 * a3 * x), next = x - y / slope;
    if (next == x || !std::isfinite(next)) break;
    const double value = a0 + next * (a1 + next * (a2 + next * a3));
    if (std::abs(value) >= std::abs(y)) break;
    x = next;
    y = value;
  }
  const double det = x * x - x * mz + covXY;
  a = Parameters(det, -(mxz * (myy - x) - myz * mxy), -(myz * (mxx - x) - mxz * mxy), -det * mz);
  return normalised(a);
}

// The orthogonal least-squares line of centred points (through their mean, A = 0).
Parameters lineOf(const Scatter& scatter) {
  return Parameters(0, -std::sin(scatter.angle), std::cos(scatter.angle), 0);
}

// One point's distance and its gradient with respect to a, taken through the normalisation
// a / sqrt(B^2 + C^2 - 4AD), so that the gradient is orthogonal to a (a's scale changes nothing).
double residual(const Parameters& a, const cv::Point2d& p, cv::Vec4d& gradient) {
  const double value = algebraic(a, p);
  // 1 + 4AP = (2A |p - c|)^2: its root vanishes only for a point on the centre.
  const double root = std::sqrt(std::max(0.0, 1 + 4 * a[0] * value)), q = std::max(root, 1e-8);
  const double byValue = 2 / (1 + root) - 4 * a[0] * value / (q * (1 + root) * (1 + root));
  const double byA = -4 * value * value / (q * (1 + root) * (1 + root));
  const cv::Vec4d direct = byValue * cv::Vec4d(p.dot(p), p.x, p.y, 1) + cv::Vec4d(byA, 0, 0, 0);
  const cv::Vec4d scale(-2 * a[3], a[1], a[2], -2 * a[0]);
  gradient = direct - direct.dot(a) * scale;
  return 2 * value / (1 + root);
}

// Levenberg-Marquardt on the sum of squared distances: a step is taken only when it lowers the
// sum, the damping shrinking after a step taken and growing after one refused; it ends when a
// step moves the parameters less than 1e-12 of their size, the damping has grown past any use,
// or after 200 trials.
Parameters refined(const std::vector<cv::Point2d>& points, Parameters a) {
  double sum = sumOfSquares(a, points), damping = 1e-3;
  for (int trial = 0; trial < 200 && sum > 0 && damping < 1e12; ++trial) {
    cv::Matx44d normal = cv::Matx44d::zeros();
    cv::Vec4d slope(0, 0, 0, 0);
    for (const cv::Point2d& p : points) {
      cv::Vec4d j;
      const double d = residual(a, p, j);
      for (int r = 0; r < 4; ++r) {
        slope[r] += d * j[r];
        for (int c = r; c < 4; ++c) normal(r, c) += j[r] * j[c];
      }
    }
    for (int r = 1; r < 4; ++r)
      for (int c = 0; c < r; ++c) normal(r, c) = normal(c, r);
    // a's own direction changes no distance: held by a term of the matrix's size, so that the
    // step keeps the normalisation.
    const double size = cv::trace(normal) + 1e-300;
    bool lower = false;
    for (; !lower && damping < 1e12; damping *= 10) {
      cv::Matx44d system = normal + (size / a.dot(a)) * (a * a.t());
      for (int k = 0; k < 4; ++k) system(k, k) += damping * (normal(k, k) + 1e-12 * size);
      cv::Vec4d move;
      if (!cv::solve(system, -slope, move, cv::DECOMP_CHOLESKY)) continue;
      Parameters next = a + move;
      if (!normalised(next)) continue;
      const double nextSum = sumOfSquares(next, points);
      if (!(nextSum < sum)) continue;
      lower = true;
      const bool settled = cv::norm(move) < 1e-12 * cv::norm(a);
      a = next;
      sum = nextSum;
      damping = std::max(damping / 100, 1e-15);
      if (settled) return a;
    }
    if (!lower) break;
  }
  return a;
}

}  // namespace

bool leastSquaresCircle(const std::vector<cv::Point2d>& points, FittedCircle& circle) {
  if (points.size() < 3) return false;
  const Scaled s = scaled(points);
  const Scatter scatter = scatterOf(s.points);
  if (!(s.spread > 0) || !std::isfinite(s.spread) || onOneLine(scatter)) return false;
  // From Taubin's circle and, for an arc flatter than a circle of twice the points' spread
  // (where the sum may have a second minimum nearer the line), from the line too: the lower of
  // the minima they reach.
  Parameters best;
  const bool taubin = taubinCircle(s.points, best);
  if (taubin) best = refined(s.points, best);
  if (!taubin || !(std::abs(best[0]) > 0.25)) {
    const Parameters fromLine = refined(s.points, lineOf(scatter));
    if (!taubin || sumOfSquares(fromLine, s.points) < sumOfSquares(best, s.points)) best = fromLine;
  }
  if (!(std::abs(best[0]) * 2 * kLineLikeRadius > 1)) return false;
  circle.radius = s.spread / (2 * std::abs(best[0]));
  circle.x = s.mean.x - s.spread * best[1] / (2 * best[0]);
  circle.y = s.mean.y - s.spread * best[2] / (2 * best[0]);
  circle.rmsDistance = s.spread * std::sqrt(sumOfSquares(best, s.points) / s.points.size());
  return std::isfinite(circle.x) && std::isfinite(circle.y) && std::isfinite(circle.radius) &&
         circle.radius > 0;
}

}  // namespace ocuvex
