// Thresholds that find their own level: over the whole image (Otsu, triangle) or per
// neighbourhood (adaptive).
#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

namespace {

int binaryType(int32_t invert) { return invert != 0 ? cv::THRESH_BINARY_INV : cv::THRESH_BINARY; }

// OpenCV rounds the offset to an int for its 8-bit table; beyond +-255 every pixel already falls
// on one side, so an offset is kept within +-1000 with the same pixels and no overflow.
double tableOffset(double offset) { return std::clamp(offset, -1000.0, 1000.0); }

}  // namespace

extern "C" {

int32_t autoThreshold(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                      int32_t method, int32_t invert, double* level) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !level) return kNoData;
  if (!checkReadable("autoThreshold", image)) return kBadHandle;
  const int32_t typeStatus = typeRefusal(*type, {OCUVEX_GREY8});
  if (typeStatus != kOk) return typeStatus;
  if (method != OCUVEX_THRESH_OTSU && method != OCUVEX_THRESH_TRIANGLE) return kBadParameter;
  const int automatic = method == OCUVEX_THRESH_OTSU ? cv::THRESH_OTSU : cv::THRESH_TRIANGLE;
  if (!hasPixels(image)) return kNoData;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    double chosen = 0;
    const int32_t status = computeResult(image, view.rows, view.cols, CV_8UC1, [&](cv::Mat& out) {
      chosen = cv::threshold(view, out, 0, 255, binaryType(invert) | automatic);
    });
    if (status == kOk) *level = chosen;
    return status;
  });
}

int32_t adaptiveThreshold(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                          int32_t method, int32_t blockSize, double offset, int32_t invert) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("adaptiveThreshold", image)) return kBadHandle;
  const int32_t typeStatus = typeRefusal(*type, {OCUVEX_GREY8});
  if (typeStatus != kOk) return typeStatus;
  if (method != cv::ADAPTIVE_THRESH_MEAN_C && method != cv::ADAPTIVE_THRESH_GAUSSIAN_C)
    return kBadParameter;
  if (!oddWithin(blockSize, 3, 255)) return kBadParameter;
  if (!finiteNumber(offset)) return kBadParameter;
  if (!hasPixels(image)) return kNoData;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    return computeResult(image, view.rows, view.cols, CV_8UC1, [&](cv::Mat& out) {
      cv::adaptiveThreshold(view, out, 255, method, binaryType(invert), blockSize,
                            tableOffset(offset));
    });
  });
}

}  // extern "C"
