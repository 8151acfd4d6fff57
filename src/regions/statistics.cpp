// Statistics of a one-channel image over the pixels an optional mask selects.
#include <climits>
#include <limits>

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

// The whole image, measured as under a mask of ones but without making one: OpenCV's mean and
// deviation then add the same values in the same order. Its search for the extremes starts from
// the largest value (infinity for floating-point depths, the largest 32-bit integer else); under
// a mask it reports 0 for both when no pixel lies below that start (every one infinite or not a
// number), without one it reports the start itself, so that case is given the masked answer.
Measures measureWhole(const cv::Mat& image) {
  Measures m;
  cv::minMaxLoc(image, &m.minimum, &m.maximum, nullptr, nullptr, cv::noArray());
  const double start = image.depth() >= CV_32F ? std::numeric_limits<double>::infinity()
                                               : static_cast<double>(INT_MAX);
  if (!(m.minimum < start)) m.minimum = m.maximum = 0;
  cv::Scalar mean, deviation;
  cv::meanStdDev(image, mean, deviation, cv::noArray());
  m.mean = mean[0];
  m.standardDeviation = deviation[0];
  m.pixelCount = static_cast<double>(image.total());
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
  if (!checkReadable("statistics", image) || !checkReadable("statistics", mask)) return kBadHandle;
  return guarded([&] {
    // The measures only read, so they run on the view itself.
    const cv::Mat view = wrapImage(image);
    // Without a mask every pixel is measured: the mask of ones it stands for (of the image's
    // size and type 0, its conversion logged) is never made.
    const cv::Mat given = wrapImage(mask);
    const bool whole = given.empty();
    const cv::Mat selection = convertImage(given, CV_8UC1);
    const cv::Size maskSize = whole ? view.size() : selection.size();
    if (*width != maskSize.width || *height != maskSize.height) return int32_t{kMaskSize};
    if (view.channels() > 1) return int32_t{kMultiChannel};
    // Nothing to measure: no output carries a value.
    if (view.empty()) return int32_t{kNoData};

    // Measured in full before any output is written, so that an error leaves them untouched.
    const Measures m = whole ? measureWhole(view) : measure(view, selection);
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
