// The DLL's memory as a Windows host sees it: calls from many threads give the results of the
// host's own OpenCV while the host allocates and frees through its own C runtime around them; the
// host's heaps stay sound and its OpenCV keeps its own allocator; the process's private memory
// stays flat across many calls and across threads that call and end.
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <thread>
#include <vector>

#include "host.h"
#include "ocuvex.h"

namespace {

// Committed private memory of the whole process (its heaps, the DLL's and the host's, and every
// other private mapping), from the address space itself.
int64_t privateBytes() {
  int64_t total = 0;
  MEMORY_BASIC_INFORMATION region{};
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
      total += static_cast<int64_t>(region.RegionSize);
  }
  return total;
}

cv::Mat noise(int width, int height, uint64_t seed) {
  cv::Mat pixels(height, width, CV_8UC1);
  cv::RNG(seed).fill(pixels, cv::RNG::UNIFORM, 0, 256);
  return pixels;
}

// Blocks of the host's own C runtime and operator new, each filled with a pattern of its own.
class HostBlocks {
 public:
  explicit HostBlocks(uint8_t seed) {
    for (size_t bytes : {16u, 200u, 4000u, 70000u, 600000u, 3000000u}) {
      auto* block = static_cast<uint8_t*>(std::malloc(bytes));
      std::memset(block, seed ^ static_cast<uint8_t>(bytes), bytes);
      blocks_.push_back({block, bytes, false});
      auto* array = new uint8_t[bytes];
      std::memset(array, seed ^ static_cast<uint8_t>(bytes >> 3), bytes);
      blocks_.push_back({array, bytes, true});
    }
    seed_ = seed;
  }
  ~HostBlocks() {
    for (const Block& b : blocks_) b.array ? delete[] b.bytes : std::free(b.bytes);
  }
  HostBlocks(const HostBlocks&) = delete;
  HostBlocks& operator=(const HostBlocks&) = delete;

  bool intact() const {
    for (const Block& b : blocks_) {
      const uint8_t value = seed_ ^ static_cast<uint8_t>(b.array ? b.size >> 3 : b.size);
      for (size_t i = 0; i < b.size; i += 61)
        if (b.bytes[i] != value) return false;
    }
    return true;
  }

 private:
  struct Block {
    uint8_t* bytes;
    size_t size;
    bool array;
  };
  std::vector<Block> blocks_;
  uint8_t seed_ = 0;
};

// A host image's pixels equal `b` (read with getValues; the calling threads capture nothing, the
// suite runs with OCUVEX_LOG=off).
bool same(const host::Image& image, const cv::Mat& b) {
  if (image.width != b.cols || image.height != b.rows || image.type != b.type()) return false;
  ImageHandle handle = image.handle;
  int32_t width = image.width, height = image.height;
  PixelType type = image.type;
  std::vector<uint8_t> values(b.total() * b.elemSize());
  return getValues(&handle, &width, &height, &type, values.data()) == 0 &&
         std::memcmp(values.data(), b.data, values.size()) == 0;
}

host::Image imageOf(const cv::Mat& pixels) {
  host::Image image(pixels.cols, pixels.rows, pixels.type());
  setValues(HOST_REF(image), pixels.data);
  return image;
}

// What the host's own OpenCV gives for one input, computed once on the test's main thread (so
// that the calling threads run none of the host's OpenCV, whose per-thread data is the host's).
struct Expected {
  cv::Mat input, blurred, edges;
};

Expected expected(int width, int height, uint64_t seed) {
  Expected e;
  e.input = noise(width, height, seed);
  cv::blur(e.input, e.blurred, cv::Size(15, 15), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
  cv::Canny(e.input, e.edges, 50, 150, 3, false);
  return e;
}

// One round of the calls whose temporaries are large (a fresh result, a filter's buffer,
// Canny's stripes and stacks), each checked against the host's own OpenCV on the same pixels.
bool callsMatchOpenCv(const Expected& e) {
  host::Image image = imageOf(e.input);
  if (typeCast(HOST_REF(image), CV_32FC1) != 0 || typeCast(HOST_REF(image), CV_8UC1) != 0 ||
      !same(image, e.input))
    return false;
  if (blur(HOST_REF(image), 15, 15) != 0 || !same(image, e.blurred)) return false;
  host::Image edges = imageOf(e.input), none;
  if (canny(HOST_REF(edges), 50, 150) != 0 || !same(edges, e.edges)) return false;
  double mean = 0, deviation = 0, minimum = 0, maximum = 0, count = 0;
  if (statistics(HOST_REF(image), HOST_REF(none), &mean, &deviation, &minimum, &maximum, &count) !=
      0)
    return false;
  return count == static_cast<double>(e.input.total());
}

// Runs `rounds` rounds on `threads` threads at once; true when every call of every round matched.
bool roundsOnThreads(int threads, int rounds, int width, int height) {
  std::vector<Expected> inputs;
  for (int t = 0; t < threads; ++t) inputs.push_back(expected(width, height, 1000 + t));
  std::vector<std::thread> workers;
  std::vector<char> matched(threads, 1);
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int r = 0; r < rounds; ++r) {
        const HostBlocks blocks(static_cast<uint8_t>(t * 31 + r));
        if (!callsMatchOpenCv(inputs[t]) || !blocks.intact()) matched[t] = 0;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  for (char m : matched)
    if (!m) return false;
  return true;
}

TEST(WindowsMemory, CallsFromThreadsLeaveTheHostsHeapsAndOpenCvUntouched) {
  ASSERT_TRUE(roundsOnThreads(6, 8, 1920, 1080));
  ASSERT_TRUE(roundsOnThreads(3, 20, 640, 480));
  EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
  EXPECT_EQ(_heapchk(), _HEAPOK);
  // The host's OpenCV allocates its matrices as before: the DLL's allocator is its own OpenCV's.
  EXPECT_EQ(cv::Mat::getDefaultAllocator(), cv::Mat::getStdAllocator());
}

TEST(WindowsMemory, PrivateMemoryStaysFlatAcrossCallsAndEndingThreads) {
  // Warm-up: OpenCV's worker threads and the kept blocks of the calling threads reach their size.
  ASSERT_TRUE(roundsOnThreads(4, 4, 1920, 1080));
  const int64_t start = privateBytes();
  // Forty threads, four at a time, each calling and ending: every one of them keeps blocks while
  // it runs, and gives them back as it ends.
  for (int batch = 0; batch < 10; ++batch) ASSERT_TRUE(roundsOnThreads(4, 3, 1920, 1080));
  const int64_t end = privateBytes();
  // What four running threads keep at most (their kept blocks), and the heaps' own slack.
  EXPECT_LT(end - start, int64_t{48} * 1024 * 1024)
      << "private bytes went from " << start << " to " << end;
}

}  // namespace
