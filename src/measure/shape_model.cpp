// The shape model: the edge points of the model's picture at each pyramid level.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "measure/shape.h"

namespace ocuvex::shape {

namespace {

// How many points the search uses at most: the top level is scanned at every position and
// angle, the levels below only around the candidates.
constexpr size_t kTopSearchPoints = 64;
constexpr size_t kSearchPoints = 128;
// The full-size points the least-squares refinement fits at most.
constexpr size_t kRefinePoints = 3000;
// The model's smaller side, at the smallest scale, that the top level keeps at least.
constexpr double kLeastTopSide = 10;
constexpr int kMostLevels = 6;

struct Candidate {
  int c, r;
  float magnitude, dx, dy;
};

float bilinear(const cv::Mat& image, float x, float y) {
  const int c = std::clamp(static_cast<int>(std::floor(x)), 0, image.cols - 2);
  const int r = std::clamp(static_cast<int>(std::floor(y)), 0, image.rows - 2);
  const float fx = x - c, fy = y - r;
  const float* top = image.ptr<float>(r) + c;
  const float* bottom = image.ptr<float>(r + 1) + c;
  return (1 - fy) * ((1 - fx) * top[0] + fx * top[1]) +
         fy * ((1 - fx) * bottom[0] + fx * bottom[1]);
}

// The vertex of the peak through three samples one step apart, relative to the middle one: the
// parabola through their logarithms (exact for a Gaussian profile) where all three are positive.
float peakOffset(float before, float middle, float after) {
  double shift = 0;
  if (before > 0 && middle > 0 && after > 0) {
    const double lb = std::log(before), lm = std::log(middle), la = std::log(after);
    const double curvature = lb - 2 * lm + la;
    if (curvature < 0) shift = 0.5 * (lb - la) / curvature;
  } else {
    const double curvature = before - 2.0 * middle + after;
    if (curvature < 0) shift = 0.5 * (before - after) / curvature;
  }
  return static_cast<float>(std::clamp(shift, -0.5, 0.5));
}

// The ridges of the gradient magnitude (a pixel at least as strong as its neighbours across the
// edge, as Canny thins) at least `least` strong, away from the picture's own border.
std::vector<Candidate> ridges(const cv::Mat& gx, const cv::Mat& gy, const cv::Mat& magnitude,
                              float least) {
  std::vector<Candidate> found;
  for (int r = 1; r + 1 < magnitude.rows; ++r) {
    const float* m = magnitude.ptr<float>(r);
    const float* up = magnitude.ptr<float>(r - 1);
    const float* down = magnitude.ptr<float>(r + 1);
    for (int c = 1; c + 1 < magnitude.cols; ++c) {
      const float here = m[c];
      if (!(here >= least)) continue;
      const float x = gx.at<float>(r, c), y = gy.at<float>(r, c);
      // The neighbours along the gradient, its direction taken to the nearest 45 degrees.
      const float ax = std::abs(x), ay = std::abs(y);
      float before, after;
      if (ay <= 0.41421356f * ax) {
        before = m[c - 1], after = m[c + 1];
      } else if (ax <= 0.41421356f * ay) {
        before = up[c], after = down[c];
      } else if ((x > 0) == (y > 0)) {
        before = up[c - 1], after = down[c + 1];
      } else {
        before = up[c + 1], after = down[c - 1];
      }
      if (here > before && here >= after) found.push_back({c, r, here, x / here, y / here});
    }
  }
  return found;
}

// The magnitude most of the model's strong edges reach: that of its 99th percentile.
float strongMagnitude(const cv::Mat& magnitude) {
  std::vector<float> values;
  values.reserve(magnitude.total());
  for (int r = 1; r + 1 < magnitude.rows; ++r)
    for (int c = 1; c + 1 < magnitude.cols; ++c) values.push_back(magnitude.at<float>(r, c));
  if (values.empty()) return 0;
  const size_t k = values.size() * 99 / 100;
  std::nth_element(values.begin(), values.begin() + k, values.end());
  return values[k];
}

// At most `most` of the points, spread evenly: the strongest of each square cell, the cells made
// larger until few enough remain.
std::vector<EdgePoint> thinned(const std::vector<EdgePoint>& points,
                               const std::vector<float>& strength, size_t most) {
  if (points.size() <= most) return points;
  for (int cell = 2;; ++cell) {
    std::vector<int> best;  // per cell, the index of its strongest point
    float lowX = 0, lowY = 0;
    for (const EdgePoint& p : points) lowX = std::min(lowX, p.x), lowY = std::min(lowY, p.y);
    struct Key {
      int64_t cell;
      int index;
    };
    std::vector<Key> keys;
    keys.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      const int64_t cx = static_cast<int64_t>((points[i].x - lowX) / cell);
      const int64_t cy = static_cast<int64_t>((points[i].y - lowY) / cell);
      keys.push_back({cy * 100000 + cx, static_cast<int>(i)});
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.cell < b.cell; });
    for (size_t i = 0; i < keys.size();) {
      size_t j = i, strongest = i;
      for (; j < keys.size() && keys[j].cell == keys[i].cell; ++j)
        if (strength[keys[j].index] > strength[keys[strongest].index]) strongest = j;
      best.push_back(keys[strongest].index);
      i = j;
    }
    if (best.size() <= most) {
      std::sort(best.begin(), best.end());
      std::vector<EdgePoint> kept;
      for (int i : best) kept.push_back(points[i]);
      return kept;
    }
  }
}

// The edge points of one level's picture (32-bit float), relative to its centre.
ModelLevel levelOf(const cv::Mat& picture, size_t searchPoints) {
  cv::Mat gx, gy, magnitude;
  cv::Sobel(picture, gx, CV_32F, 1, 0, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
  cv::Sobel(picture, gy, CV_32F, 0, 1, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
  cv::magnitude(gx, gy, magnitude);
  const float least = std::max(kLeastGradient, 0.3f * strongMagnitude(magnitude));
  const double centreX = (picture.cols - 1) / 2.0, centreY = (picture.rows - 1) / 2.0;

  ModelLevel level;
  std::vector<float> strength;
  for (const Candidate& p : ridges(gx, gy, magnitude, least)) {
    // The edge lies where the magnitude peaks across it, to a fraction of a pixel.
    const float before = bilinear(magnitude, p.c - p.dx, p.r - p.dy);
    const float after = bilinear(magnitude, p.c + p.dx, p.r + p.dy);
    const float t = peakOffset(before, p.magnitude, after);
    const EdgePoint point{static_cast<float>(p.c + t * p.dx - centreX),
                          static_cast<float>(p.r + t * p.dy - centreY), p.dx, p.dy};
    level.points.push_back(point);
    strength.push_back(p.magnitude);
    level.radius = std::max(level.radius, std::hypot(double{point.x}, double{point.y}));
  }
  level.search = thinned(level.points, strength, searchPoints);
  level.points = thinned(level.points, strength, kRefinePoints);
  return level;
}

}  // namespace

Model buildModel(const cv::Mat& grey, double scaleMin) {
  Model model;
  model.width = grey.cols;
  model.height = grey.rows;
  cv::Mat picture;
  grey.convertTo(picture, CV_32F);
  ModelLevel full = levelOf(picture, kSearchPoints);
  if (full.points.size() < static_cast<size_t>(kLeastModelPoints)) return model;
  model.levels.push_back(std::move(full));

  const double side = std::min(grey.cols, grey.rows) * scaleMin;
  cv::Mat top;
  for (int level = 1; level <= kMostLevels && side / (1 << level) >= kLeastTopSide; ++level) {
    cv::Mat reducedPicture;
    cv::pyrDown(picture, reducedPicture);
    picture = reducedPicture;
    ModelLevel reduced = levelOf(picture, kSearchPoints);
    if (reduced.search.size() < static_cast<size_t>(kLeastModelPoints)) break;
    model.levels.push_back(std::move(reduced));
    top = picture;
  }
  // The top level is scanned everywhere: fewer points there.
  if (model.levels.size() > 1) model.levels.back() = levelOf(top, kTopSearchPoints);
  return model;
}

}  // namespace ocuvex::shape
