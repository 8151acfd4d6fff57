// Hough transforms of a type-0 image: line segments and circles, as OpenCV finds them.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"
#include "frame/results.h"

using namespace ocuvex;

namespace {

// OpenCV's accumulator for the segments has about pi / theta angles by (2 (w + h) + 1) / rho
// distances, as 32-bit counts: a step too fine would have the host wait for gigabytes to fill.
constexpr double kMostAccumulatorCells = 1 << 24;

bool accumulatorFits(const cv::Mat& view, double rho, double theta) {
  const double angles = std::floor(CV_PI / theta) + 1;
  const double distances =
      std::round((2.0 * (static_cast<double>(view.cols) + view.rows) + 1) / rho);
  return distances >= 1 && angles * distances <= kMostAccumulatorCells;
}

// A length beyond any image's is as good as infinite, and stays an integer for OpenCV.
double heldLength(double value) { return std::min(value, 1e9); }

// OpenCV counts, for every centre, the edge points at each radius up to maxRadius, in memory that
// grows with it (a radius of 10^6 takes gigabytes). No circle centred in the image reaches an edge
// point inside it beyond the image's diagonal, so radii beyond it find nothing.
int32_t farthestRadius(const cv::Mat& view) {
  return static_cast<int32_t>(std::ceil(std::hypot(view.cols, view.rows)));
}

}  // namespace

extern "C" {

int32_t houghLines(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                   double rho, double theta, int32_t threshold, double minLength, double maxGap,
                   int32_t capacity, double* x0, double* y0, double* x1, double* y1,
                   int32_t* count) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !count || !resultArraysGiven(capacity, {x0, y0, x1, y1})) return kNoData;
  if (!checkReadable("houghLines", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (const int32_t status = viewUsable(view, image); status != kOk) return status;
    if (*type != CV_8UC1) return int32_t{kUnsupportedType};
    if (!(rho > 0) || !(theta > 0) || !accumulatorFits(view, rho, theta) || threshold < 1 ||
        !(minLength >= 0) || !(maxGap >= 0) || capacity < 0)
      return int32_t{kBadParameter};

    std::vector<cv::Vec4i> lines;
    cv::HoughLinesP(view, lines, rho, theta, threshold, heldLength(minLength), heldLength(maxGap));
    writeResults(lines.size(), capacity, count, [&](size_t i) {
      x0[i] = lines[i][0];
      y0[i] = lines[i][1];
      x1[i] = lines[i][2];
      y1[i] = lines[i][3];
    });
    return int32_t{kOk};
  });
}

int32_t houghCircles(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                     double dp, double minDistance, double edgeThreshold, double centreThreshold,
                     int32_t minRadius, int32_t maxRadius, int32_t capacity, double* x, double* y,
                     double* radius, int32_t* count) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !count || !resultArraysGiven(capacity, {x, y, radius})) return kNoData;
  if (!checkReadable("houghCircles", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (const int32_t status = viewUsable(view, image); status != kOk) return status;
    if (*type != CV_8UC1) return int32_t{kUnsupportedType};
    if (!(dp > 0) || !(minDistance > 0) || !(edgeThreshold > 0) || !(centreThreshold > 0) ||
        minRadius < 0 || (maxRadius != 0 && maxRadius < minRadius) || capacity < 0)
      return int32_t{kBadParameter};

    std::vector<cv::Vec3f> circles;
    const int32_t farthest = farthestRadius(view);
    if (minRadius <= farthest)
      cv::HoughCircles(view, circles, cv::HOUGH_GRADIENT, dp, minDistance, edgeThreshold,
                       centreThreshold, minRadius, std::min(maxRadius, farthest));
    writeResults(circles.size(), capacity, count, [&](size_t i) {
      x[i] = circles[i][0];
      y[i] = circles[i][1];
      radius[i] = circles[i][2];
    });
    return int32_t{kOk};
  });
}

}  // extern "C"
