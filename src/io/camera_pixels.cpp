#include "camera_pixels.h"

#include <opencv2/imgproc.hpp>

namespace ocuvex::camera_pixels {

namespace {

// OpenCV names a Bayer pattern by the second row's second and third pixels, GenICam by the first
// row's first two: GenICam's RG (red at the top left) is OpenCV's BG.
int demosaicCode(uint32_t format) {
  switch (format) {
    case kBayerRg8: return cv::COLOR_BayerBG2BGR;
    case kBayerBg8: return cv::COLOR_BayerRG2BGR;
    case kBayerGr8: return cv::COLOR_BayerGB2BGR;
    case kBayerGb8: return cv::COLOR_BayerGR2BGR;
    default: return -1;
  }
}

int matrixType(uint32_t format) {
  switch (format) {
    case kMono10:
    case kMono12:
    case kMono16: return CV_16UC1;
    case kRgb8: return CV_8UC3;
    default: return CV_8UC1;
  }
}

}  // namespace

bool taken(uint32_t format) {
  return format == kMono8 || format == kMono10 || format == kMono12 || format == kMono16 ||
         format == kRgb8 || demosaicCode(format) >= 0;
}

cv::Mat image(uint32_t format, const void* data, size_t size, int width, int height) {
  if (!taken(format) || !data || width <= 0 || height <= 0) return cv::Mat();
  const int type = matrixType(format);
  const size_t needed = static_cast<size_t>(width) * height * CV_ELEM_SIZE(type);
  if (size < needed) return cv::Mat();
  const cv::Mat frame(height, width, type, const_cast<void*>(data));
  cv::Mat result;
  if (format == kRgb8)
    cv::cvtColor(frame, result, cv::COLOR_RGB2BGR);
  else if (demosaicCode(format) >= 0)
    cv::cvtColor(frame, result, demosaicCode(format));
  else
    frame.copyTo(result);
  return result;
}

}  // namespace ocuvex::camera_pixels
