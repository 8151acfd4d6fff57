// Smoothing, edges and resizing: one OpenCV call each, with fixed settings.
#include <limits>
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"

using namespace ocuvex;

namespace {

// The interpolation codes OpenCV knows: nearest, bilinear, bicubic, area, Lanczos, and its exact
// bilinear and nearest variants; others are refused before OpenCV sees them.
bool knownInterpolation(int32_t code) {
  return code >= cv::INTER_NEAREST && code <= cv::INTER_NEAREST_EXACT;
}

// Whether OpenCV can filter with this box in reasonable time and memory. Beyond twice the image's
// side plus one a box only counts reflected pixels again, and OpenCV finds each of them by
// stepping from reflection to reflection: the time grows with the square of the kernel. Its box
// filter also sums each line extended by the kernel width and keeps as many such lines as the
// kernel is high, in elements of up to 8 bytes, each aligned and with bookkeeping of its own
// (counted as 256 bytes); those buffers must stay within the library's limit for one buffer. A
// far larger kernel would have the host wait for hours or be killed for the memory.
bool boxFits(const cv::Mat& view, int32_t kernelWidth, int32_t kernelHeight) {
  if (kernelWidth > 2 * int64_t{view.cols} + 1 || kernelHeight > 2 * int64_t{view.rows} + 1)
    return false;
  const int64_t line = (int64_t{view.cols} + kernelWidth) * view.channels() * 8 + 256;  // < 2^45
  if (line > std::numeric_limits<int32_t>::max()) return false;
  return line * (int64_t{kernelHeight} + 1) <= std::numeric_limits<int32_t>::max();  // < 2^62
}

}  // namespace

extern "C" {

int32_t blur(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
             int32_t kernelWidth, int32_t kernelHeight) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("blur", image)) return kBadHandle;
  return guarded([&] {
    cv::Mat view = wrapImage(image);
    if (view.empty()) return int32_t{kNoData};
    // OpenCV rejects a box below one pixel; refused before filtering, the pixels stay as they were.
    if (kernelWidth < 1 || kernelHeight < 1) return int32_t{kError};
    if (!boxFits(view, kernelWidth, kernelHeight)) return int32_t{kError};
    // Filtered apart and copied in whole, so that an error inside the filter leaves the pixels;
    // apart means in a kept buffer of the thread, not in fresh memory on every call.
    ScratchImage smoothed(view.rows, view.cols, view.type());
    cv::blur(view, smoothed.matrix(), cv::Size(kernelWidth, kernelHeight), cv::Point(-1, -1),
             cv::BORDER_REFLECT_101);
    smoothed.matrix().copyTo(view);
    return view.type() == *type ? int32_t{kOk} : int32_t{kTypeChanged};
  });
}

int32_t canny(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
              double threshold1, double threshold2) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("canny", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat grey = convertImage(wrapImage(image), CV_8UC1);
    if (grey.empty()) return int32_t{kNoData};
    // The edges are found straight into the new buffer; Canny only reads its input.
    return computeResult(image, grey.rows, grey.cols, CV_8UC1, [&](cv::Mat& edges) {
      cv::Canny(grey, edges, threshold1, threshold2, 3, false);
    });
  });
}

int32_t resize(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
               const int32_t* newWidth, const int32_t* newHeight, int32_t interpolation) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !newWidth || !newHeight) return kNoData;
  if (!checkReadable("resize", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (view.empty()) return int32_t{kNoData};
    if (*newWidth < 1 || *newHeight < 1 || !knownInterpolation(interpolation))
      return int32_t{kError};
    // Resized straight into the new buffer, whose allocation refuses a size beyond the limit.
    PendingResult resized;
    const int32_t status = resized.allocate(*newHeight, *newWidth, view.type());
    if (status != kOk) return status;
    cv::resize(view, resized.matrix(), resized.matrix().size(), 0, 0, interpolation);
    return resized.commit(image);
  });
}

}  // extern "C"
