// Shape matching: a model made of edge points with their gradient directions, searched for on a
// picture pyramid at every angle and scale, coarse to fine, and refined by least squares.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace ocuvex::shape {

// The least gradient, in grey levels per pixel (Sobel 3 x 3 divided by 8), that an image point
// needs to count in a score: below it a point is flat, and its direction is only noise.
constexpr float kLeastGradient = 5.0f;
// A model with fewer edge points at full size cannot be told from noise.
constexpr int kLeastModelPoints = 12;

// A model point at one pyramid level: its place relative to the model's centre at that level and
// the unit direction of the model's gradient there.
struct EdgePoint {
  float x, y, dx, dy;
};

struct ModelLevel {
  std::vector<EdgePoint> points;  // every edge point of the level
  std::vector<EdgePoint> search;  // an even selection of them, for the search
  double radius = 0;              // the farthest point from the centre, in level pixels
};

// Level 0 is the model at full size; level l is reduced l times by half.
struct Model {
  int width = 0, height = 0;
  std::vector<ModelLevel> levels;
};

// The model of an 8-bit grey picture, with as many levels as the smallest scale searched allows.
// Fewer than kLeastModelPoints edge points at full size: an empty model (no levels).
Model buildModel(const cv::Mat& grey, double scaleMin);

struct Search {
  double angleStart, angleExtent, scaleMin, scaleMax, minScore;
  int polarity;
};

struct Pose {
  double x, y, angle, scale, score;
};

// Every place where the model appears on the 8-bit grey picture, strongest first.
std::vector<Pose> findPoses(const cv::Mat& grey, const Model& model, const Search& search);

}  // namespace ocuvex::shape
