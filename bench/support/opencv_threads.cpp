// OpenCV's thread count for a whole bench run. OPENCV_FOR_THREADS_NUM is read by OpenCV's own
// thread pool (the Windows builds' private OpenCV), but an OpenCV built on TBB, as Linux
// distributions ship it, ignores it and runs on all the processors it may use: so the run sets
// the count itself, which reaches the library too where both share one OpenCV. The count in use
// goes into the run's context ("opencv_threads").
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <opencv2/core.hpp>
#include <string>

namespace {

const bool applied = [] {
  if (const char* wanted = std::getenv("OPENCV_FOR_THREADS_NUM")) {
    const int count = std::atoi(wanted);
    if (count > 0) cv::setNumThreads(count);
  }
  benchmark::AddCustomContext("opencv_threads", std::to_string(cv::getNumThreads()));
  benchmark::AddCustomContext("processors", std::to_string(cv::getNumberOfCPUs()));
  return true;
}();

}  // namespace
