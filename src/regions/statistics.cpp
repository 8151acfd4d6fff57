// Statistics of a one-channel image over the pixels an optional mask selects.
#include "frame/frame.h"

using namespace ocuvex;

namespace {

struct Measures {
  double minimum = 0, maximum = 0, mean = 0, standardDeviation = 0, pixelCount = 0;
};

// Population form of the standard deviation (divided by the number of measured pixels).
Measures measure(const cv::Mat& image, const cv::Mat& mask) {
  Measures m;
  cv::minMaxLoc(image, &m.minimum, &m.maximum, nullptr, nullptr, mask);
  cv::Scalar mean, deviation;
  cv::meanStdDev(image, mean, deviation, mask);
  m.mean = mean[0];
  m.standardDeviation = deviation[0];
  m.pixelCount = cv::countNonZero(mask);
  return m;
}

}  // namespace

extern "C" {

int32_t statistics(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                   ImageHandle* maskHandle, int32_t* maskWidth, int32_t* maskHeight,
                   PixelType* maskType, double* mean, double* standardDeviation, double* minimum,
                   double* maximum, double* pixelCount) {
  const ImageRef image{handle, width, height, type};
  const ImageRef mask{maskHandle, maskWidth, maskHeight, maskType};
  if (!image.complete() || !mask.complete() || !mean || !standardDeviation || !minimum ||
      !maximum || !pixelCount)
    return kNoData;
  return guarded([&] {
    // The measures only read, so they run on the view itself.
    const cv::Mat view = wrapImage(image);
    cv::Mat selection = wrapImage(mask);
    if (selection.empty()) selection = cv::Mat::ones(view.size(), CV_8UC1);
    selection = convertImage(selection, CV_8UC1);
    if (*width != selection.cols || *height != selection.rows) return int32_t{kMaskSize};
    if (view.channels() > 1) return int32_t{kMultiChannel};
    // Nothing to measure: no output carries a value.
    if (view.empty()) return int32_t{kNoData};

    // Measured in full before any output is written, so that an error leaves them untouched.
    const Measures m = measure(view, selection);
    *minimum = m.minimum;
    *maximum = m.maximum;
    *mean = m.mean;
    *standardDeviation = m.standardDeviation;
    *pixelCount = m.pixelCount;
    logLine("Min: " + numberText(*minimum));
    logLine("Max: " + numberText(*maximum));
    logLine("Mean: " + numberText(*mean));
    logLine("StdDev: " + numberText(*standardDeviation));
    return int32_t{kOk};
  });
}

}  // extern "C"
