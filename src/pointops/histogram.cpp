// The histogram of a one-channel image over the pixels an optional mask selects.
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

extern "C" {

int32_t histogram(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  ImageHandle* maskHandle, int32_t* maskWidth, int32_t* maskHeight,
                  PixelType* maskType, int32_t bins, double low, double high, double* counts) {
  const ImageRef image{handle, width, height, type};
  const ImageRef mask{maskHandle, maskWidth, maskHeight, maskType};
  if (!image.complete() || !mask.complete() || !counts) return kNoData;
  if (!checkReadable("histogram", image) || !checkReadable("histogram", mask)) return kBadHandle;
  const int32_t typeStatus = oneChannelRefusal(*type);
  if (typeStatus != kOk) return typeStatus;
  if (!within(bins, 1, 65536)) return kBadParameter;
  // cv::calcHist takes its range as 32-bit floats: the bounds must be such floats and stay apart.
  if (!floatNumber(low) || !floatNumber(high)) return kBadParameter;
  const float lowBound = static_cast<float>(low), highBound = static_cast<float>(high);
  if (!(lowBound < highBound)) return kBadParameter;
  if (!hasPixels(image)) return kNoData;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    // The mask as statistics takes it: none for a handle of 0, else its type-0 image.
    cv::Mat selection = wrapImage(mask);
    if (!selection.empty() || *mask.handle != 0) {
      selection = convertImage(selection, CV_8UC1);
      if (selection.cols != *width || selection.rows != *height) return int32_t{kMaskSize};
    }
    // cv::calcHist counts 8-bit, 16-bit and 32-bit float pixels only.
    cv::Mat counted = view;
    if (view.depth() == CV_64F) view.convertTo(counted, CV_32F);
    const int channel = 0;
    const float range[] = {lowBound, highBound};
    const float* ranges[] = {range};
    cv::Mat result;
    cv::calcHist(&counted, 1, &channel, selection, result, 1, &bins, ranges, true, false);
    // Counted in full before the host's array is written, so an error leaves it untouched.
    for (int32_t i = 0; i < bins; ++i) counts[i] = result.at<float>(i);
    return int32_t{kOk};
  });
}

}  // extern "C"
