// The refusals that the newer exports share: their pixel-type step and the ranges of their
// by-value parameters. Each is made before the image is viewed, so a refused call logs nothing.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "frame/frame.h"

namespace ocuvex {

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

}  // namespace ocuvex
