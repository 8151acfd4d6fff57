// The caliper's sampling, slope and edges (caliper.h).
#include "measure/caliper.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace ocuvex {

namespace {

// The bilinear interpolation of the four pixels around (px, py), which lies inside the image; on
// its last column or row the missing neighbours carry no weight.
template <class Element>
double bilinear(const cv::Mat& grey, double px, double py) {
  // Inside the image px and py are not negative: truncation is the floor.
  const int c = std::min(static_cast<int>(px), grey.cols - 1);
  const int r = std::min(static_cast<int>(py), grey.rows - 1);
  const double fx = px - c, fy = py - r;
  const int c1 = std::min(c + 1, grey.cols - 1);
  const Element* above = grey.ptr<Element>(r);
  const Element* below = grey.ptr<Element>(std::min(r + 1, grey.rows - 1));
  const double top = (1 - fx) * above[c] + fx * above[c1];
  const double bottom = (1 - fx) * below[c] + fx * below[c1];
  return (1 - fy) * top + fy * bottom;
}

template <class Element>
std::vector<double> band(const cv::Mat& grey, cv::Point2d p0, cv::Point2d u, int first, int last,
                         int width) {
  const cv::Point2d n(-u.y, u.x);
  const int reach = (width - 1) / 2;
  std::vector<double> samples(static_cast<size_t>(last - first + 1));
  for (int i = first; i <= last; ++i) {
    double sum = 0;
    for (int j = -reach; j <= reach; ++j) {
      // Held inside against the rounding of a point on the image's last column or row.
      const double px = std::clamp(p0.x + i * u.x + j * n.x, 0.0, grey.cols - 1.0);
      const double py = std::clamp(p0.y + i * u.y + j * n.y, 0.0, grey.rows - 1.0);
      sum += bilinear<Element>(grey, px, py);
    }
    samples[i - first] = sum / width;
  }
  return samples;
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

}  // namespace

cv::Mat caliperImage(const cv::Mat& view) {
  if (view.channels() != 3) return view;
  cv::Mat grey;
  cv::cvtColor(view, grey, cv::COLOR_BGR2GRAY);
  return grey;
}

bool insideImage(cv::Point2d p, const cv::Mat& image) {
  return p.x >= 0 && p.x <= image.cols - 1 && p.y >= 0 && p.y <= image.rows - 1;
}

std::vector<double> sampleBand(const cv::Mat& grey, cv::Point2d p0, cv::Point2d u, int first,
                               int last, int width) {
  switch (grey.depth()) {
    case CV_8U: return band<uint8_t>(grey, p0, u, first, last, width);
    case CV_16U: return band<uint16_t>(grey, p0, u, first, last, width);
    case CV_32F: return band<float>(grey, p0, u, first, last, width);
    default: return band<double>(grey, p0, u, first, last, width);
  }
}

std::vector<double> slope(const std::vector<double>& samples, double sigma) {
  const std::vector<double> kernel = slopeKernel(sigma);
  const int reach = static_cast<int>(kernel.size() / 2),
            last = static_cast<int>(samples.size()) - 1;
  std::vector<double> g(samples.size(), 0.0);
  // Where the kernel lies wholly on the samples, term by term over the whole stretch (each g_i
  // still sums its terms in the order of k); near the ends with the end samples repeated.
  const int from = std::min(reach, last + 1), to = std::max(from, last - reach + 1);
  for (int k = -reach; k <= reach; ++k) {
    const double d = kernel[k + reach];
    for (int i = from; i < to; ++i) g[i] += d * samples[i + k];
  }
  for (int i = 0; i <= last; ++i) {
    if (i == from && to > from) i = to;
    if (i > last) break;
    double sum = 0;
    for (int k = -reach; k <= reach; ++k)
      sum += kernel[k + reach] * samples[std::clamp(i + k, 0, last)];
    g[i] = sum;
  }
  return g;
}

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

}  // namespace ocuvex
