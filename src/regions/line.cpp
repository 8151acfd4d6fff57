// Line profile: the pixel values met along a straight line, in walk order.
#include <cstdint>
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"

using namespace ocuvex;

namespace {

// Writes the raw values of the pixels along the walk into profile, unscaled, channel by channel;
// returns how many were written.
template <class Element, int channels>
int32_t walk(cv::LineIterator& position, double* profile) {
  int32_t written = 0;
  for (int i = 0; i < position.count; ++i, ++position) {
    const Element* pixel = reinterpret_cast<const Element*>(*position);
    for (int c = 0; c < channels; ++c) profile[written++] = pixel[c];
  }
  return written;
}

// A pixel of a type outside the five adds no value.
int32_t samples(cv::LineIterator& position, int type, double* profile) {
  switch (type) {
    case CV_8UC1: return walk<uint8_t, 1>(position, profile);
    case CV_16UC1: return walk<uint16_t, 1>(position, profile);
    case CV_32FC1: return walk<float, 1>(position, profile);
    case CV_64FC1: return walk<double, 1>(position, profile);
    case CV_8UC3: return walk<uint8_t, 3>(position, profile);
    default: return 0;
  }
}

}  // namespace

extern "C" {

int32_t extractLine(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                    const int32_t* line, int32_t connectivity, double* profile, int32_t* count) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !line || !profile || !count) return kNoData;
  if (!checkReadable("extractLine", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    // The only two walks a line iterator knows.
    if (connectivity != 4 && connectivity != 8) return int32_t{kError};
    cv::LineIterator position(view, cv::Point(line[0], line[1]), cv::Point(line[2], line[3]),
                              connectivity, false);
    // Written straight into the host's array: the walk cannot fail once it has begun.
    *count = samples(position, view.type(), profile);
    return int32_t{kOk};
  });
}

}  // extern "C"
