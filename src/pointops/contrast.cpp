// Contrast: histogram equalisation, its contrast-limited adaptive form, and stretching to a range.
#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

namespace {

// OpenCV turns the clip limit into a count per histogram bin of a tile through an int, which a
// huge limit overflows; a limit of the bin count or more already clips nothing (no bin can hold
// more than the tile's pixels), so it is lowered to that, with the same pixels.
double effectiveClipLimit(double clipLimit, PixelType type) {
  const double bins = type == OCUVEX_GREY16 ? 65536.0 : 256.0;
  return std::min(clipLimit, bins);
}

}  // namespace

extern "C" {

int32_t equalizeHistogram(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("equalizeHistogram", image)) return kBadHandle;
  const int32_t typeStatus = typeRefusal(*type, {OCUVEX_GREY8});
  if (typeStatus != kOk) return typeStatus;
  if (!hasPixels(image)) return kNoData;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    return computeResult(image, view.rows, view.cols, view.type(),
                         [&](cv::Mat& out) { cv::equalizeHist(view, out); });
  });
}

int32_t clahe(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
              double clipLimit, int32_t tilesX, int32_t tilesY) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("clahe", image)) return kBadHandle;
  const int32_t typeStatus = typeRefusal(*type, {OCUVEX_GREY8, OCUVEX_GREY16});
  if (typeStatus != kOk) return typeStatus;
  if (!finiteNumber(clipLimit) || !(clipLimit > 0)) return kBadParameter;
  if (!within(tilesX, 1, 64) || !within(tilesY, 1, 64)) return kBadParameter;
  if (!hasPixels(image)) return kNoData;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    // One equaliser per call: the object keeps state, and calls may run on many threads.
    const cv::Ptr<cv::CLAHE> equaliser =
        cv::createCLAHE(effectiveClipLimit(clipLimit, *type), cv::Size(tilesX, tilesY));
    return computeResult(image, view.rows, view.cols, view.type(),
                         [&](cv::Mat& out) { equaliser->apply(view, out); });
  });
}

int32_t normalize(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, double low,
                  double high) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("normalize", image)) return kBadHandle;
  const int32_t typeStatus = typeRefusal(*type, {0, 2, 5, 6, 16});
  if (typeStatus != kOk) return typeStatus;
  if (!finiteNumber(low) || !finiteNumber(high) || low > high) return kBadParameter;
  if (!hasPixels(image)) return kNoData;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    return computeResult(image, view.rows, view.cols, view.type(), [&](cv::Mat& out) {
      cv::normalize(view, out, low, high, cv::NORM_MINMAX);
    });
  });
}

}  // extern "C"
