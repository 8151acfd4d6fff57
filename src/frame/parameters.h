// What the newer exports share: their first checks, their pixel-type step, the ranges of their
// by-value parameters (all made before the image is viewed, so a refused call logs nothing), and
// the replacement of the image by a result computed into a new buffer.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "frame/frame.h"

namespace ocuvex {

// The first checks, in their order: the four pointers (kNoData), then the handle of an image
// whose pixels are read (kBadHandle, with its line on standard error); kOk to go on.
inline int32_t imageRefusal(const char* exportName, const ImageRef& image) {
  if (!image.complete()) return kNoData;
  return checkReadable(exportName, image) ? int32_t{kOk} : int32_t{kBadHandle};
}

// The five types, for an export that takes them all.
constexpr std::initializer_list<PixelType> kAllTypes = {0, 2, 5, 6, 16};

// The type step of an export that takes the types in `taken`: kBadPixelType for a value outside
// the five, kUnsupportedType for one of the five it does not take, else kOk.
inline int32_t typeRefusal(PixelType type, std::initializer_list<PixelType> taken) {
  if (!isBufferType(type)) return kBadPixelType;
  for (PixelType t : taken)
    if (t == type) return kOk;
  return kUnsupportedType;
}

// The type step of an export that takes the four one-channel types: a colour image has more
// than one channel (kMultiChannel).
inline int32_t oneChannelRefusal(PixelType type) {
  if (!isBufferType(type)) return kBadPixelType;
  return type == OCUVEX_BGR8 ? int32_t{kMultiChannel} : int32_t{kOk};
}

inline bool within(int64_t value, int64_t low, int64_t high) {
  return value >= low && value <= high;
}

// An odd kernel side of low..high.
inline bool oddWithin(int32_t value, int32_t low, int32_t high) {
  return within(value, low, high) && value % 2 != 0;
}

// Every floating-point parameter must be a finite number: NaN and the infinities are outside
// every documented range.
inline bool finiteNumber(double value) { return std::isfinite(value); }

// A value OpenCV takes as a 32-bit float (a centre, a corner, a histogram's range): finite there.
inline bool floatNumber(double value) {
  return std::isfinite(value) && std::abs(value) <= std::numeric_limits<float>::max();
}

// An image with pixels to work on: a buffer and a positive size (the handle check has passed).
inline bool hasPixels(const ImageRef& image) {
  return *image.handle != 0 && *image.width > 0 && *image.height > 0;
}

// The interpolation codes of the geometric exports: nearest, bilinear, bicubic, area, Lanczos.
inline bool warpInterpolation(int32_t code) { return within(code, 0, 4); }

// The size of the host image as its four values give it.
inline cv::Size sizeOf(const ImageRef& image) { return cv::Size(*image.width, *image.height); }

// The work of a preparing export once its checks have passed: an image without pixels gives
// kNoData (nothing logged); otherwise the image is viewed, compute(view, out) writes the result
// into a new buffer of `size` and `type`, and that buffer replaces the host's (the write-back's
// statuses and lines). An error inside becomes kError with the host's image as it was.
template <class Compute>
int32_t replaceImage(const ImageRef& image, cv::Size size, int type, Compute&& compute) {
  if (!hasPixels(image)) return kNoData;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    return computeResult(image, size.height, size.width, type,
                         [&](cv::Mat& out) { compute(view, out); });
  });
}

}  // namespace ocuvex
