// What the codes tests share: a code made by makeCode as a host makes it, and everything
// readCodes gives for an image.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "host.h"

namespace codes_test {

struct Found {
  std::string text;
  int32_t kind;
  std::array<double, 8> corners;
};

struct Reading {
  int32_t status = -1;
  int32_t count = -1;
  std::vector<Found> codes;  // the first min(count, capacity) results
};

constexpr int32_t kCapacity = 16;
constexpr int32_t kSlotBytes = 1024;

inline Reading readAll(host::Image& image, int32_t formats = 0) {
  std::vector<char> texts(kCapacity * kSlotBytes, 'x');
  std::vector<int32_t> kinds(kCapacity, -1);
  std::vector<double> corners(8 * kCapacity, -1);
  Reading reading;
  {
    host::Capture quiet;
    reading.status = readCodes(HOST_REF(image), formats, kCapacity, kSlotBytes, texts.data(),
                               kinds.data(), corners.data(), &reading.count);
  }
  for (int32_t i = 0; i < std::min(reading.count, kCapacity); ++i) {
    Found f{std::string(texts.data() + i * kSlotBytes), kinds[i], {}};
    std::copy(corners.begin() + 8 * i, corners.begin() + 8 * i + 8, f.corners.begin());
    reading.codes.push_back(f);
  }
  return reading;
}

inline Reading readAll(const cv::Mat& picture, int32_t formats = 0) {
  host::Image image = host::Image::of(picture);
  return readAll(image, formats);
}

// The pixels of a code makeCode writes; empty when it refuses.
inline cv::Mat made(int32_t format, const std::string& text, int32_t moduleSize,
                    int32_t quietZone) {
  host::Image image;
  int32_t status;
  {
    host::Capture quiet;
    status = makeCode(HOST_REF(image), format, text.c_str(), moduleSize, quietZone);
  }
  return status == 0 ? image.pixels() : cv::Mat();
}

// The quiet zone each format's standard asks for, in modules.
inline int32_t standardQuietZone(int32_t format) {
  switch (format) {
    case OCUVEX_CODE_QR: return 4;
    case OCUVEX_CODE_DATA_MATRIX: return 1;
    case OCUVEX_CODE_EAN_13: return 11;
    default: return 10;
  }
}

inline bool twoDimensional(int32_t format) {
  return format == OCUVEX_CODE_QR || format == OCUVEX_CODE_DATA_MATRIX;
}

}  // namespace codes_test
