// Line profile: the pixel values met along a straight line, in walk order.
#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"

using namespace ocuvex;

namespace {

// Appends the raw values of one pixel, unscaled; a pixel of a type outside the five adds none.
void appendSamples(const uchar* pixel, int type, std::vector<double>& samples) {
  switch (type) {
    case CV_8UC1: samples.push_back(*pixel); break;
    case CV_16UC1: samples.push_back(*reinterpret_cast<const uint16_t*>(pixel)); break;
    case CV_32FC1: samples.push_back(*reinterpret_cast<const float*>(pixel)); break;
    case CV_64FC1: samples.push_back(*reinterpret_cast<const double*>(pixel)); break;
    case CV_8UC3: samples.insert(samples.end(), pixel, pixel + 3); break;
    default: break;
  }
}

}  // namespace

extern "C" {

int32_t extractLine(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                    const int32_t* line, int32_t connectivity, double* profile, int32_t* count) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !line || !profile || !count) return kNoData;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    // The only two walks a line iterator knows.
    if (connectivity != 4 && connectivity != 8) return int32_t{kError};
    cv::LineIterator position(view, cv::Point(line[0], line[1]), cv::Point(line[2], line[3]),
                              connectivity, false);
    std::vector<double> samples;
    for (int i = 0; i < position.count; ++i, ++position)
      appendSamples(*position, view.type(), samples);
    std::copy(samples.begin(), samples.end(), profile);
    *count = static_cast<int32_t>(samples.size());
    return int32_t{kOk};
  });
}

}  // extern "C"
