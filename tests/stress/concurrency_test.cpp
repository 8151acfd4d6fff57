// Sixteen hosts at once, each with its own images, stream and writer: every call gives what the
// same call gives when the sessions run one after another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <thread>
#include <vector>

#include "workload.h"

namespace {

#if defined(__SANITIZE_THREAD__)
#define OCUVEX_TSAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OCUVEX_TSAN_BUILD 1
#endif
#endif

#ifdef OCUVEX_TSAN_BUILD
// OpenCV hands its parallel loops to TBB's worker threads, whose synchronisation
// ThreadSanitizer cannot see (TBB is not instrumented). With OpenCV's own threading off, every
// thread of the process is a host thread and every report concerns the library.
const bool kOpenCvSequential = [] {
  cv::setNumThreads(0);
  return true;
}();
#endif

constexpr int kThreads = 16;
constexpr int kRounds = 100;
constexpr int kIoEvery = 6;

// The folder of this test's own files, removed (only it) when the test ends.
std::filesystem::path ownFolder() {
  return std::filesystem::temp_directory_path() / ("ocuvex-stress-" + std::to_string(getpid()));
}

std::filesystem::path folderFor(const char* run, int seed) {
  return ownFolder() / run / std::to_string(seed);
}

std::vector<uint64_t> session(const char* run, int seed, int64_t* calls) {
  workload::Session s(static_cast<uint32_t>(seed), 16, 12, folderFor(run, seed));
  for (int r = 0; r < kRounds; ++r) s.round(r, kIoEvery);
  *calls = s.calls();
  return s.digests();
}

TEST(ConcurrentHosts, SixteenThreadsGiveTheSerialResults) {
  std::vector<std::vector<uint64_t>> serial(kThreads), parallel(kThreads);
  std::vector<int64_t> calls(kThreads), parallelCalls(kThreads);
  for (int t = 0; t < kThreads; ++t) serial[t] = session("serial", t, &calls[t]);

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { parallel[t] = session("parallel", t, &parallelCalls[t]); });
  for (std::thread& thread : threads) thread.join();
  std::filesystem::remove_all(ownFolder());

  for (int t = 0; t < kThreads; ++t) {
    EXPECT_GE(calls[t], 2000) << "thread " << t;
    EXPECT_EQ(parallelCalls[t], calls[t]);
    ASSERT_EQ(parallel[t].size(), serial[t].size());
    for (size_t r = 0; r < serial[t].size(); ++r)
      ASSERT_EQ(parallel[t][r], serial[t][r]) << "thread " << t << ", round " << r;
  }
  // Different seeds make different work: equal digests are not a coincidence of empty results.
  EXPECT_NE(serial[0], serial[1]);
}

}  // namespace
