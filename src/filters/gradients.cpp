// Derivatives: Sobel and Scharr filters and the Laplacian, into floating-point results.
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

namespace {

// Results are 32-bit floats; OpenCV's filters cannot narrow 64-bit input, so that stays 64-bit.
int derivativeType(PixelType type) { return type == OCUVEX_FLOAT64 ? CV_64F : CV_32F; }

// The Scharr filter is 3 x 3 and gives one first derivative; size 1 is OpenCV's 3-tap derivative
// without smoothing, which takes orders up to 2 like the larger sizes.
bool sobelOrders(int32_t dx, int32_t dy, int32_t kernelSize) {
  return kernelSize != cv::FILTER_SCHARR || dx + dy == 1;
}

}  // namespace

extern "C" {

int32_t sobel(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, int32_t dx,
              int32_t dy, int32_t kernelSize) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("sobel", image)) return refused;
  if (const int32_t refused = oneChannelRefusal(*type)) return refused;
  if (!within(dx, 0, 2) || !within(dy, 0, 2) || dx + dy == 0) return kBadParameter;
  if (kernelSize != cv::FILTER_SCHARR && !oddWithin(kernelSize, 1, 7)) return kBadParameter;
  if (!sobelOrders(dx, dy, kernelSize)) return kBadParameter;
  const int depth = derivativeType(*type);
  return replaceImage(image, sizeOf(image), depth, [&](const cv::Mat& view, cv::Mat& out) {
    cv::Sobel(view, out, depth, dx, dy, kernelSize);
  });
}

int32_t laplacian(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  int32_t kernelSize) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("laplacian", image)) return refused;
  if (const int32_t refused = oneChannelRefusal(*type)) return refused;
  if (!oddWithin(kernelSize, 1, 7)) return kBadParameter;
  const int depth = derivativeType(*type);
  return replaceImage(image, sizeOf(image), depth, [&](const cv::Mat& view, cv::Mat& out) {
    cv::Laplacian(view, out, depth, kernelSize);
  });
}

}  // extern "C"
