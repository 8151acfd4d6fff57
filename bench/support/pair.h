// Benchmark pairs: every export that takes an image is measured as a host calls it and against
// the bare OpenCV calls it stands for, followed by one copy of the result (the least any
// implementation of the write-back contract pays). Names: "<export>/export/<size>/type<t>" and
// "<export>/baseline/<size>/type<t>"; bench/table.py pairs them by that pattern.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <string>

#include "host.h"
#include "ocuvex.h"

namespace bench {

struct Size {
  int width, height;
};
inline constexpr Size kSizes[] = {{640, 480}, {1920, 1080}};

// A deterministic test picture of the given size and pixel type.
inline cv::Mat picture(Size size, int type) {
  cv::Mat grey(size.height, size.width, CV_8UC1);
  cv::RNG rng(12345);
  rng.fill(grey, cv::RNG::UNIFORM, 0, 256);
  cv::Mat out;
  if (type == CV_8UC3) {
    cv::Mat channels[3] = {grey, grey.t().t(), 255 - grey};
    cv::merge(channels, 3, out);
  } else {
    grey.convertTo(out, type, type == CV_32F || type == CV_64F ? 1.0 / 255 : 1.0);
  }
  return out;
}

// The one copy of a result into a fresh buffer that the contract requires.
inline void copyResult(const cv::Mat& result, cv::Mat& buffer) { result.copyTo(buffer); }

// For exports that change their input's type, size or values so that a second call would see
// other work: both sides put the input back before each call with one copy into a fresh buffer
// (the export's side through setValues, the baseline's through a released matrix).
inline void restore(host::Image& image, const cv::Mat& input) {
  image.width = input.cols;
  image.height = input.rows;
  image.type = input.type();
  setValues(HOST_REF(image), input.data);
}
inline void restore(cv::Mat& work, const cv::Mat& input) {
  work.release();
  input.copyTo(work);
}

// The library's map of a 32-bit float image onto 8 bits, as bare OpenCV steps (wide scaling).
inline cv::Mat floatToGrey(const cv::Mat& input) {
  const double limit = 3.4 * std::pow(10.0, 38);
  cv::Mat wide, grey;
  input.convertTo(wide, CV_64F, 128 / limit, 0);
  wide.convertTo(wide, CV_64F, 1, 128);
  wide.convertTo(grey, CV_8U, 1, 0);
  return grey;
}

// Clears the upper halves of the vector registers (vzeroupper) before a sample. Under Wine a
// process's threads can start, and come back from a blocking wait, with those halves marked in use,
// and then every SSE instruction (OpenCV's SSE paths, the 32-bit code) runs at about half speed
// until the next vzeroupper; a Windows host does not pay that. Nothing where there is no AVX.
#if defined(__i386__) || defined(__x86_64__)
__attribute__((target("avx"))) inline void zeroUpperHalves() { __builtin_ia32_vzeroupper(); }
inline void clearVectorState() {
  if (__builtin_cpu_supports("avx")) zeroUpperHalves();
}
#else
inline void clearVectorState() {}
#endif

inline std::string name(const char* exportName, const char* side, Size size, int type) {
  return std::string(exportName) + "/" + side + "/" + std::to_string(size.width) + "x" +
         std::to_string(size.height) + "/type" + std::to_string(type);
}

// Registers fn(state, size, type) for each size and type under the pair naming.
template <class Fn>
void registerPair(const char* exportName, const char* side, std::initializer_list<int> types,
                  Fn fn) {
  for (Size size : kSizes)
    for (int type : types)
      benchmark::RegisterBenchmark(name(exportName, side, size, type).c_str(),
                                   [=](benchmark::State& state) {
                                     clearVectorState();
                                     fn(state, size, type);
                                   })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
}

}  // namespace bench
