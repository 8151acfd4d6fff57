// Perspective correction: four corners of a view mapped onto four corners of the result.
#include <array>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

namespace {

using Corners = std::array<cv::Point2f, 4>;

// OpenCV takes the corners as points of 32-bit floats; false for a value that is none.
bool readCorners(const double* values, Corners& corners) {
  for (int i = 0; i < 8; ++i)
    if (!floatNumber(values[i])) return false;
  for (int i = 0; i < 4; ++i)
    corners[i] =
        cv::Point2f(static_cast<float>(values[2 * i]), static_cast<float>(values[2 * i + 1]));
  return true;
}

// Three points on one line (two equal points among them too), to a relative 1e-10: no
// perspective maps such corners, and OpenCV's solution would be meaningless.
bool inLine(const cv::Point2f& a, const cv::Point2f& b, const cv::Point2f& c) {
  const double ux = double{b.x} - a.x, uy = double{b.y} - a.y;
  const double vx = double{c.x} - a.x, vy = double{c.y} - a.y;
  return std::abs(ux * vy - uy * vx) <= 1e-10 * std::hypot(ux, uy) * std::hypot(vx, vy);
}

bool threeInLine(const Corners& p) {
  return inLine(p[0], p[1], p[2]) || inLine(p[0], p[1], p[3]) || inLine(p[0], p[2], p[3]) ||
         inLine(p[1], p[2], p[3]);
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
      threeInLine(source) || threeInLine(target))
    return kBadParameter;
  const cv::Size size(targetWidth, targetHeight);
  return replaceImage(image, size, *type, [&](const cv::Mat& view, cv::Mat& out) {
    const cv::Mat transform = cv::getPerspectiveTransform(source.data(), target.data());
    cv::warpPerspective(view, out, transform, size, interpolation, cv::BORDER_CONSTANT,
                        cv::Scalar());
  });
}

}  // extern "C"
