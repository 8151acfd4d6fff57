// Morphology: erosion, dilation and the operations built from them, with a structuring element of
// OpenCV's shapes.
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

extern "C" {

int32_t morphology(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                   int32_t operation, int32_t shape, int32_t kernelWidth, int32_t kernelHeight,
                   int32_t iterations) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("morphology", image)) return refused;
  // OpenCV's hit-or-miss transform takes 8-bit grey images only.
  if (const int32_t refused = operation == cv::MORPH_HITMISS ? typeRefusal(*type, {OCUVEX_GREY8})
                                                             : typeRefusal(*type, kAllTypes))
    return refused;
  if (!within(operation, cv::MORPH_ERODE, cv::MORPH_HITMISS) ||
      !within(shape, cv::MORPH_RECT, cv::MORPH_ELLIPSE))
    return kBadParameter;
  if (!within(kernelWidth, 1, 255) || !within(kernelHeight, 1, 255)) return kBadParameter;
  if (!within(iterations, 1, 100)) return kBadParameter;
  return replaceImage(image, sizeOf(image), *type, [&](const cv::Mat& view, cv::Mat& out) {
    const cv::Mat element = cv::getStructuringElement(shape, cv::Size(kernelWidth, kernelHeight));
    cv::morphologyEx(view, out, operation, element, cv::Point(-1, -1), iterations);
  });
}

}  // extern "C"
