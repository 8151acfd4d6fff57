// Rotation about a point, with scaling, and the flips and quarter turns.
#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

namespace {

// A side of the whole rotated image: the ceiling of the real extent, where an extent within 1e-9
// of a whole number is that number (a quarter turn's cosine is 6e-17, not 0), and at least one
// pixel. -1 when it does not fit the interface.
int64_t wholeSide(double extent) {
  const double nearest = std::round(extent);
  const double side =
      std::abs(extent - nearest) <= 1e-9 * std::max(1.0, nearest) ? nearest : std::ceil(extent);
  if (!(side <= std::numeric_limits<int32_t>::max())) return -1;
  return std::max<int64_t>(1, static_cast<int64_t>(side));
}

// The codes of cv::flip and cv::rotate for flipImage's modes 0..5.
constexpr int kFlipCodes[] = {1, 0, -1};
constexpr int kRotateCodes[] = {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180,
                                cv::ROTATE_90_COUNTERCLOCKWISE};

}  // namespace

extern "C" {

int32_t rotateImage(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                    double angle, double centreX, double centreY, double scale,
                    int32_t interpolation, int32_t wholeImage) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("rotateImage", image)) return refused;
  if (const int32_t refused = typeRefusal(*type, kAllTypes)) return refused;
  if (!finiteNumber(scale) || !(scale > 0)) return kBadParameter;
  if (!warpInterpolation(interpolation)) return kBadParameter;
  if (!finiteNumber(angle) || (wholeImage == 0 && (!floatNumber(centreX) || !floatNumber(centreY))))
    return kBadParameter;
  // The whole image's size and the shift of its centre; the same size otherwise.
  const cv::Size given = sizeOf(image);
  cv::Size size = given;
  cv::Point2d centre(centreX, centreY), shift;
  if (wholeImage != 0) {
    const double w = given.width, h = given.height, a = angle * CV_PI / 180;
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const int64_t W = wholeSide(scale * (w * c + h * s)), H = wholeSide(scale * (w * s + h * c));
    if (hasPixels(image) && (W < 0 || H < 0)) return kBadSizeOrMemory;
    centre = cv::Point2d((w - 1) / 2, (h - 1) / 2);
    shift = cv::Point2d((W - 1) / 2.0 - centre.x, (H - 1) / 2.0 - centre.y);
    size = cv::Size(static_cast<int>(W), static_cast<int>(H));
  }
  return replaceImage(image, size, *type, [&](const cv::Mat& view, cv::Mat& out) {
    cv::Mat turn = cv::getRotationMatrix2D(
        cv::Point2f(static_cast<float>(centre.x), static_cast<float>(centre.y)), angle, scale);
    turn.at<double>(0, 2) += shift.x;
    turn.at<double>(1, 2) += shift.y;
    cv::warpAffine(view, out, turn, size, interpolation, cv::BORDER_CONSTANT, cv::Scalar());
  });
}

int32_t flipImage(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  int32_t mode) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("flipImage", image)) return refused;
  if (const int32_t refused = typeRefusal(*type, kAllTypes)) return refused;
  if (!within(mode, OCUVEX_FLIP_HORIZONTAL, OCUVEX_FLIP_ROTATE_270)) return kBadParameter;
  if (mode <= OCUVEX_FLIP_BOTH)
    return replaceImage(image, sizeOf(image), *type, [&](const cv::Mat& view, cv::Mat& out) {
      cv::flip(view, out, kFlipCodes[mode]);
    });
  const cv::Size size = sizeOf(image);
  const bool quarter = mode != OCUVEX_FLIP_ROTATE_180;
  return replaceImage(image, quarter ? cv::Size(size.height, size.width) : size, *type,
                      [&](const cv::Mat& view, cv::Mat& out) {
                        cv::rotate(view, out, kRotateCodes[mode - OCUVEX_FLIP_ROTATE_90]);
                      });
}

}  // extern "C"
