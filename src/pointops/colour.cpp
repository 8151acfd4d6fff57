// Colour conversions between blue-green-red, grey and OpenCV's other colour spaces.
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

namespace {

struct Conversion {
  int32_t code;
  PixelType source, target;
};

// The conversions the library offers, by OpenCV's code; 8-bit values as OpenCV gives them.
constexpr Conversion kConversions[] = {
    {cv::COLOR_BGR2GRAY, OCUVEX_BGR8, OCUVEX_GREY8},
    {cv::COLOR_GRAY2BGR, OCUVEX_GREY8, OCUVEX_BGR8},
    {cv::COLOR_BGR2RGB, OCUVEX_BGR8, OCUVEX_BGR8},
    {cv::COLOR_BGR2HSV, OCUVEX_BGR8, OCUVEX_BGR8},
    {cv::COLOR_HSV2BGR, OCUVEX_BGR8, OCUVEX_BGR8},
    {cv::COLOR_BGR2HLS, OCUVEX_BGR8, OCUVEX_BGR8},
    {cv::COLOR_HLS2BGR, OCUVEX_BGR8, OCUVEX_BGR8},
    {cv::COLOR_BGR2Lab, OCUVEX_BGR8, OCUVEX_BGR8},
    {cv::COLOR_Lab2BGR, OCUVEX_BGR8, OCUVEX_BGR8},
    {cv::COLOR_BGR2YCrCb, OCUVEX_BGR8, OCUVEX_BGR8},
    {cv::COLOR_YCrCb2BGR, OCUVEX_BGR8, OCUVEX_BGR8},
};

const Conversion* conversionOf(int32_t code) {
  for (const Conversion& c : kConversions)
    if (c.code == code) return &c;
  return nullptr;
}

}  // namespace

extern "C" {

int32_t convertColor(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                     int32_t code) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("convertColor", image)) return refused;
  if (!isBufferType(*type)) return kBadPixelType;
  // The type is checked against the code's source where the code is known.
  const Conversion* conversion = conversionOf(code);
  if (conversion && *type != conversion->source) return kUnsupportedType;
  if (!conversion) return kBadParameter;
  return replaceImage(image, sizeOf(image), conversion->target,
                      [&](const cv::Mat& view, cv::Mat& out) { cv::cvtColor(view, out, code); });
}

}  // extern "C"
