// Run under valgrind (see CMakeLists.txt): video writers over a table of frame sizes, both frame
// types and every codec the Linux writer opens, and inpainting on one-pixel lines. Neither the
// library nor OpenCV or FFmpeg underneath may touch memory outside their buffers or read values
// never written; valgrind's exit status fails the shard that does.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "host.h"
#include "scratch.h"

namespace {

using host::Image;

// A codec the writer opens through FFmpeg, with a container that takes it.
struct Codec {
  const char* fourcc;
  const char* extension;
  bool everySize;  // through the whole size table, else through the small sizes only
};

// One FourCC per FFmpeg encoder that OpenCV's FFmpeg writer opens here, and the other spellings
// of the codecs with faults behind them. The encoders that are slow under valgrind see small sizes
// only: the faults lie in the conversion into the encoder's picture, whose sizes those are.
const Codec kCodecs[] = {
    {"MJPG", "avi", true},  {"XVID", "avi", true},  {"mp4v", "mp4", true},  {"FFV1", "avi", true},
    {"H264", "mp4", true},  {"DIVX", "avi", false}, {"avc1", "mp4", false}, {"HEVC", "mkv", false},
    {"HFYU", "avi", true},  {"hfyu", "avi", false}, {"MPG2", "avi", false}, {"MP42", "avi", false},
    {"DIV3", "avi", false}, {"WMV1", "avi", false}, {"WMV2", "avi", false}, {"FLV1", "avi", false},
    {"IYUV", "avi", false}, {"YV12", "avi", false}, {"0", "avi", false},    {"RGBA", "avi", false},
    {"Y800", "avi", false}, {"UYVY", "avi", false}, {"YUY2", "avi", false}, {"THEO", "mkv", false},
    {"VP80", "mkv", false}, {"VP90", "mkv", false}, {"AV01", "mkv", false}, {"MPNG", "avi", false},
    {"tiff", "avi", false}, {"LJPG", "avi", false}, {"jpeg", "avi", false}, {"SNOW", "avi", false},
    {"MJ2C", "avi", false}, {"drac", "mkv", false}, {"ASV1", "avi", false}, {"ASV2", "avi", false},
    {"FFVH", "avi", false}, {"ULRG", "avi", false}, {"ULY0", "avi", false}, {"UQY2", "avi", false},
    {"magy", "avi", false},
};

struct WriterCase {
  Codec codec;
  int type;
  cv::Size size;
};

std::string caseName(const WriterCase& c) {
  std::string fourcc = c.codec.fourcc;
  for (char& ch : fourcc)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return fourcc + "_type" + std::to_string(c.type) + "_" + std::to_string(c.size.width) + "x" +
         std::to_string(c.size.height);
}
void PrintTo(const WriterCase& c, std::ostream* out) { *out << caseName(c); }

// Every width and height 1 to 9, widths 10 to 12 on 4 and 16 lines; the lines around 16 and 32
// pixels and the common frame sizes (lines of a multiple of 32 bytes among them), a frame 7 pixels
// wide and 1080 tall, one 1080 wide and 3 tall.
std::vector<cv::Size> smallSizes() {
  std::vector<cv::Size> sizes;
  for (int w = 1; w <= 9; ++w)
    for (int h = 1; h <= 9; ++h) sizes.emplace_back(w, h);
  for (int w = 10; w <= 12; ++w)
    for (int h : {4, 16}) sizes.emplace_back(w, h);
  return sizes;
}
const cv::Size kCommonSizes[] = {{16, 16},    {17, 17},     {32, 32},   {33, 33},
                                 {48, 48},    {64, 64},     {96, 96},   {128, 128},
                                 {160, 120},  {320, 240},   {352, 288}, {640, 480},
                                 {1280, 720}, {1920, 1080}, {7, 1080},  {1080, 3}};

// The frames FFmpeg's scaler writes past its picture with: 4 lines and more, narrower than 8
// pixels, or than 12 for grey frames of HuffYUV.
bool keptFromFfmpeg(const WriterCase& c) {
  const int safeWidth = c.type == 0 && (std::string(c.codec.fourcc) == "HFYU" ||
                                        std::string(c.codec.fourcc) == "hfyu")
                            ? 12
                            : 8;
  return c.size.height >= 4 && c.size.width < safeWidth;
}

// The small sizes a codec of the small sizes only sees: the 4-line edge and one height beyond it
// stand for heights 5 to 8, where the same frames are refused or encoded as at 4 and 9 lines.
// AV1's encoder takes seconds a frame at 16 lines under valgrind: there it sees the odd width
// alone (its chroma planes' rounded edge); it meets the even widths beside it at 4 lines.
bool smallSizeOnlySees(const Codec& codec, cv::Size size) {
  if (size.height == 16 && std::string(codec.fourcc) == "AV01") return size.width == 11;
  return size.height <= 4 || size.height == 9 || size.height == 16;
}

std::vector<WriterCase> writerCases() {
  std::vector<WriterCase> cases;
  for (const Codec& codec : kCodecs)
    for (int type : {0, 16}) {
      for (cv::Size size : smallSizes())
        if (codec.everySize || smallSizeOnlySees(codec, size)) cases.push_back({codec, type, size});
      if (!codec.everySize) continue;
      for (cv::Size size : kCommonSizes) cases.push_back({codec, type, size});
    }
  return cases;
}

// A frame whose values change from pixel to pixel and from frame to frame.
cv::Mat framePixels(cv::Size size, int type, int index) {
  cv::Mat frame(size, type);
  cv::randu(frame, index, 256);
  return frame;
}

class WriterUnderValgrind : public ::testing::TestWithParam<WriterCase> {};

// As a host writes a video: open, frames each made with setValues, written and freed, close.
TEST_P(WriterUnderValgrind, WritesOrRefusesWithinItsBuffers) {
  const WriterCase c = GetParam();
  iotest::ScratchFolder folder;
  const std::string path = folder.file(std::string("video.") + c.codec.extension);
  WriterHandle writer = 0;
  const int32_t width = c.size.width, height = c.size.height;
  host::Capture quiet(2);  // FFmpeg's and OpenCV's own lines about codecs and sizes
  const int32_t opened =
      openVideoWriter(&writer, path.c_str(), c.codec.fourcc, 10, &width, &height, c.type == 16);
  if (keptFromFfmpeg(c)) {
    EXPECT_EQ(opened, 17);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  ASSERT_TRUE(opened == 0 || opened == 17) << opened;
  if (opened != 0) return;  // a size the codec does not take
  // Written whenever opened, so that valgrind sees what FFmpeg does with the frames.
  // One frame of the largest sizes: each frame takes seconds under valgrind, and the first one
  // meets every buffer the later ones do.
  const int frames = c.size.area() >= 1280 * 720 ? 1 : 3;
  for (int i = 0; i < frames; ++i) {
    const cv::Mat pixels = framePixels(c.size, c.type, i);
    Image frame(width, height, c.type);
    ASSERT_EQ(setValues(HOST_REF(frame), pixels.data), 0);
    EXPECT_EQ(writeImageToVideoWriter(&writer, HOST_REF(frame)), 0);
    EXPECT_EQ(freeMemory(&frame.handle), 0);
  }
  EXPECT_EQ(closeVideoWriter(&writer), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WriterUnderValgrind, ::testing::ValuesIn(writerCases()),
                         [](const auto& info) { return caseName(info.param); });

struct InpaintCase {
  cv::Size size;
  int type;
  int method;
};
void PrintTo(const InpaintCase& c, std::ostream* out) {
  *out << c.size.width << "x" << c.size.height << "_type" << c.type << "_method" << c.method;
}

class InpaintUnderValgrind : public ::testing::TestWithParam<InpaintCase> {};

// Thin images, a hole in the middle and at an end: every value the result is made of was written.
TEST_P(InpaintUnderValgrind, ReadsOnlyWrittenValues) {
  const InpaintCase c = GetParam();
  cv::Mat pixels(c.size, c.type);
  cv::randu(pixels, 0, 256);
  cv::Mat marks(c.size, CV_8UC1, cv::Scalar(0));
  marks.at<uchar>(marks.rows / 2, marks.cols / 2) = 255;
  marks.at<uchar>(0, 0) = 255;
  Image image = Image::of(pixels);
  Image mask = Image::of(marks);
  host::Capture quiet;
  ASSERT_EQ(inpaint(HOST_REF(image), HOST_REF(mask), 3, c.method), 0);
  // Reading the result back makes valgrind check every value of it.
  const cv::Mat result = image.pixels();
  EXPECT_GE(cv::sum(result)[0], 0);
}

std::vector<InpaintCase> inpaintCases() {
  std::vector<InpaintCase> cases;
  for (cv::Size size :
       {cv::Size(1, 1), cv::Size(1, 2), cv::Size(2, 1), cv::Size(1, 12), cv::Size(12, 1),
        cv::Size(1, 64), cv::Size(64, 1), cv::Size(2, 12), cv::Size(12, 2), cv::Size(3, 3)})
    for (int type : {0, 16})
      for (int method : {0, 1}) cases.push_back({size, type, method});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ThinImages, InpaintUnderValgrind, ::testing::ValuesIn(inpaintCases()),
                         [](const auto& info) {
                           const InpaintCase& c = info.param;
                           return std::to_string(c.size.width) + "x" +
                                  std::to_string(c.size.height) + "_type" + std::to_string(c.type) +
                                  "_method" + std::to_string(c.method);
                         });

}  // namespace
