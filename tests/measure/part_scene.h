// A machined plate drawn with exact geometry: its outline with a chamfered corner, two holes and a
// slot, placed by a pose (centre, angle, scale), drawn at 8 times the size and reduced with
// INTER_AREA; then what a camera adds: blur, uneven light and noise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace part_scene {

struct Placement {
  double x, y, angle, scale;
};

constexpr int kSupersample = 8;

// The plate's shapes in its own coordinates (pixels, y down, about its centre), at scale 1 with
// the plate `width` x `height`.
inline std::vector<std::vector<cv::Point2d>> plateShapes(double width, double height,
                                                         std::vector<bool>& holes) {
  const double w = width / 2, h = height / 2, chamfer = 0.22 * height;
  std::vector<std::vector<cv::Point2d>> shapes;
  shapes.push_back({{-w, -h}, {w - chamfer, -h}, {w, -h + chamfer}, {w, h}, {-w, h}});
  holes = {false};
  const auto circle = [&](double cx, double cy, double r) {
    std::vector<cv::Point2d> points;
    for (int k = 0; k < 720; ++k) {
      const double t = k * CV_PI / 360;
      points.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    shapes.push_back(points);
    holes.push_back(true);
  };
  circle(-0.27 * width, -0.12 * height, 0.15 * height);
  circle(0.28 * width, 0.18 * height, 0.11 * height);
  // A slot: two half circles joined.
  std::vector<cv::Point2d> slot;
  const double sx = -0.05 * width, sy = 0.22 * height, half = 0.13 * width, r = 0.07 * height;
  for (int k = 0; k <= 180; ++k) {
    const double t = CV_PI / 2 + k * CV_PI / 180;
    slot.push_back({sx - half + r * std::cos(t), sy + r * std::sin(t)});
  }
  for (int k = 0; k <= 180; ++k) {
    const double t = -CV_PI / 2 + k * CV_PI / 180;
    slot.push_back({sx + half + r * std::cos(t), sy + r * std::sin(t)});
  }
  shapes.push_back(slot);
  holes.push_back(true);
  return shapes;
}

// The point of the picture where a plate point lies: q = c + s R(a) p, R(a) = [[cos a, sin a],
// [-sin a, cos a]], as cv::getRotationMatrix2D turns.
inline cv::Point2d placed(const Placement& pose, cv::Point2d p) {
  const double a = pose.angle * CV_PI / 180, c = std::cos(a), s = std::sin(a);
  return {pose.x + pose.scale * (c * p.x + s * p.y), pose.y + pose.scale * (-s * p.x + c * p.y)};
}

// The picture of plates on a background as if drawn at 8 times its size and reduced with
// INTER_AREA: each pixel is the mean of 8 x 8 samples, a sample taking the grey of what its
// centre lies in (a hole, else a plate, else the background). The sample (C, R) of the 8-times
// drawing lies at the picture's ((C - 3.5) / 8, (R - 3.5) / 8), so pixel (c, r) has its centre at
// (c, r). Drawn span by span, without the large drawing in memory.
inline cv::Mat drawPlates(cv::Size size, const std::vector<Placement>& poses, double width,
                          double height, double background, double plate, double hole) {
  struct Outline {
    std::vector<cv::Point2d> points;  // in samples of the 8-times drawing
    bool hole;
  };
  std::vector<Outline> outlines;
  for (const Placement& pose : poses) {
    std::vector<bool> holes;
    const auto shapes = plateShapes(width, height, holes);
    for (size_t i = 0; i < shapes.size(); ++i) {
      Outline outline{{}, holes[i]};
      for (const cv::Point2d& p : shapes[i]) {
        const cv::Point2d q = placed(pose, p);
        outline.points.push_back({q.x * kSupersample + 3.5, q.y * kSupersample + 3.5});
      }
      outlines.push_back(outline);
    }
  }
  const int columns = size.width * kSupersample;
  cv::Mat sums(size, CV_64F, cv::Scalar::all(0));
  std::vector<uint8_t> kind(columns);  // 0 background, 1 plate, 2 hole
  std::vector<double> crossings;
  for (int row = 0; row < size.height * kSupersample; ++row) {
    std::fill(kind.begin(), kind.end(), 0);
    for (int pass = 0; pass < 2; ++pass)
      for (const Outline& outline : outlines) {
        if (outline.hole != (pass == 1)) continue;
        crossings.clear();
        const size_t n = outline.points.size();
        for (size_t i = 0; i < n; ++i) {
          const cv::Point2d a = outline.points[i], b = outline.points[(i + 1) % n];
          if ((a.y <= row) == (b.y <= row)) continue;
          crossings.push_back(a.x + (row - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
          const int from = std::max(0, static_cast<int>(std::ceil(crossings[i])));
          const int to = std::min(columns, static_cast<int>(std::ceil(crossings[i + 1])));
          for (int c = from; c < to; ++c) kind[c] = outline.hole ? 2 : 1;
        }
      }
    double* line = sums.ptr<double>(row / kSupersample);
    const double greys[3] = {background, plate, hole};
    for (int c = 0; c < columns; ++c) line[c / kSupersample] += greys[kind[c]];
  }
  sums /= kSupersample * kSupersample;
  return sums;
}

struct Camera {
  double blur = 0;   // Gaussian sigma, pixels
  double noise = 0;  // Gaussian noise sigma, grey levels
  double light = 0;  // the light falls off by this share from the left to the right edge
  uint64_t seed = 1;
};

// A picture of plates on a background, as a camera sees it (8-bit grey).
inline cv::Mat picture(cv::Size size, const std::vector<Placement>& poses, double width,
                       double height, const Camera& camera, double background = 40,
                       double plate = 190, double hole = 40) {
  cv::Mat small = drawPlates(size, poses, width, height, background, plate, hole);
  small.convertTo(small, CV_32F);
  if (camera.blur > 0) cv::GaussianBlur(small, small, cv::Size(), camera.blur);
  if (camera.light > 0)
    for (int r = 0; r < small.rows; ++r) {
      float* line = small.ptr<float>(r);
      for (int c = 0; c < small.cols; ++c)
        line[c] *= static_cast<float>(1 - camera.light * c / (small.cols - 1.0) *
                                              (0.7 + 0.3 * r / small.rows));
    }
  if (camera.noise > 0) {
    cv::RNG rng(camera.seed);
    cv::Mat noise(small.size(), CV_32F);
    rng.fill(noise, cv::RNG::NORMAL, 0, camera.noise);
    small += noise;
  }
  cv::Mat out;
  small.convertTo(out, CV_8U);
  return out;
}

}  // namespace part_scene
