// Buffer lifecycle, value transfer and pixel-type conversion exports.
#include <cstring>

#include "frame.h"

using namespace ocuvex;

namespace {

// A matrix header over a host's value array, with the layout the image reference describes.
cv::Mat arrayHeader(const ImageRef& image, const void* values) {
  if (!values || *image.width <= 0 || *image.height <= 0) return cv::Mat();
  return cv::Mat(*image.height, *image.width, *image.type & CV_MAT_TYPE_MASK,
                 const_cast<void*>(values));
}

}  // namespace

extern "C" {

int32_t allocateMemory(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  return guarded([&] { return allocateBuffer(image); });
}

int32_t freeMemory(ImageHandle* handle) {
  if (!checkReplaceable("freeMemory", handle)) return kBadHandle;
  return guarded([&] { return freeBuffer(handle); });
}

int32_t setValues(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  const void* values) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReplaceable("setValues", handle)) return kBadHandle;
  return guarded([&] {
    wrapImage(image);
    const cv::Mat array = arrayHeader(image, values);
    if (array.empty()) return int32_t{kNoData};
    return storeResult(array, image);
  });
}

int32_t getValues(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  void* values) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("getValues", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (!values) return int32_t{kNoData};
    if (view.empty()) {
      *width = 0;
      *height = 0;
      return int32_t{kNoData};
    }
    cv::Mat array(view.rows, view.cols, view.type(), values);
    view.copyTo(array);
    *width = array.cols;
    *height = array.rows;
    *type = array.type();
    return int32_t{kOk};
  });
}

int32_t typeCast(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                 PixelType targetType) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("typeCast", image)) return kBadHandle;
  return guarded([&] {
    // The conversion never writes into its input and the write-back frees the old buffer only
    // after the new one is filled, so the view itself is converted without a private copy.
    const cv::Mat view = wrapImage(image);
    if (!isBufferType(view.type()) || !isBufferType(targetType) || view.empty()) {
      convertImage(view, targetType);  // its line; nothing is converted
      return int32_t{kNoData};
    }
    // Converted straight into the new buffer; to the image's own type, the view is copied there.
    return computeResult(image, view.rows, view.cols, targetType, [&](cv::Mat& converted) {
      converted = convertImage(view, targetType, converted);
    });
  });
}

}  // extern "C"
