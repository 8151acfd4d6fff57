// Video writers and FourCC codes: files written through the library are read back with OpenCV.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <vector>

#include "host.h"
#include "scratch.h"

namespace {

using host::Capture;
using host::Image;
using iotest::samePixels;
using iotest::ScratchFolder;

// Opens video writers through handles, feeds them images and judges the outcome by status code, by
// what is left in the out arguments and by the file on disk. A writer must be closed, or replaced
// by a later open, before its file is read back, so the writing sits in an inner scope or ends
// with a failing open. Decoded frames are compared with the frames given in, or the raw bytes with
// a file OpenCV writes itself. The FourCC tests need no file: they check packing and unpacking of
// 32-bit codes and that rejected calls leave their outputs alone.
const std::string kVideo = host::dataPath("io/tree.avi");
constexpr int32_t kWidth = 320, kHeight = 240;

// A host's writer handle, closed through the library when the test is done with it.
struct Writer {
  // Zero means no open writer: the tests expect it after a close and after a failed open.
  WriterHandle handle = 0;
  // Also runs when an ASSERT leaves the test early. Closing a zero handle returns 0, so a writer
  // that was already closed needs no special case.
  ~Writer() { closeVideoWriter(&handle); }
};

// Returns the status unchecked, so the same helper serves tests that expect success and tests that
// expect 17. The sizes go by address because the library takes pointers, and the frame rate is
// fixed at 10.
int32_t openWriter(Writer& writer, const std::string& path, const char* fourcc, int32_t colour,
                   int32_t width = kWidth, int32_t height = kHeight) {
  return openVideoWriter(&writer.handle, path.c_str(), fourcc, 10, &width, &height, colour);
}

// The capture lives until the return, so it covers just this one library call.
int32_t writeFrame(const Writer& writer, Image& image) {
  Capture quiet;
  return writeImageToVideoWriter(&writer.handle, HOST_REF(image));
}

// Distinct real frames: the first frames of the video, grey when asked.
std::vector<cv::Mat> sourceFrames(int count, bool colour) {
  // May return fewer frames than asked if the video ends first, so callers compare against the
  // size of the result and not against count.
  cv::VideoCapture capture(kVideo);
  std::vector<cv::Mat> frames;
  cv::Mat frame;
  while (static_cast<int>(frames.size()) < count && capture.read(frame)) {
    // Converts in place; the next read puts a colour frame into the variable again.
    if (!colour) cv::cvtColor(frame, frame, cv::COLOR_BGR2GRAY);
    // Copying a cv::Mat shares its pixels. Without the clone, later reads could overwrite the
    // buffer behind the frames already stored.
    frames.push_back(frame.clone());
  }
  return frames;
}

// A file that cannot be opened gives an empty list, just like one that holds no frames.
std::vector<cv::Mat> readBack(const std::string& path) {
  cv::VideoCapture capture(path);
  std::vector<cv::Mat> frames;
  for (cv::Mat frame; capture.read(frame);) frames.push_back(frame.clone());
  return frames;
}

class VideoWriterMjpg : public ::testing::TestWithParam<int32_t> {};

// The parameter is both the colour flag passed to the library and the choice of grey or colour
// source frames, so the two always agree.
TEST_P(VideoWriterMjpg, FramesReadBackInOrderWithTheirSizeAndContent) {
  const bool colour = GetParam() != 0;
  ScratchFolder folder;
  const std::string path = folder.file("out.avi");
  const std::vector<cv::Mat> frames = sourceFrames(5, colour);
  {
    Writer writer;
    ASSERT_EQ(openWriter(writer, path, "MJPG", GetParam()), 0);
    EXPECT_NE(writer.handle, 0);
    for (const cv::Mat& frame : frames) {
      Image image = Image::of(frame);
      // Remembered to show that writing borrows the image and does not put another buffer behind
      // its handle.
      const int64_t handle = image.handle;
      ASSERT_EQ(writeFrame(writer, image), 0);
      EXPECT_EQ(image.handle, handle);
    }
    // Closed by hand to check the status and the reset to zero; the destructor then closes a zero
    // handle.
    EXPECT_EQ(closeVideoWriter(&writer.handle), 0);
    EXPECT_EQ(writer.handle, 0);
  }
  const std::vector<cv::Mat> back = readBack(path);
  // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
  ASSERT_EQ(back.size(), frames.size());
  // The 30 dB floor used below equals a mean squared error of 255 * 255 / 1000, about 65, or
  // roughly 8 grey levels per sample.
  for (size_t i = 0; i < back.size(); ++i) {
    ASSERT_EQ(back[i].size(), cv::Size(kWidth, kHeight));
    cv::Mat compared = back[i];
    // Frames come back as BGR even from a grey file, while PSNR needs equal types. The output has
    // another type than back[i], so it gets its own buffer and back[i] keeps its pixels.
    if (!colour) cv::cvtColor(back[i], compared, cv::COLOR_BGR2GRAY);
    // A lossy codec: the frame read back is close to the frame written, and to no other.
    EXPECT_GT(cv::PSNR(compared, frames[i]), 30) << "frame " << i;
    if (i > 0) {
      // Catches swapped or repeated frames: such a frame would match its predecessor's source at
      // least as well as its own.
      EXPECT_LT(cv::PSNR(compared, frames[i - 1]), cv::PSNR(compared, frames[i]));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ColourFlags, VideoWriterMjpg, ::testing::Values(1, 0));

// Frames that are mostly padding to the encoder's 16 x 16 blocks: OpenCV 4.6's own MJPEG writer
// stored past its buffer on them (these sizes and this pattern reached it). The Windows library
// writes them with that writer mended. Elsewhere FFmpeg writes the video: 1-pixel-wide or -tall
// frames no writer backend takes, and frames narrower than 8 pixels and 4 or more tall, which
// FFmpeg's scaler writes past its picture buffer with, never reach it: 17, and no file.
class VideoWriterTinyFrames : public ::testing::TestWithParam<cv::Size> {};

TEST_P(VideoWriterTinyFrames, AreWrittenWholeOrRefused) {
  const cv::Size size = GetParam();
  ScratchFolder folder;
  const std::string path = folder.file("tiny.avi");
  cv::Mat frame(size, CV_8UC3);
  // Blue rises across, green is a one-pixel checkerboard and red rises downwards. In a 2 x 3 frame
  // the pixel x = 1, y = 2 gets 1 * 255 / 2 = 127, 3 % 2 * 255 = 255 and 2 * 255 / 3 = 170.
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      frame.at<cv::Vec3b>(y, x) =
          cv::Vec3b(static_cast<uchar>(x * 255 / size.width), static_cast<uchar>((x + y) % 2 * 255),
                    static_cast<uchar>(y * 255 / size.height));
  {
    Writer writer;
    Capture quiet(2);  // OpenCV's own lines about the backends it tried
    const int32_t opened = openWriter(writer, path, "MJPG", 1, size.width, size.height);
#if !defined(_WIN32)
    const bool thin = size.width == 1 || size.height == 1;
    // Of the sizes listed, 2x4, 7x8 and 7x1080 fall under this rule, while 8x4 is just wide enough
    // and 2x3 and 3x3 are just low enough to be written.
    const bool narrow = size.width < 8 && size.height >= 4;
    if (thin || narrow) {
      EXPECT_EQ(opened, 17);
      EXPECT_EQ(writer.handle, 0);
      EXPECT_FALSE(std::filesystem::exists(path));
      // A refused size has no file to read back, so the checks after the scope do not apply.
      return;
    }
#endif
    ASSERT_EQ(opened, 0);
    for (int i = 0; i < 4; ++i) {
      Image image = Image::of(frame);
      ASSERT_EQ(writeFrame(writer, image), 0);
    }
  }
  const std::vector<cv::Mat> back = readBack(path);
  // A count check is needed besides the size checks, which would pass over an empty list without
  // testing anything.
  ASSERT_EQ(back.size(), 4u);
  // FFmpeg's MJPEG stores 4:2:0 frames: an odd side comes back one pixel shorter.
  for (const cv::Mat& read : back) {
    EXPECT_LE(std::abs(read.cols - size.width), 1);
    EXPECT_LE(std::abs(read.rows - size.height), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, VideoWriterTinyFrames,
                         ::testing::Values(cv::Size(1, 1), cv::Size(1, 2), cv::Size(2, 1),
                                           cv::Size(1, 19), cv::Size(11, 1), cv::Size(2, 2),
                                           cv::Size(2, 3), cv::Size(3, 3), cv::Size(2, 4),
                                           cv::Size(7, 8), cv::Size(7, 1080), cv::Size(8, 4),
                                           cv::Size(17, 17)),
                         [](const ::testing::TestParamInfo<cv::Size>& info) {
                           // Gives names such as 7x1080. Test names may hold only letters, digits
                           // and underscores, and must be unique within the suite.
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

// The type decides the layout of the frames and also the colour flag: CV_8UC3 opens a colour
// writer, CV_8UC1 a grey one.
struct SameFileCase {
  const char* fourcc;
  int type;
  cv::Size size;
};
// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; otherwise a failure shows raw bytes.
void PrintTo(const SameFileCase& c, std::ostream* out) {
  *out << c.fourcc << " type " << c.type << " " << c.size;
}

// Binary mode keeps Windows from translating line endings, which would alter the bytes compared. A
// file that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class VideoWriterSameFile : public ::testing::TestWithParam<SameFileCase> {};

// The frames the library writes through FFmpeg make the very file OpenCV's FFmpeg writer makes of
// them: the buffers' padding and the sizes kept from FFmpeg change nothing that is written.
TEST_P(VideoWriterSameFile, AsOpenCvsFfmpegWriterWritesIt) {
  const SameFileCase c = GetParam();
  ScratchFolder folder;
  const std::string ours = folder.file("ours.avi"), direct = folder.file("direct.avi");
  const int fourcc = cv::VideoWriter::fourcc(c.fourcc[0], c.fourcc[1], c.fourcc[2], c.fourcc[3]);
  Capture quiet(2);
  cv::VideoWriter reference;
  // Naming the backend matters: with a free choice OpenCV could pick another writer, whose files
  // differ for reasons that have nothing to do with the library.
  if (!reference.open(direct, cv::CAP_FFMPEG, fourcc, 10, c.size, c.type == CV_8UC3))
    GTEST_SKIP() << "OpenCV has no FFmpeg writer here";
  std::vector<cv::Mat> frames;
  for (int i = 0; i < 3; ++i) {
    frames.emplace_back(c.size, c.type);
    // The upper bound is exclusive, so samples run from 0 to 255. The frames are kept because the
    // library must receive exactly the pixels the reference got.
    cv::randu(frames.back(), 0, 256);
    reference.write(frames.back());
  }
  // Finishes the reference file; its bytes are not complete before this.
  reference.release();
  {
    Writer writer;
    ASSERT_EQ(openWriter(writer, ours, c.fourcc, c.type == CV_8UC3, c.size.width, c.size.height),
              0);
    for (const cv::Mat& frame : frames) {
      Image image = Image::of(frame);
      ASSERT_EQ(writeFrame(writer, image), 0);
    }
  }
  const std::string expected = fileBytes(direct);
  // Without this, two unreadable files would compare as equal empty strings.
  ASSERT_FALSE(expected.empty());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both binary files into the log.
  EXPECT_TRUE(fileBytes(ours) == expected);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoWriterSameFile,
                         ::testing::Values(SameFileCase{"MJPG", CV_8UC3, {640, 480}},
                                           SameFileCase{"MJPG", CV_8UC1, {640, 480}},
                                           SameFileCase{"MJPG", CV_8UC3, {8, 4}},
                                           SameFileCase{"MJPG", CV_8UC3, {2, 3}},
                                           SameFileCase{"MJPG", CV_8UC3, {32, 32}},
                                           SameFileCase{"XVID", CV_8UC3, {17, 17}},
                                           SameFileCase{"XVID", CV_8UC1, {320, 240}},
                                           SameFileCase{"FFV1", CV_8UC3, {64, 64}},
                                           SameFileCase{"FFV1", CV_8UC1, {9, 9}}),
                         [](const auto& info) {
                           return std::string(info.param.fourcc) + "_type" +
                                  std::to_string(info.param.type) + "_" +
                                  std::to_string(info.param.size.width) + "x" +
                                  std::to_string(info.param.size.height);
                         });

// The colour flag describes the writer, which is opened at the default size; the remaining layout
// fields describe the image offered to it.
struct RefusedFrame {
  const char* name;
  int32_t colour;
  int width, height, type;
  int32_t status;
};
void PrintTo(const RefusedFrame& c, std::ostream* out) { *out << c.name; }

class VideoWriterRefusedFrame : public ::testing::TestWithParam<RefusedFrame> {};

TEST_P(VideoWriterRefusedFrame, NothingReachesTheFile) {
  const RefusedFrame c = GetParam();
  ScratchFolder folder;
  const std::string path = folder.file("refused.avi");
  const cv::Mat pixels(c.height, c.width, c.type, cv::Scalar::all(100));
  Image image = Image::of(pixels);
  const int64_t handle = image.handle;
  {
    Writer writer;
    ASSERT_EQ(openWriter(writer, path, "MJPG", c.colour), 0);
    EXPECT_EQ(writeFrame(writer, image), c.status);
  }
  // Read after the scope has closed the writer, so a frame still waiting inside it would have been
  // written out by now.
  EXPECT_TRUE(readBack(path).empty());
  EXPECT_EQ(image.handle, handle);
  EXPECT_TRUE(samePixels(image.pixels(), pixels));
}

// A wrong size gives 16, a wrong channel count or depth gives 12. The last case is wrong in both
// ways, 16 x 16 and grey into colour, and expects 16, which fixes the order of the checks.
INSTANTIATE_TEST_SUITE_P(
    Layouts, VideoWriterRefusedFrame,
    ::testing::Values(RefusedFrame{"Wider", 1, kWidth + 1, kHeight, CV_8UC3, 16},
                      RefusedFrame{"Lower", 0, kWidth, kHeight - 8, CV_8UC1, 16},
                      RefusedFrame{"GreyIntoColour", 1, kWidth, kHeight, CV_8UC1, 12},
                      RefusedFrame{"ColourIntoGrey", 0, kWidth, kHeight, CV_8UC3, 12},
                      RefusedFrame{"FloatIntoGrey", 0, kWidth, kHeight, CV_32FC1, 12},
                      RefusedFrame{"SizeBeforeChannels", 1, 16, 16, CV_8UC1, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// Both calls use a zero writer. With an empty image the answer is 2; only with a sound image does
// the missing writer show, as 17.
TEST(VideoWriter, ImageCheckComesBeforeWriterCheck) {
  const WriterHandle none = 0;
  Image empty;
  Image image = Image::of(cv::Mat(kHeight, kWidth, CV_8UC3, cv::Scalar::all(1)));
  Capture quiet;
  EXPECT_EQ(writeImageToVideoWriter(&none, HOST_REF(empty)), 2);
  EXPECT_EQ(writeImageToVideoWriter(&none, HOST_REF(image)), 17);
}

struct OpenFailure {
  const char* name;
  const char* file;
  const char* fourcc;
  int32_t width;
};
void PrintTo(const OpenFailure& c, std::ostream* out) { *out << c.name; }

class VideoWriterOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

// The second open reuses a handle that still holds first.avi. Nothing here closes that file by
// hand, so reading both of its frames at the end proves that the failing open finished it.
TEST_P(VideoWriterOpenFailure, Gives17AfterFinishingTheFileTheHandleHeld) {
  const OpenFailure c = GetParam();
  ScratchFolder folder;
  const std::string first = folder.file("first.avi");
  Writer writer;
  ASSERT_EQ(openWriter(writer, first, "MJPG", 1), 0);
  for (cv::Mat& frame : sourceFrames(2, true)) {
    Image image = Image::of(frame);
    ASSERT_EQ(writeFrame(writer, image), 0);
  }
  Capture out;
  Capture errors(2);  // OpenCV's backends report their own attempts here
  EXPECT_EQ(openWriter(writer, folder.file(c.file), c.fourcc, 1, c.width), 17);
  // The backends' messages are read and dropped, as their wording is not under test; only the text
  // held by out has to be empty.
  errors.text();
  EXPECT_EQ(out.text(), "");  // no codec list, no other output
  EXPECT_EQ(writer.handle, 0);
  EXPECT_EQ(readBack(first).size(), 2u);
}

// The text "-1" packs to code -1, with which OpenCV on Windows can show a codec dialog; here it
// has to fail like an unknown codec. The folder "missing" is never created.
INSTANTIATE_TEST_SUITE_P(
    Requests, VideoWriterOpenFailure,
    ::testing::Values(OpenFailure{"CodecDialog", "second.avi", "-1", kWidth},
                      OpenFailure{"UnknownCodec", "second.avi", "ZZZZ", kWidth},
                      OpenFailure{"MissingFolder", "missing/second.avi", "MJPG", kWidth},
                      OpenFailure{"EmptyFrameSize", "second.avi", "MJPG", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The handle was never opened, and the destructor closes it a third time.
TEST(VideoWriter, ClosingTwiceIsHarmless) {
  Writer writer;
  EXPECT_EQ(closeVideoWriter(&writer.handle), 0);
  EXPECT_EQ(closeVideoWriter(&writer.handle), 0);
  EXPECT_EQ(writer.handle, 0);
}

// The open and FourCC calls pass one null each beside usable arguments, so the 2 can come only
// from that null. The values 7 and "abcd" are markers that must survive the rejected conversions.
TEST(VideoWriter, NullArgumentsReturn2) {
  WriterHandle writer = 0;
  const int32_t size = 16;
  Image image;
  int32_t code = 7;
  char text[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(openVideoWriter(nullptr, "x.avi", "MJPG", 10, &size, &size, 1), 2);
  EXPECT_EQ(openVideoWriter(&writer, nullptr, "MJPG", 10, &size, &size, 1), 2);
  EXPECT_EQ(openVideoWriter(&writer, "x.avi", nullptr, 10, &size, &size, 1), 2);
  EXPECT_EQ(openVideoWriter(&writer, "x.avi", "MJPG", 10, nullptr, &size, 1), 2);
  EXPECT_EQ(openVideoWriter(&writer, "x.avi", "MJPG", 10, &size, nullptr, 1), 2);
  EXPECT_EQ(writeImageToVideoWriter(nullptr, HOST_REF(image)), 2);
  EXPECT_EQ(closeVideoWriter(nullptr), 2);
  EXPECT_EQ(fourCCStringToInt(nullptr, &code), 2);
  EXPECT_EQ(fourCCStringToInt("MJPG", nullptr), 2);
  EXPECT_EQ(fourCCIntToString(nullptr, &code), 2);
  EXPECT_EQ(fourCCIntToString(text, nullptr), 2);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(std::memcmp(text, "abcd", 4), 0);
}

struct TextToCode {
  const char* text;
  // Unsigned, because a pattern such as 0xFFFFFFFF does not fit a signed 32-bit value.
  uint32_t code;  // the 32-bit pattern
};
void PrintTo(const TextToCode& c, std::ostream* out) {
  *out << '"';
  for (const char* p = c.text; *p; ++p) {
    // Plain char may be signed; without the cast 0x80 would become negative and print as ffffff80.
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 32 && byte < 127)
      *out << *p;
    else
      *out << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
  }
  *out << "\" -> 0x" << std::hex << c.code;
}

class FourCCStringToInt : public ::testing::TestWithParam<TextToCode> {};

TEST_P(FourCCStringToInt, PacksTheFirstFourBytesFirstLowest) {
  const TextToCode c = GetParam();
  // A start value that no case expects, so a call that stores nothing fails even where the
  // expected code is 0.
  int32_t code = 12345;
  EXPECT_EQ(fourCCStringToInt(c.text, &code), 0);
  EXPECT_EQ(static_cast<uint32_t>(code), c.code);
}

// "0" and "-1" are read as numbers, while "00" is packed as text. In "MJPG" the M, 0x4D, lands in
// the lowest byte and the G, 0x47, in the highest. Short texts are filled up with zero bytes, a
// fifth character is ignored, and 0x80 must not spread its sign into the byte above.
INSTANTIATE_TEST_SUITE_P(
    Texts, FourCCStringToInt,
    ::testing::Values(
        TextToCode{"DIVX", static_cast<uint32_t>(cv::VideoWriter::fourcc('D', 'I', 'V', 'X'))},
        TextToCode{"MJPG", 0x47504A4Du}, TextToCode{"XVID", 0x44495658u}, TextToCode{"0", 0u},
        TextToCode{"-1", 0xFFFFFFFFu}, TextToCode{"abc", 0x00636261u}, TextToCode{"", 0u},
        TextToCode{"MJPGX", 0x47504A4Du}, TextToCode{"00", 0x3030u},
        TextToCode{"ab\x80\xff", 0xFF806261u}));

struct CodeToText {
  uint32_t code;
  char bytes[4];
};
void PrintTo(const CodeToText& c, std::ostream* out) { *out << "0x" << std::hex << c.code; }

class FourCCIntToString : public ::testing::TestWithParam<CodeToText> {};

TEST_P(FourCCIntToString, WritesExactlyFourBytes) {
  const CodeToText c = GetParam();
  const int32_t code = static_cast<int32_t>(c.code);
  // The last two bytes lie beyond the four the call may write. The x at index 4 shows that no
  // terminating zero is added.
  char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(fourCCIntToString(buffer, &code), 0);
  EXPECT_EQ(std::memcmp(buffer, c.bytes, 4), 0);
  EXPECT_EQ(buffer[4], 'x');
}

// Codes 0 and -1 turn back into "0" and "-1". Otherwise the lowest byte comes first and the text
// ends at the first zero byte: 0x41004241 gives A, B and two zeros, dropping the upper 0x41, and
// 0x41424300 gives four zeros.
INSTANTIATE_TEST_SUITE_P(Codes, FourCCIntToString,
                         ::testing::Values(CodeToText{0x47504A4Du, {'M', 'J', 'P', 'G'}},
                                           CodeToText{0u, {'0', 0, 0, 0}},
                                           CodeToText{0xFFFFFFFFu, {'-', '1', 0, 0}},
                                           CodeToText{0x00636261u, {'a', 'b', 'c', 0}},
                                           CodeToText{0x41424300u, {0, 0, 0, 0}},
                                           CodeToText{0x41004241u, {'A', 'B', 0, 0}}));

}  // namespace
