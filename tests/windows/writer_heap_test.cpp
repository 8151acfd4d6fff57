// The DLL's video writer (OpenCV's own Motion JPEG writer; the DLL has no FFmpeg) over a table of
// frame sizes and both frame types, as a host writes a video: every heap of the process is whole
// after every call.
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "host.h"
#include "scratch.h"

namespace {

using host::Image;

// HeapValidate on every heap of the process: the C runtime's, the process's and any other.
bool heapsWhole() {
  std::vector<HANDLE> heaps(64);
  DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  if (count > heaps.size()) {
    heaps.resize(count);
    count = GetProcessHeaps(count, heaps.data());
  }
  for (DWORD i = 0; i < count && i < heaps.size(); ++i)
    if (!HeapValidate(heaps[i], 0, nullptr)) return false;
  return true;
}

struct FrameCase {
  int type;
  cv::Size size;
};

std::string caseName(const FrameCase& c) {
  return "type" + std::to_string(c.type) + "_" + std::to_string(c.size.width) + "x" +
         std::to_string(c.size.height);
}
void PrintTo(const FrameCase& c, std::ostream* out) { *out << caseName(c); }

// Every width and height 1 to 9, and the common frame sizes.
std::vector<FrameCase> frameCases() {
  const cv::Size common[] = {{16, 16},   {17, 17},   {32, 32},    {33, 33},     {48, 48},
                             {64, 64},   {96, 96},   {128, 128},  {160, 120},   {320, 240},
                             {352, 288}, {640, 480}, {1280, 720}, {1920, 1080}, {7, 1080}};
  std::vector<FrameCase> cases;
  for (int type : {0, 16}) {
    for (int w = 1; w <= 9; ++w)
      for (int h = 1; h <= 9; ++h) cases.push_back({type, {w, h}});
    for (cv::Size size : common) cases.push_back({type, size});
  }
  return cases;
}

class WindowsWriterHeap : public ::testing::TestWithParam<FrameCase> {};

TEST_P(WindowsWriterHeap, StaysWholeAfterEveryCall) {
  const FrameCase c = GetParam();
  iotest::ScratchFolder folder;
  const std::string path = folder.file("video.avi");
  const int32_t width = c.size.width, height = c.size.height;
  WriterHandle writer = 0;
  ASSERT_EQ(openVideoWriter(&writer, path.c_str(), "MJPG", 10, &width, &height, c.type == 16), 0);
  ASSERT_TRUE(heapsWhole()) << "after openVideoWriter";
  for (int i = 0; i < 3; ++i) {
    cv::Mat pixels(c.size, c.type);
    cv::randu(pixels, i, 256);
    Image frame(width, height, c.type);
    ASSERT_EQ(setValues(HOST_REF(frame), pixels.data), 0);
    ASSERT_TRUE(heapsWhole()) << "after setValues, frame " << i;
    ASSERT_EQ(writeImageToVideoWriter(&writer, HOST_REF(frame)), 0);
    ASSERT_TRUE(heapsWhole()) << "after writeImageToVideoWriter, frame " << i;
    ASSERT_EQ(freeMemory(&frame.handle), 0);
    ASSERT_TRUE(heapsWhole()) << "after freeMemory, frame " << i;
  }
  ASSERT_EQ(closeVideoWriter(&writer), 0);
  ASSERT_TRUE(heapsWhole()) << "after closeVideoWriter";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowsWriterHeap, ::testing::ValuesIn(frameCases()),
                         [](const auto& info) { return caseName(info.param); });

}  // namespace
