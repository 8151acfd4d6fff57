// Result arrays of the searching exports: the host gives `capacity` places in each of its arrays
// and receives the number found, which may exceed them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "frame/frame.h"

namespace ocuvex {

// Every array is there, or the capacity holds no result (a call that only counts may pass null).
inline bool resultArraysGiven(int32_t capacity, std::initializer_list<const void*> arrays) {
  if (capacity <= 0) return true;
  return std::all_of(arrays.begin(), arrays.end(), [](const void* array) { return array; });
}

// The first min(found, capacity) results go into the host's arrays, write(i) writing result i;
// then the count, held to the count's range.
template <class Write>
void writeResults(size_t found, int32_t capacity, int32_t* count, Write&& write) {
  const size_t written = std::min(found, static_cast<size_t>(std::max(capacity, int32_t{0})));
  for (size_t i = 0; i < written; ++i) write(i);
  *count = static_cast<int32_t>(
      std::min(found, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
}

// The first checks of the measuring and drawing exports on an image they read: a
// buffer to read (else kNoData) of one of the five types (else kBadPixelType). kOk to go on.
inline int32_t viewUsable(const cv::Mat& view, const ImageRef& image) {
  if (view.empty()) return kNoData;
  if (!isBufferType(*image.type)) return kBadPixelType;
  return kOk;
}

}  // namespace ocuvex
