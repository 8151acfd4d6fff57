// Perspective correction: four corners of a view mapped onto four corners of the result.
#include <array>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

namespace {

using Corners = std::array<cv::Point2d, 4>;

// The corners as the host gives them; false for a value that OpenCV, which takes them as 32-bit
// floats, cannot hold.
bool readCorners(const double* values, Corners& corners) {
  for (int i = 0; i < 8; ++i)
    if (!floatNumber(values[i])) return false;
  for (int i = 0; i < 4; ++i) corners[i] = cv::Point2d(values[2 * i], values[2 * i + 1]);
  return true;
}

// The corners as OpenCV takes them.
std::array<cv::Point2f, 4> asFloats(const Corners& corners) {
  std::array<cv::Point2f, 4> points;
  for (int i = 0; i < 4; ++i) points[i] = cv::Point2f(corners[i]);
  return points;
}

// Three points on one line (two equal points among them too), to a relative 1e-10: no
// perspective maps such corners, and OpenCV's solution would be meaningless.
bool inLine(const cv::Point2d& a, const cv::Point2d& b, const cv::Point2d& c) {
  const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
  return std::abs(ux * vy - uy * vx) <= 1e-10 * std::hypot(ux, uy) * std::hypot(vx, vy);
}

bool threeInLine(const Corners& p) {
  return inLine(p[0], p[1], p[2]) || inLine(p[0], p[1], p[3]) || inLine(p[0], p[2], p[3]) ||
         inLine(p[1], p[2], p[3]);
}

// Corners in a line as the host gave them, or once rounded to the floats OpenCV is given: a line
// that only the rounding bends (as floats, 0.3 is not three times 0.1) still gives a degenerate
// map, and the rounding of large coordinates can also put three corners on one line.
bool degenerate(const Corners& corners) {
  const std::array<cv::Point2f, 4> rounded = asFloats(corners);
  Corners widened;
  for (int i = 0; i < 4; ++i) widened[i] = cv::Point2d(rounded[i]);
  return threeInLine(corners) || threeInLine(widened);
}

}  // namespace

extern "C" {

int32_t warpPerspective(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                        const double* sourceCorners, const double* targetCorners,
                        int32_t targetWidth, int32_t targetHeight, int32_t interpolation) {
  const ImageRef image{handle, width, height, type};
  if (!sourceCorners || !targetCorners) return kNoData;
  if (const int32_t refused = imageRefusal("warpPerspective", image)) return refused;
  if (const int32_t refused = typeRefusal(*type, kAllTypes)) return refused;
  if (targetWidth < 1 || targetHeight < 1) return kBadParameter;
  if (!warpInterpolation(interpolation)) return kBadParameter;
  Corners source, target;
  if (!readCorners(sourceCorners, source) || !readCorners(targetCorners, target) ||
      degenerate(source) || degenerate(target))
    return kBadParameter;
  const cv::Size size(targetWidth, targetHeight);
  return replaceImage(image, size, *type, [&](const cv::Mat& view, cv::Mat& out) {
    const std::array<cv::Point2f, 4> from = asFloats(source), to = asFloats(target);
    const cv::Mat transform = cv::getPerspectiveTransform(from.data(), to.data());
    cv::warpPerspective(view, out, transform, size, interpolation, cv::BORDER_CONSTANT,
                        cv::Scalar());
  });
}

}  // extern "C"
