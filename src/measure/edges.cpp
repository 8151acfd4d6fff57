// Caliper: the edges a straight line crosses, from the slope of the grey values sampled along it.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"
#include "frame/results.h"

using namespace ocuvex;

namespace {

struct Edge {
  double position, strength;
};

template <class Element>
double valueAt(const cv::Mat& grey, int r, int c) {
  return grey.at<Element>(r, c);
}

// The bilinear interpolation of the four pixels around (px, py), which lies inside the image; on
// its last column or row the missing neighbours carry no weight.
template <class Element>
double bilinear(const cv::Mat& grey, double px, double py) {
  const int c = std::min(static_cast<int>(std::floor(px)), grey.cols - 1);
  const int r = std::min(static_cast<int>(std::floor(py)), grey.rows - 1);
  const double fx = px - c, fy = py - r;
  const int c1 = std::min(c + 1, grey.cols - 1), r1 = std::min(r + 1, grey.rows - 1);
  const double top = (1 - fx) * valueAt<Element>(grey, r, c) + fx * valueAt<Element>(grey, r, c1);
  const double bottom =
      (1 - fx) * valueAt<Element>(grey, r1, c) + fx * valueAt<Element>(grey, r1, c1);
  return (1 - fy) * top + fy * bottom;
}

// Samples at p0 + i u for i = 0..floor(length).
template <class Element>
std::vector<double> profile(const cv::Mat& grey, cv::Point2d p0, cv::Point2d u, double length) {
  std::vector<double> samples(static_cast<size_t>(std::floor(length)) + 1);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double px = std::clamp(p0.x + i * u.x, 0.0, grey.cols - 1.0);
    const double py = std::clamp(p0.y + i * u.y, 0.0, grey.rows - 1.0);
    samples[i] = bilinear<Element>(grey, px, py);
  }
  return samples;
}

std::vector<double> sampleLine(const cv::Mat& grey, cv::Point2d p0, cv::Point2d u, double length) {
  switch (grey.depth()) {
    case CV_8U: return profile<uint8_t>(grey, p0, u, length);
    case CV_16U: return profile<uint16_t>(grey, p0, u, length);
    case CV_32F: return profile<float>(grey, p0, u, length);
    default: return profile<double>(grey, p0, u, length);
  }
}

// The derivative of a Gaussian of sigma, scaled so that a ramp of slope a gives a: the sum of
// k D(k) over the kernel is 1.
std::vector<double> slopeKernel(double sigma) {
  const int reach = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * reach + 1);
  double norm = 0;
  for (int k = -reach; k <= reach; ++k) {
    const double weight = std::exp(-(k * k) / (2 * sigma * sigma));
    kernel[k + reach] = k * weight;
    norm += k * k * weight;
  }
  for (double& d : kernel) d /= norm;
  return kernel;
}

// g_i = sum D(k) s_(i+k), the samples beyond either end repeating the end sample.
std::vector<double> slope(const std::vector<double>& samples, double sigma) {
  const std::vector<double> kernel = slopeKernel(sigma);
  const int reach = static_cast<int>(kernel.size() / 2),
            last = static_cast<int>(samples.size()) - 1;
  std::vector<double> g(samples.size());
  for (int i = 0; i <= last; ++i) {
    double sum = 0;
    for (int k = -reach; k <= reach; ++k)
      sum += kernel[k + reach] * samples[std::clamp(i + k, 0, last)];
    g[i] = sum;
  }
  return g;
}

// The strongest points of the slope, of the polarity asked for, each refined by the parabola
// through the magnitudes around it.
std::vector<Edge> edgesOf(const std::vector<double>& g, double minStrength, int32_t polarity) {
  std::vector<Edge> edges;
  for (size_t i = 1; i + 1 < g.size(); ++i) {
    const double before = std::abs(g[i - 1]), middle = std::abs(g[i]), after = std::abs(g[i + 1]);
    if (!(middle >= minStrength) || middle < before || !(middle > after)) continue;
    if ((polarity > 0 && !(g[i] > 0)) || (polarity < 0 && !(g[i] < 0))) continue;
    const double curvature = before - 2 * middle + after;
    double shift = curvature == 0 ? 0 : 0.5 * (before - after) / curvature;
    if (!std::isfinite(shift)) shift = 0;
    edges.push_back({i + std::clamp(shift, -0.5, 0.5), g[i]});
  }
  return edges;
}

bool inside(double px, double py, const cv::Mat& view) {
  return px >= 0 && px <= view.cols - 1 && py >= 0 && py <= view.rows - 1;
}

}  // namespace

extern "C" {

int32_t findEdges(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, double x0,
                  double y0, double x1, double y1, double sigma, double minStrength,
                  int32_t polarity, int32_t capacity, double* x, double* y, double* position,
                  double* strength, int32_t* count) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !count || !resultArraysGiven(capacity, {x, y, position, strength}))
    return kNoData;
  if (!checkReadable("findEdges", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (const int32_t status = viewUsable(view, image); status != kOk) return status;
    if (!(sigma >= 0.5 && sigma <= 50) || !(minStrength >= 0) || polarity < -1 || polarity > 1 ||
        capacity < 0)
      return int32_t{kBadParameter};
    const double length = std::hypot(x1 - x0, y1 - y0);
    if (!inside(x0, y0, view) || !inside(x1, y1, view) || !(length >= 2))
      return int32_t{kRectOutside};

    cv::Mat grey = view;
    if (view.channels() == 3) cv::cvtColor(view, grey, cv::COLOR_BGR2GRAY);
    const cv::Point2d p0(x0, y0), u((x1 - x0) / length, (y1 - y0) / length);
    const std::vector<Edge> edges =
        edgesOf(slope(sampleLine(grey, p0, u, length), sigma), minStrength, polarity);
    writeResults(edges.size(), capacity, count, [&](size_t i) {
      position[i] = edges[i].position;
      x[i] = x0 + edges[i].position * u.x;
      y[i] = y0 + edges[i].position * u.y;
      strength[i] = edges[i].strength;
    });
    return int32_t{kOk};
  });
}

}  // extern "C"
