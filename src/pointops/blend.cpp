// Overlay and tint: blending two images, and keeping some colour channels of an image.
#include <opencv2/core/hal/intrin.hpp>

#include "frame/frame.h"

using namespace ocuvex;

namespace {

// Only a weight above 1 or below 0 is refused; one that is not a number passes, as hosts expect.
bool validWeight(double weight) { return !(weight > 1 || weight < 0); }

// Per-channel factors (blue, green, red) of a colour code: each 0 or 1.
cv::Scalar tintFactors(int32_t colour) {
  switch (colour) {
    case 0: return {0, 0, 1};  // red
    case 1: return {0, 1, 0};  // green
    case 2: return {1, 0, 0};  // blue
    case 3: return {1, 1, 0};  // cyan
    case 4: return {1, 0, 1};  // magenta
    case 5: return {0, 1, 1};  // yellow
    default: return {1, 1, 1};
  }
}

// Every channel of a continuous 8-bit colour image kept whole or cleared, as its factor (0 or 1)
// says, in one pass at memory speed: the same values as multiplying by the factors.
void keepChannels(const cv::Mat& bgr, const cv::Scalar& factors, cv::Mat& out) {
  const uchar keep[3] = {static_cast<uchar>(factors[0] ? 255 : 0),
                         static_cast<uchar>(factors[1] ? 255 : 0),
                         static_cast<uchar>(factors[2] ? 255 : 0)};
  const size_t n = bgr.total() * 3;
  const uchar* in = bgr.ptr<uchar>();
  uchar* to = out.ptr<uchar>();
  size_t x = 0;
#if CV_SIMD128
  // 48 bytes hold 16 whole pixels: three vectors of the repeating channel pattern.
  uchar pattern[48];
  for (int i = 0; i < 48; ++i) pattern[i] = keep[i % 3];
  const cv::v_uint8x16 m0 = cv::v_load(pattern), m1 = cv::v_load(pattern + 16),
                       m2 = cv::v_load(pattern + 32);
  for (; x + 48 <= n; x += 48) {
    cv::v_store(to + x, cv::v_load(in + x) & m0);
    cv::v_store(to + x + 16, cv::v_load(in + x + 16) & m1);
    cv::v_store(to + x + 32, cv::v_load(in + x + 32) & m2);
  }
#endif
  for (; x < n; ++x) to[x] = in[x] & keep[x % 3];
}

}  // namespace

extern "C" {

int32_t overlayImages(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                      double weight1, ImageHandle* handle2, int32_t* width2, int32_t* height2,
                      PixelType* type2, double weight2) {
  const ImageRef first{handle, width, height, type};
  const ImageRef second{handle2, width2, height2, type2};
  if (!first.complete() || !second.complete()) return kNoData;
  if (!checkReadable("overlayImages", first) || !checkReadable("overlayImages", second))
    return kBadHandle;
  return guarded([&] {
    const cv::Mat a = wrapImage(first);
    const cv::Mat b = wrapImage(second);
    if (a.type() != b.type()) return int32_t{kTypeMismatch};
    if (!validWeight(weight1) || !validWeight(weight2)) return int32_t{kBadWeight};
    if (a.size != b.size) return int32_t{kSizeMismatch};
    if (!hasKernels(a)) return int32_t{kError};
    return computeResult(first, a.rows, a.cols, a.type(), [&](cv::Mat& blend) {
      cv::addWeighted(a, weight1, b, weight2, 0.0, blend, -1);
    });
  });
}

int32_t tintImage(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  int32_t colour) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("tintImage", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (!isBufferType(view.type()) || view.empty()) {
      convertImage(view, CV_8UC3);  // its line; nothing is converted
      return int32_t{kNoData};
    }
    // Each factor is 0 or 1, so multiplying an 8-bit channel by it keeps the channel or clears
    // it: the same as keeping all or none of its bits, which runs at memory speed.
    const cv::Scalar factors = tintFactors(colour);
    return computeResult(image, view.rows, view.cols, CV_8UC3, [&](cv::Mat& tinted) {
      // A grey image is converted straight into the new buffer and tinted there; a colour image
      // is read as it is.
      const cv::Mat bgr = convertImage(view, CV_8UC3, tinted);
      if (bgr.isContinuous() && tinted.isContinuous() && tinted.size == bgr.size &&
          tinted.type() == CV_8UC3)
        keepChannels(bgr, factors, tinted);
      else
        cv::bitwise_and(bgr, factors * 255, tinted);
    });
  });
}

}  // extern "C"
