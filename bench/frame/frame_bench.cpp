// Buffers and conversion against bare OpenCV.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pair.h"

namespace {

using bench::Size;

// typeCast from a pixel type to itself: one copy into the new buffer is all it should cost.
const bool registered = [] {
  bench::registerPair("typeCast", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    for (auto _ : state) typeCast(HOST_REF(image), t);
  });
  bench::registerPair("typeCast", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    cv::Mat buffer;
    for (auto _ : state) {
      buffer.release();
      bench::copyResult(input, buffer);
    }
  });
  bench::registerPair("setValues", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    host::Image image = host::Image::of(input);
    for (auto _ : state) setValues(HOST_REF(image), input.data);
  });
  bench::registerPair("setValues", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    cv::Mat buffer;
    for (auto _ : state) {
      buffer.release();
      bench::copyResult(input, buffer);
    }
  });
  bench::registerPair("getValues", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    host::Image image = host::Image::of(input);
    cv::Mat out(input.size(), input.type());
    for (auto _ : state) getValues(HOST_REF(image), out.data);
  });
  bench::registerPair("getValues", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    cv::Mat out(input.size(), input.type());
    for (auto _ : state) input.copyTo(out);
  });
  // The least the write-back contract costs on the C heap alone: a new buffer, the copy, then the
  // old buffer freed (the host's handle must change, so the new buffer is never the old one).
  for (Size s : bench::kSizes)
    for (int t : {CV_8UC1, CV_32FC1})
      benchmark::RegisterBenchmark(bench::name("reference", "new-then-free", s, t).c_str(),
                                   [=](benchmark::State& state) {
                                     const cv::Mat input = bench::picture(s, t);
                                     const size_t bytes = input.total() * input.elemSize();
                                     void* old = std::malloc(bytes);
                                     std::memset(old, 0, bytes);
                                     for (auto _ : state) {
                                       void* fresh = std::malloc(bytes);
                                       std::memcpy(fresh, input.data, bytes);
                                       std::free(old);
                                       old = fresh;
                                     }
                                     std::free(old);
                                   })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
  // What the frame costs per call on a 1x1 image, log lines included (to /dev/null); scripts/bench
  // runs these once more with OCUVEX_LOG=off, which leaves the frame's cost without its lines.
  // Each thread has its own image; with 16 threads the calls run at once.
  benchmark::RegisterBenchmark("overhead/typeCast/1x1",
                               [](benchmark::State& state) {
                                 host::Image image =
                                     host::Image::of(cv::Mat(1, 1, CV_8UC1, cv::Scalar(1)));
                                 for (auto _ : state) typeCast(HOST_REF(image), 0);
                               })
      ->UseRealTime()
      ->Threads(1)
      ->Threads(16);
  benchmark::RegisterBenchmark("overhead/invert/1x1",
                               [](benchmark::State& state) {
                                 host::Image image =
                                     host::Image::of(cv::Mat(1, 1, CV_8UC1, cv::Scalar(1)));
                                 for (auto _ : state) invert(HOST_REF(image));
                               })
      ->UseRealTime()
      ->Threads(1)
      ->Threads(16);
  // The five lines such a call writes, each written whole and flushed as the library does.
  benchmark::RegisterBenchmark("overhead/logLines/5", [](benchmark::State& state) {
    const std::string lines[] = {"pointer to read from 94823749283744",
                                 "Starting conversion from type 0 to type 0",
                                 "memory freed which was allocated at pointer 94823749283744",
                                 "allocated memory for 8 bits for a type 0 image at pointer "
                                 "94823749283744",
                                 "pointer to read from 94823749283744"};
    for (auto _ : state)
      for (const std::string& line : lines) {
        const std::string whole = line + "\n";
        std::fwrite(whole.data(), 1, whole.size(), stdout);
        std::fflush(stdout);
      }
  })->UseRealTime();
  return true;
}();

}  // namespace
