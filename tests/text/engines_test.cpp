// readText's engines: one per thread and language, made at the thread's first call and given back
// when the thread ends, so a host that reads from short-lived threads keeps its memory (and the
// sanitizer build's leak check sees every engine freed).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "text.h"

namespace {

// A thousand threads, the resident memory measured: engines kept past their threads would be
// gigabytes. The sanitizer build, whose leak check at the end sees any engine not given back
// (and whose allocator holds freed memory for a while, so the resident memory does not tell),
// runs fewer: each engine there costs a second.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kThreads = 48;
constexpr bool kMemoryTells = false;
#else
constexpr int kThreads = 1000;
constexpr bool kMemoryTells = true;
#endif

TEST(ReadTextEngines, ThreadsThatEachReadOnceLeaveNoEngineBehind) {
  const cv::Mat picture = text_test::rendered({"LOT 24117A"}, cv::FONT_HERSHEY_SIMPLEX, 16);
  host::Image image = host::Image::of(picture);
  const auto readOnce = [&] {
    int32_t count = 0;
    char texts[64];
    double boxes[8], confidences[2];
    return readText(HOST_REF(image), nullptr, nullptr, OCUVEX_LAYOUT_BLOCK, 2, 32, texts, boxes,
                    confidences, &count) == 0 &&
           count == 2 && std::string(texts) == "LOT";
  };
  host::Capture output(1);
  // A first thread settles what the process keeps once (Tesseract's and the allocator's own).
  std::thread([&] { readOnce(); }).join();
  const int64_t before = host::residentBytes();
  constexpr int kAtOnce = 8;
  std::atomic<int> failed{0};
  for (int started = 0; started < kThreads; started += kAtOnce) {
    std::vector<std::thread> threads;
    for (int i = 0; i < kAtOnce; ++i)
      threads.emplace_back([&] {
        if (!readOnce()) ++failed;
      });
    for (std::thread& thread : threads) thread.join();
  }
  output.text();
  EXPECT_EQ(failed.load(), 0);
  if (kMemoryTells && before > 0) {
    EXPECT_LT(host::residentBytes() - before, int64_t{200} << 20);
  }
}

}  // namespace
