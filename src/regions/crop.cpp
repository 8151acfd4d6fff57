// Cutting an image down to a region: a corner rectangle (cropImage) or a mask (ROIFromMask).
#include <algorithm>
#include <cstdint>

#include "frame/frame.h"

using namespace ocuvex;

namespace {

// The rectangle two opposite corners span, the larger coordinate of each pair exclusive and
// equal coordinates meaning one column or line. Kept in 64 bits so that corners near the ends of
// the 32-bit range cannot overflow while the rectangle is formed.
struct Span {
  int64_t x, y, width, height;
};

Span cornerSpan(const int32_t* corners) {
  const int64_t x1 = corners[0], y1 = corners[1];
  int64_t x2 = corners[2], y2 = corners[3];
  if (x1 == x2) x2 = x1 + 1;
  if (y1 == y2) y2 = y1 + 1;
  const int64_t x = std::min(x1, x2), y = std::min(y1, y2);
  return {x, y, std::max(x1, x2) - x, std::max(y1, y2) - y};
}

bool inside(const Span& span, const cv::Mat& image) {
  return span.x >= 0 && span.y >= 0 && span.x + span.width <= image.cols &&
         span.y + span.height <= image.rows;
}

// The one element of a 1 x 1 matrix as a scalar, channel by channel.
cv::Scalar scalarOf(const cv::Mat& element) {
  cv::Mat wide;
  element.convertTo(wide, CV_64F);
  cv::Scalar value;
  for (int c = 0; c < wide.channels(); ++c) value[c] = wide.ptr<double>()[c];
  return value;
}

}  // namespace

extern "C" {

int32_t cropImage(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  const int32_t* corners) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !corners) return kNoData;
  if (!checkReadable("cropImage", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    const Span span = cornerSpan(corners);
    // An image without buffer views as 0 x 0, so no rectangle lies inside it.
    if (!inside(span, view)) return int32_t{kRectOutside};
    const cv::Mat region(view,
                         cv::Rect(static_cast<int>(span.x), static_cast<int>(span.y),
                                  static_cast<int>(span.width), static_cast<int>(span.height)));
    return storeResult(region, image);
  });
}

int32_t ROIFromMask(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                    ImageHandle* maskHandle, int32_t* maskWidth, int32_t* maskHeight,
                    PixelType* maskType) {
  const ImageRef image{handle, width, height, type};
  const ImageRef mask{maskHandle, maskWidth, maskHeight, maskType};
  if (!image.complete() || !mask.complete()) return kNoData;
  if (!checkReadable("ROIFromMask", image) || !checkReadable("ROIFromMask", mask))
    return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    // A mask without buffer, or of a type that is not converted, comes out empty: it selects all.
    const cv::Mat selection = convertImage(wrapImage(mask), CV_8UC1);
    if (*width != *maskWidth || *height != *maskHeight) return int32_t{kMaskSize};
    // The background value is what the conversion of an 8-bit 0 gives in the image's type; one
    // element converted gives it, as every element of a full matrix would.
    const cv::Mat background = convertImage(cv::Mat::zeros(1, 1, CV_8UC1), view.type());
    return computeResult(image, view.rows, view.cols, view.type(), [&](cv::Mat& masked) {
      if (!background.empty()) masked.setTo(scalarOf(background));
      // Throws when the image has no buffer but the mask has one: the two sizes differ.
      view.copyTo(masked, selection);
    });
  });
}

}  // extern "C"
