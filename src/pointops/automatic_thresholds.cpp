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
  if (!level) return kNoData;
  if (const int32_t refused = imageRefusal("autoThreshold", image)) return refused;
  if (const int32_t refused = typeRefusal(*type, {OCUVEX_GREY8})) return refused;
  if (method != OCUVEX_THRESH_OTSU && method != OCUVEX_THRESH_TRIANGLE) return kBadParameter;
  const int automatic = method == OCUVEX_THRESH_OTSU ? cv::THRESH_OTSU : cv::THRESH_TRIANGLE;
  double chosen = 0;
  const int32_t status =
      replaceImage(image, sizeOf(image), CV_8UC1, [&](const cv::Mat& view, cv::Mat& out) {
        chosen = cv::threshold(view, out, 0, 255, binaryType(invert) | automatic);
      });
  // The level goes out with the image only.
  if (status == kOk) *level = chosen;
  return status;
}

int32_t adaptiveThreshold(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                          int32_t method, int32_t blockSize, double offset, int32_t invert) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("adaptiveThreshold", image)) return refused;
  if (const int32_t refused = typeRefusal(*type, {OCUVEX_GREY8})) return refused;
  if (method != cv::ADAPTIVE_THRESH_MEAN_C && method != cv::ADAPTIVE_THRESH_GAUSSIAN_C)
    return kBadParameter;
  if (!oddWithin(blockSize, 3, 255)) return kBadParameter;
  if (!finiteNumber(offset)) return kBadParameter;
  return replaceImage(image, sizeOf(image), CV_8UC1, [&](const cv::Mat& view, cv::Mat& out) {
    cv::adaptiveThreshold(view, out, 255, method, binaryType(invert), blockSize,
                          tableOffset(offset));
  });
}

}  // extern "C"
