// A million calls across every family keep the process's memory flat: whatever a call
// allocates, it releases, on success and on failure alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include "host.h"
#include "workload.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(LongRunningHost, AMillionCallsKeepResidentMemoryFlat) {
  // A sanitizer holds freed memory back on purpose; there LeakSanitizer does this check.
  if (kSanitized) GTEST_SKIP() << "resident memory is not measured in a sanitizer build";
  if (host::residentBytes() < 0) GTEST_SKIP() << "resident memory is not known on this system";
  const auto folder =
      std::filesystem::temp_directory_path() / ("ocuvex-memory-" + std::to_string(getpid()));
  // stderr gets one line per refused stale handle; the test keeps it out of the log.
  host::Capture quiet(2);
  // 2 x 2 pixels: every family's calls succeed (a video writer of 1-pixel-wide frames is refused
  // where FFmpeg writes the video), so the check is about what calls keep, not failed opens.
  workload::Session session(7, 2, 2, folder);
  int round = 0;
  // Warm-up: OpenCV's and the allocator's caches reach their working size first.
  for (; session.calls() < 100000; ++round) session.round(round, 64);
  const int64_t start = host::residentBytes();
  for (; session.calls() < 1100000; ++round) session.round(round, 64);
  const int64_t end = host::residentBytes();
  std::filesystem::remove_all(folder);
  // A leak of even 8 bytes a call would add 8 MB; allocator noise stays well below.
  EXPECT_LT(end - start, int64_t{4} << 20) << "start " << start << ", end " << end;
}

}  // namespace
