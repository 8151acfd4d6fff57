// Caliper pairs: the widths of bars and gaps along a line, from edges paired by their signs on a
// profile averaged across a band.
#include <cmath>
#include <vector>

#include "frame/frame.h"
#include "frame/parameters.h"
#include "frame/results.h"
#include "measure/caliper.h"

using namespace ocuvex;

namespace {

struct Pair {
  double first, second;
};

// Going along the line, an edge of the opening sign opens a pair and the next edge of the other
// sign closes it; opening edges between them are passed over. Polarity 0 takes the sign of the
// first edge after each pair as the opening one.
std::vector<Pair> pairsOf(const std::vector<Edge>& edges, int32_t polarity) {
  std::vector<Pair> pairs;
  const Edge* open = nullptr;
  for (const Edge& edge : edges) {
    const int sign = edge.strength > 0 ? 1 : -1;
    if (!open) {
      if (polarity == 0 || sign == polarity) open = &edge;
    } else if (sign != (open->strength > 0 ? 1 : -1)) {
      pairs.push_back({open->position, edge.position});
      open = nullptr;
    }
  }
  return pairs;
}

}  // namespace

extern "C" {

int32_t measurePairs(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                     double x0, double y0, double x1, double y1, int32_t bandWidth, double sigma,
                     double minStrength, int32_t polarity, int32_t capacity, double* first,
                     double* second, double* pairWidth, int32_t* count) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !count || !resultArraysGiven(capacity, {first, second, pairWidth}))
    return kNoData;
  if (!checkReadable("measurePairs", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (const int32_t status = viewUsable(view, image); status != kOk) return status;
    if (!oddWithin(bandWidth, 1, 255) || !(sigma >= 0.5 && sigma <= 50) || !(minStrength >= 0) ||
        polarity < -1 || polarity > 1 || capacity < 0)
      return int32_t{kBadParameter};
    const double length = std::hypot(x1 - x0, y1 - y0);
    if (!(length >= 2)) return int32_t{kRectOutside};
    const cv::Point2d p0(x0, y0), p1(x1, y1), u = (p1 - p0) / length, across(-u.y, u.x);
    // The band's four corners inside: so is every point of it.
    const double reach = (bandWidth - 1) / 2;
    for (const cv::Point2d& corner :
         {p0 - reach * across, p0 + reach * across, p1 - reach * across, p1 + reach * across})
      if (!insideImage(corner, view)) return int32_t{kRectOutside};

    const std::vector<double> samples =
        sampleBand(caliperImage(view), p0, u, 0, static_cast<int>(std::floor(length)), bandWidth);
    const std::vector<Pair> pairs =
        pairsOf(edgesOf(slope(samples, sigma), minStrength, 0), polarity);
    writeResults(pairs.size(), capacity, count, [&](size_t i) {
      first[i] = pairs[i].first;
      second[i] = pairs[i].second;
      pairWidth[i] = pairs[i].second - pairs[i].first;
    });
    return int32_t{kOk};
  });
}

}  // extern "C"
