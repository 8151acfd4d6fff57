// Which of OpenCV's video backends the streams, mapped cameras and writers open through: never
// GStreamer (whose teardown after failed opens can crash the host) unless the host names it,
// with the same files opening as before.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "host.h"
#include "scratch.h"

namespace {

using host::Capture;
using host::Image;
using iotest::CameraMapping;
using iotest::samePixels;
using iotest::ScratchFolder;

const std::string kVideo = host::dataPath("io/tree.avi");

// Whether GStreamer has been started in this process (OpenCV's backend starts it on its first
// try); false where GStreamer is not loaded at all.
bool gstreamerStarted() {
  using Started = int (*)();
  const auto started = reinterpret_cast<Started>(dlsym(RTLD_DEFAULT, "gst_is_initialized"));
  return started && started() != 0;
}

bool gstreamerLoaded() { return dlsym(RTLD_DEFAULT, "gst_is_initialized") != nullptr; }

// Opens that no backend can take: an empty file, a folder, a missing mapped camera's source, a
// writer with a codec nobody has. Each one tries every backend in the library's choice.
void failEveryKindOfOpen(const ScratchFolder& folder) {
  const std::string empty = folder.file("empty.avi");
  std::ofstream(empty).close();
  StreamHandle stream = 0;
  WriterHandle writer = 0;
  const int32_t size = 8;
  Capture quiet;
  EXPECT_NE(openFileStream(&stream, empty.c_str()), 0);
  EXPECT_NE(openFileStream(&stream, folder.file("").c_str()), 0);
  CameraMapping mapping(41, folder.file("missing-%03d.png"));
  EXPECT_NE(openCameraStream(&stream, 41), 0);
  EXPECT_NE(openVideoWriter(&writer, folder.file("out.avi").c_str(), "ZZZZ", 5, &size, &size, 1),
            0);
  // A good open after the failed ones (the sequence that brought GStreamer's crash about).
  EXPECT_EQ(openFileStream(&stream, kVideo.c_str()), 0);
  EXPECT_EQ(closeStream(&stream), 0);
}

// In a fresh process each (gtest's threadsafe death-test style re-executes the test program), so
// that nothing else in this one has started GStreamer before.
class VideoBackends : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!gstreamerLoaded()) GTEST_SKIP() << "OpenCV here is built without GStreamer";
  }
};

TEST_F(VideoBackends, FailedAndGoodOpensNeverStartGStreamer) {
  EXPECT_EXIT(
      {
        unsetenv("OPENCV_VIDEOIO_PRIORITY_GSTREAMER");
        unsetenv("OPENCV_VIDEOIO_PRIORITY_LIST");
        {  // gone before the exit, which destroys no local
          ScratchFolder folder;
          failEveryKindOfOpen(folder);
        }
        std::exit(gstreamerStarted() ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(VideoBackends, HostCanStillNameGStreamerThroughOpenCVsVariables) {
  for (const char* name : {"OPENCV_VIDEOIO_PRIORITY_LIST", "OPENCV_VIDEOIO_PRIORITY_GSTREAMER"}) {
    EXPECT_EXIT(
        {
          setenv(name, std::string(name).back() == 'T' ? "GSTREAMER" : "5000", 1);
          {  // gone before the exit, which destroys no local
            ScratchFolder folder;
            const std::string empty = folder.file("empty.avi");
            std::ofstream(empty).close();
            StreamHandle stream = 0;
            Capture quiet;
            openFileStream(&stream, empty.c_str());
          }
          std::exit(gstreamerStarted() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "")
        << name;
  }
}

// Files that open as before: an MJPG AVI the writer made, and an image sequence by its pattern,
// read as file streams and as mapped cameras, frame for frame as OpenCV reads them.
TEST(VideoFiles, MjpgAviAndImageSequencesOpenAsBefore) {
  ScratchFolder folder;
  const std::string avi = folder.file("made.avi");
  WriterHandle writer = 0;
  const int32_t width = 16, height = 12;
  ASSERT_EQ(openVideoWriter(&writer, avi.c_str(), "MJPG", 5, &width, &height, 1), 0);
  for (int i = 0; i < 3; ++i) {
    Image frame = Image::of(cv::Mat(12, 16, CV_8UC3, cv::Scalar(30 * i, 90, 200)));
    Capture quiet;
    ASSERT_EQ(writeImageToVideoWriter(&writer, HOST_REF(frame)), 0);
  }
  ASSERT_EQ(closeVideoWriter(&writer), 0);
  for (int i = 0; i < 4; ++i)
    cv::imwrite(folder.file(cv::format("seq-%03d.png", i)),
                cv::Mat(9, 7, CV_8UC3, cv::Scalar(10, 50 * i, 0)));
  const std::string pattern = folder.file("seq-%03d.png");

  for (const std::string& source : {avi, pattern, kVideo}) {
    CameraMapping mapping(42, source);
    for (const bool asCamera : {false, true}) {
      StreamHandle stream = 0;
      ASSERT_EQ(asCamera ? openCameraStream(&stream, 42) : openFileStream(&stream, source.c_str()),
                0)
          << source;
      cv::VideoCapture reference(source);
      cv::Mat expected;
      int frames = 0;
      Image image;
      while (reference.read(expected)) {
        Capture quiet;
        ASSERT_EQ(readImageFromCameraStream(&stream, HOST_REF(image)), 0) << source;
        ASSERT_TRUE(samePixels(image.pixels(), expected)) << source << " frame " << frames;
        ++frames;
      }
      EXPECT_GE(frames, 3) << source;
      EXPECT_EQ(closeStream(&stream), 0);
    }
  }
}

}  // namespace
