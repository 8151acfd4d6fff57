// Contrast: histogram equalisation, its contrast-limited adaptive form, and stretching to a range.
#include <algorithm>
#include <cmath>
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

bool isFloat(PixelType type) { return type == OCUVEX_FLOAT32 || type == OCUVEX_FLOAT64; }

// OpenCV rounds an integer type's stretched values through an int, which gives 0 for a value
// beyond 2^31: with bounds within 2^30 every stretched value stays far inside.
bool integerBound(double bound) { return std::abs(bound) <= 1073741824.0; }

}  // namespace

extern "C" {

int32_t equalizeHistogram(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("equalizeHistogram", image)) return refused;
  if (const int32_t refused = typeRefusal(*type, {OCUVEX_GREY8})) return refused;
  return replaceImage(image, sizeOf(image), *type,
                      [](const cv::Mat& view, cv::Mat& out) { cv::equalizeHist(view, out); });
}

int32_t clahe(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
              double clipLimit, int32_t tilesX, int32_t tilesY) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("clahe", image)) return refused;
  if (const int32_t refused = typeRefusal(*type, {OCUVEX_GREY8, OCUVEX_GREY16})) return refused;
  if (!finiteNumber(clipLimit) || !(clipLimit > 0)) return kBadParameter;
  if (!within(tilesX, 1, 64) || !within(tilesY, 1, 64)) return kBadParameter;
  return replaceImage(image, sizeOf(image), *type, [&](const cv::Mat& view, cv::Mat& out) {
    // One equaliser per call: the object keeps state, and calls may run on many threads.
    cv::createCLAHE(effectiveClipLimit(clipLimit, *type), cv::Size(tilesX, tilesY))
        ->apply(view, out);
  });
}

int32_t normalize(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, double low,
                  double high) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("normalize", image)) return refused;
  if (const int32_t refused = typeRefusal(*type, kAllTypes)) return refused;
  if (!finiteNumber(low) || !finiteNumber(high) || low > high) return kBadParameter;
  if (!isFloat(*type) && !(integerBound(low) && integerBound(high))) return kBadParameter;
  return replaceImage(image, sizeOf(image), *type, [&](const cv::Mat& view, cv::Mat& out) {
    cv::normalize(view, out, low, high, cv::NORM_MINMAX);
  });
}

}  // extern "C"
