// Caliper: the edges a straight line crosses, from the slope of the grey values sampled along it.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"
#include "frame/results.h"
#include "measure/caliper.h"

using namespace ocuvex;

extern "C" {

// Runs a one-pixel-wide caliper from (x0, y0) to (x1, y1): sampleBand reads the grey values, slope
// smooths and differentiates them, and edgesOf picks the peaks, which are reported in order along
// the line.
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
    // The negated comparisons also refuse NaN, which fails every ordinary comparison.
    if (!(sigma >= 0.5 && sigma <= 50) || !(minStrength >= 0) || polarity < -1 || polarity > 1 ||
        capacity < 0)
      return int32_t{kBadParameter};
    const double length = std::hypot(x1 - x0, y1 - y0);
    // A length of 2 gives samples 0, 1 and 2, the fewest in which edgesOf can find a peak, since
    // it needs a neighbour on both sides.
    if (!insideImage({x0, y0}, view) || !insideImage({x1, y1}, view) || !(length >= 2))
      return int32_t{kRectOutside};

    const cv::Point2d p0(x0, y0), u((x1 - x0) / length, (y1 - y0) / length);
    // Samples lie one pixel apart and stop at the whole pixel before the end: a length of 10.7
    // gives samples 0 to 10. With both ends inside the image, so is every sample between them.
    const std::vector<double> samples =
        sampleBand(caliperImage(view), p0, u, 0, static_cast<int>(std::floor(length)), 1);
    const std::vector<Edge> edges = edgesOf(slope(samples, sigma), minStrength, polarity);
    writeResults(edges.size(), capacity, count, [&](size_t i) {
      // As u has unit length, a position is a distance in pixels from (x0, y0).
      position[i] = edges[i].position;
      x[i] = x0 + edges[i].position * u.x;
      y[i] = y0 + edges[i].position * u.y;
      // Signed, in grey values per pixel: positive where the grey value rises from the first point
      // towards the second.
      strength[i] = edges[i].strength;
    });
    return int32_t{kOk};
  });
}

}  // extern "C"
