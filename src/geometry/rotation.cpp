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
  if (!image.complete()) return kNoData;
  if (!checkReadable("rotateImage", image)) return kBadHandle;
  const int32_t typeStatus = typeRefusal(*type, {0, 2, 5, 6, 16});
  if (typeStatus != kOk) return typeStatus;
  if (!finiteNumber(scale) || !(scale > 0)) return kBadParameter;
  if (!warpInterpolation(interpolation)) return kBadParameter;
  if (!finiteNumber(angle) || (wholeImage == 0 && (!floatNumber(centreX) || !floatNumber(centreY))))
    return kBadParameter;
  if (!hasPixels(image)) return kNoData;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    cv::Size size = view.size();
    cv::Mat turn;
    if (wholeImage == 0) {
      turn = cv::getRotationMatrix2D(
          cv::Point2f(static_cast<float>(centreX), static_cast<float>(centreY)), angle, scale);
    } else {
      const double w = view.cols, h = view.rows, a = angle * CV_PI / 180;
      const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
      const int64_t W = wholeSide(scale * (w * c + h * s)), H = wholeSide(scale * (w * s + h * c));
      if (W < 0 || H < 0) return int32_t{kBadSizeOrMemory};
      turn = cv::getRotationMatrix2D(
          cv::Point2f(static_cast<float>((w - 1) / 2), static_cast<float>((h - 1) / 2)), angle,
          scale);
      // The turned image's centre moves to the centre of the whole result.
      turn.at<double>(0, 2) += (W - 1) / 2.0 - (w - 1) / 2;
      turn.at<double>(1, 2) += (H - 1) / 2.0 - (h - 1) / 2;
      size = cv::Size(static_cast<int>(W), static_cast<int>(H));
    }
    return computeResult(image, size.height, size.width, view.type(), [&](cv::Mat& out) {
      cv::warpAffine(view, out, turn, size, interpolation, cv::BORDER_CONSTANT, cv::Scalar());
    });
  });
}

int32_t flipImage(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  int32_t mode) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("flipImage", image)) return kBadHandle;
  const int32_t typeStatus = typeRefusal(*type, {0, 2, 5, 6, 16});
  if (typeStatus != kOk) return typeStatus;
  if (!within(mode, OCUVEX_FLIP_HORIZONTAL, OCUVEX_FLIP_ROTATE_270)) return kBadParameter;
  if (!hasPixels(image)) return kNoData;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (mode <= OCUVEX_FLIP_BOTH)
      return computeResult(image, view.rows, view.cols, view.type(),
                           [&](cv::Mat& out) { cv::flip(view, out, kFlipCodes[mode]); });
    const bool quarter = mode != OCUVEX_FLIP_ROTATE_180;
    return computeResult(
        image, quarter ? view.cols : view.rows, quarter ? view.rows : view.cols, view.type(),
        [&](cv::Mat& out) { cv::rotate(view, out, kRotateCodes[mode - OCUVEX_FLIP_ROTATE_90]); });
  });
}

}  // extern "C"
