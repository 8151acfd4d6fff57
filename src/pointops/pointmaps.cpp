// Invert and threshold: per-pixel maps of one image.
#include <cmath>
#include <opencv2/core/hal/intrin.hpp>

#include "frame/frame.h"

using namespace ocuvex;

namespace {

struct Bounds {
  double lower, upper;
  bool numbers() const { return !std::isnan(lower) && !std::isnan(upper); }
};

// Each bound is replaced only when it lies beyond its limit, so a bound that is not a number stays.
Bounds within(Bounds bounds, double low, double high) {
  return {bounds.lower < low ? low : bounds.lower, bounds.upper > high ? high : bounds.upper};
}

// The bounds brought into the range of the image's type.
Bounds clampedBounds(Bounds bounds, int type) {
  // The 32-bit float limit is 3.4e38 computed in extended precision, not the largest float.
  const double floatLimit = static_cast<double>(3.4L * std::pow(10.0L, 38));
  switch (type) {
    case CV_8UC1: return within(bounds, 0, 255);
    case CV_16UC1: return within(bounds, 0, 65535);
    case CV_32FC1: return within(bounds, -floatLimit, floatLimit);
    default: return bounds;
  }
}

// inRange of an 8-bit image with numeric bounds in one pass at memory speed, with OpenCV's own
// bounds: each rounded half to even to an integer and saturated, none holding when the lower one
// lies above the upper one or outside the range.
void markWithin8(const cv::Mat& view, double lower, double upper, cv::Mat& mask) {
  const int l = cvRound(lower), u = cvRound(upper);
  if (l > u || l > 255 || u < 0) return static_cast<void>(mask.setTo(0));
  const uchar lo = cv::saturate_cast<uchar>(l), hi = cv::saturate_cast<uchar>(u);
  const bool whole = view.isContinuous() && mask.isContinuous();
  const int rows = whole ? 1 : view.rows;
  const int cols = whole ? static_cast<int>(view.total()) : view.cols;
  for (int y = 0; y < rows; ++y) {
    const uchar* in = view.ptr<uchar>(y);
    uchar* out = mask.ptr<uchar>(y);
    int x = 0;
#if CV_SIMD128
    // lo <= v <= hi exactly when v - lo, wrapped, is at most hi - lo: then the saturated
    // difference from hi - lo is 0.
    const cv::v_uint8x16 vlo = cv::v_setall_u8(lo), span = cv::v_setall_u8(hi - lo),
                         zero = cv::v_setzero_u8();
    auto mark = [&](const cv::v_uint8x16& v) { return (cv::v_sub_wrap(v, vlo) - span) == zero; };
    // Four vectors loaded before any is stored: a store then never waits for the next load.
    for (; x + 64 <= cols; x += 64) {
      const cv::v_uint8x16 a = cv::v_load(in + x), b = cv::v_load(in + x + 16),
                           c = cv::v_load(in + x + 32), d = cv::v_load(in + x + 48);
      cv::v_store(out + x, mark(a));
      cv::v_store(out + x + 16, mark(b));
      cv::v_store(out + x + 32, mark(c));
      cv::v_store(out + x + 48, mark(d));
    }
    for (; x + 16 <= cols; x += 16) cv::v_store(out + x, mark(cv::v_load(in + x)));
#endif
    for (; x < cols; ++x) out[x] = in[x] >= lo && in[x] <= hi ? 255 : 0;
  }
}

// Every bit of a continuous 8-bit image flipped (255 - v for each channel), in one pass.
void flipBits8(const cv::Mat& view, cv::Mat& out) {
  const size_t n = view.total() * view.channels();
  const uchar* in = view.ptr<uchar>();
  uchar* to = out.ptr<uchar>();
  size_t x = 0;
#if CV_SIMD128
  for (; x + 16 <= n; x += 16) cv::v_store(to + x, ~cv::v_load(in + x));
#endif
  for (; x < n; ++x) to[x] = static_cast<uchar>(~in[x]);
}

}  // namespace

extern "C" {

int32_t invert(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("invert", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (view.type() == CV_32FC1 || view.type() == CV_64FC1) {
      return computeResult(image, view.rows, view.cols, view.type(),
                           [&](cv::Mat& inverted) { inverted = -1.0 * view; });
    }
    // The largest 8-bit value carried into the image's type: 255, 255 x 256, or 255 per channel.
    // One element converted gives it, as every element of a full matrix would.
    uchar largest = 255;
    const cv::Mat maximum = convertImage(cv::Mat(1, 1, CV_8UC1, &largest), view.type());
    if (maximum.empty() || view.empty()) return int32_t{kNoData};
    // The converted types of this branch are 8-bit (0, 16) or 16-bit (2).
    cv::Scalar value;
    bool allBits = maximum.depth() == CV_8U;
    for (int c = 0; c < maximum.channels(); ++c) {
      value[c] = maximum.depth() == CV_16U ? maximum.ptr<uint16_t>()[c] : maximum.ptr<uchar>()[c];
      allBits = allBits && value[c] == 255;
    }
    return computeResult(image, view.rows, view.cols, view.type(), [&](cv::Mat& inverted) {
      // 255 - v is every bit of an 8-bit v flipped.
      if (allBits && view.isContinuous() && inverted.isContinuous() && inverted.size == view.size &&
          inverted.type() == view.type())
        flipBits8(view, inverted);
      else if (allBits)
        cv::bitwise_not(view, inverted);
      else
        cv::subtract(value, view, inverted, cv::noArray(), -1);
    });
  });
}

int32_t threshold(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  double lower, double upper) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("threshold", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (view.channels() > 1) return int32_t{kMultiChannel};
    if (!hasKernels(view)) return int32_t{kError};
    const Bounds bounds = clampedBounds({lower, upper}, view.type());
    // The mask is made straight in the new buffer.
    return computeResult(image, view.rows, view.cols, CV_8UC1, [&](cv::Mat& mask) {
      // A bound that is not a number holds for no pixel (OpenCV would round it to an arbitrary
      // integer for integer types); an image without buffer has no pixel to test.
      if (bounds.numbers() && !view.empty() && view.type() == CV_8UC1)
        markWithin8(view, bounds.lower, bounds.upper, mask);
      else if (bounds.numbers() && !view.empty())
        cv::inRange(view, cv::Scalar(bounds.lower), cv::Scalar(bounds.upper), mask);
      else
        mask.setTo(0);
      // From type 0 to type 0: the values stay, the conversion's line is written.
      mask = convertImage(mask, CV_8UC1);
    });
  });
}

}  // extern "C"
