// Capture streams and snapshots, with the video file as a file and as a mapped camera; the frames
// are compared with what OpenCV reads from the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/videoio.hpp>

#include "host.h"
#include "scratch.h"

namespace {

using host::Capture;
using host::Image;
using iotest::CameraMapping;
using iotest::samePixels;

// Runs the library's capture streams and snapshots next to a cv::VideoCapture on the same video
// and compares frames and properties in step. A stream is opened from a path or from a camera
// number, which CameraMapping can point at the video, so no device is needed. Frames are then read
// through the handle until status 2 says there are no more. The Stream wrapper closes the handle
// when a test ends, and the remaining tests cover failed opens, handle 0, null arguments and
// closing twice.
const std::string kVideo = host::dataPath("io/tree.avi");
// Camera numbers that the tests map to a source or leave without one (there is no device).
constexpr int kMappedCamera = 3;
// Tests using this number first clear its mapping, so a variable set in the environment cannot
// give it a source.
constexpr int kMissingCamera = 57;

// A host's stream handle, closed through the library when the test is done with it.
struct Stream {
  StreamHandle handle = 0;
  // Also runs when an ASSERT leaves the test early. After a failed open or an explicit close the
  // handle is 0, which closeStream accepts.
  ~Stream() { closeStream(&handle); }
};

// Reads a frame as the host does, without the log lines.
int32_t readFrame(const Stream& stream, Image& image) {
  // Lives until the call has returned, so the log of each frame read is held back.
  Capture quiet;
  return readImageFromCameraStream(&stream.handle, HOST_REF(image));
}

TEST(CaptureStream, FileStreamDeliversOpenCVsFramesInOrderThenNoMore) {
  Stream stream;
  ASSERT_EQ(openFileStream(&stream.handle, kVideo.c_str()), 0);
  EXPECT_NE(stream.handle, 0);
  // A second, independent reader of the file. Both must advance one frame per turn of the loop, or
  // every later comparison would be off.
  cv::VideoCapture reference(kVideo);
  Image image;
  cv::Mat expected, last;
  int frames = 0;
  while (reference.read(expected)) {
    ASSERT_EQ(readFrame(stream, image), 0) << "frame " << frames;
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    ASSERT_EQ(image.type, 16);
    ASSERT_TRUE(samePixels(image.pixels(), expected)) << "frame " << frames;
    // A deep copy, because the read that ends the loop empties expected, and the last frame is
    // still needed below.
    expected.copyTo(last);
    ++frames;
  }
  // Without this the test would pass with nothing compared if OpenCV could not read the video, as
  // the loop would never run.
  EXPECT_GT(frames, 1);
  const int64_t handle = image.handle;
  // The end is lasting: each further read gives 2 and leaves the last frame in the image.
  for (int more = 0; more < 3; ++more) EXPECT_EQ(readFrame(stream, image), 2);
  EXPECT_EQ(image.handle, handle);
  EXPECT_TRUE(samePixels(image.pixels(), last));
}

TEST(CaptureStream, MappedCameraOpensItsSourceInPlaceOfTheDevice) {
  // Set before the open, and declared before the stream so that the stream is closed before the
  // mapping goes.
  CameraMapping mapping(kMappedCamera, kVideo);
  Stream stream;
  ASSERT_EQ(openCameraStream(&stream.handle, kMappedCamera), 0);
  cv::VideoCapture reference(kVideo);
  Image image;
  cv::Mat expected;
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(reference.read(expected));
    ASSERT_EQ(readFrame(stream, image), 0);
    EXPECT_TRUE(samePixels(image.pixels(), expected)) << "frame " << frame;
  }
}

struct OpenFailure {
  const char* name;
  bool camera;
  // The failures differ by kind of source: 19 for a file and 9 for a camera.
  int32_t status;
};
void PrintTo(const OpenFailure& c, std::ostream* out) { *out << c.name; }

class CaptureStreamOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(CaptureStreamOpenFailure, LeavesTheHandle0AfterReleasingTheStreamItHeld) {
  const OpenFailure c = GetParam();
  CameraMapping unmapped(kMissingCamera, "");
  Stream stream;
  // A good open first, so that the failing one has a stream to release and a handle other than 0
  // to clear.
  ASSERT_EQ(openFileStream(&stream.handle, kVideo.c_str()), 0);
  Capture quiet(2);  // OpenCV's backends report their own attempts on standard error
  const int32_t status = c.camera ? openCameraStream(&stream.handle, kMissingCamera)
                                  : openFileStream(&stream.handle, "/no/such/video.avi");
  quiet.text();
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(stream.handle, 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, CaptureStreamOpenFailure,
                         ::testing::Values(OpenFailure{"File", false, 19},
                                           OpenFailure{"Camera", true, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureStream, PropertiesReadAndWriteThroughTheStream) {
  Stream stream;
  ASSERT_EQ(openFileStream(&stream.handle, kVideo.c_str()), 0);
  cv::VideoCapture reference(kVideo);
  for (int property : {cv::CAP_PROP_FRAME_WIDTH, cv::CAP_PROP_FRAME_HEIGHT, cv::CAP_PROP_FPS,
                       cv::CAP_PROP_FRAME_COUNT}) {
    // No property here should be -1, so a call that reports 0 without storing a value is noticed.
    double value = -1;
    EXPECT_EQ(readPropertyFromCameraStream(&stream.handle, property, &value), 0);
    EXPECT_EQ(value, reference.get(property)) << "property " << property;
  }
  // Seeking through the position property: the value read back and the next frame are OpenCV's.
  double position = 10;
  // The value goes both ways: it carries 10 in and holds the position read back on return.
  EXPECT_EQ(writePropertyFromCameraStream(&stream.handle, cv::CAP_PROP_POS_FRAMES, &position), 0);
  reference.set(cv::CAP_PROP_POS_FRAMES, 10);
  EXPECT_EQ(position, reference.get(cv::CAP_PROP_POS_FRAMES));
  cv::Mat expected;
  // Comparing the next frame shows that the stream really moved, which the property alone would
  // not.
  ASSERT_TRUE(reference.read(expected));
  Image image;
  ASSERT_EQ(readFrame(stream, image), 0);
  EXPECT_TRUE(samePixels(image.pixels(), expected));
}

TEST(CaptureStream, HandleZeroReadsNoFrameAndPropertiesOf0) {
  const StreamHandle none = 0;
  Image image = Image::of(cv::Mat(2, 3, CV_8UC1, cv::Scalar(9)));
  const int64_t handle = image.handle;
  Capture quiet;
  EXPECT_EQ(readImageFromCameraStream(&none, HOST_REF(image)), 2);
  double value = 123;
  // For properties, handle 0 is no error: the status is 0 and the 123 is replaced by 0. Reading a
  // frame from it gives 2 instead.
  EXPECT_EQ(readPropertyFromCameraStream(&none, cv::CAP_PROP_FPS, &value), 0);
  EXPECT_EQ(value, 0);
  value = 640;
  // The 640 asked for is likewise replaced by 0, as there is no stream to read it back from.
  EXPECT_EQ(writePropertyFromCameraStream(&none, cv::CAP_PROP_FRAME_WIDTH, &value), 0);
  EXPECT_EQ(value, 0);
  quiet.text();
  EXPECT_EQ(image.handle, handle);
  EXPECT_EQ(image.width, 3);
}

TEST(CaptureStream, ClosingTwiceOrAHandleOf0IsHarmless) {
  Stream stream;
  ASSERT_EQ(openFileStream(&stream.handle, kVideo.c_str()), 0);
  EXPECT_EQ(closeStream(&stream.handle), 0);
  EXPECT_EQ(stream.handle, 0);
  // The first close left the handle at 0, so this call covers both a second close and a handle of
  // 0.
  EXPECT_EQ(closeStream(&stream.handle), 0);
  EXPECT_EQ(stream.handle, 0);
}

TEST(CaptureStream, NullArgumentsReturn2) {
  StreamHandle stream = 0;
  double value = 5;
  Image image;
  EXPECT_EQ(openCameraStream(nullptr, 0), 2);
  EXPECT_EQ(openFileStream(nullptr, kVideo.c_str()), 2);
  EXPECT_EQ(openFileStream(&stream, nullptr), 2);
  // A null pointer is an error, unlike a pointer to a handle of 0, which closes with status 0.
  EXPECT_EQ(closeStream(nullptr), 2);
  EXPECT_EQ(readImageFromCameraStream(nullptr, HOST_REF(image)), 2);
  EXPECT_EQ(readImageFromCameraStream(&stream, nullptr, &image.width, &image.height, &image.type),
            2);
  EXPECT_EQ(readPropertyFromCameraStream(nullptr, 5, &value), 2);
  EXPECT_EQ(readPropertyFromCameraStream(&stream, 5, nullptr), 2);
  EXPECT_EQ(writePropertyFromCameraStream(nullptr, 5, &value), 2);
  EXPECT_EQ(writePropertyFromCameraStream(&stream, 5, nullptr), 2);
  EXPECT_EQ(snapshot(&image.handle, nullptr, &image.height, &image.type, 0), 2);
  // None of the refused calls may have written to the value or, as checked next, to the handle.
  EXPECT_EQ(value, 5);
  EXPECT_EQ(stream, 0);
}

TEST(Snapshot, MappedCameraStoresItsFirstFrameOnEveryCall) {
  CameraMapping mapping(kMappedCamera, kVideo);
  cv::Mat first;
  ASSERT_TRUE(cv::VideoCapture(kVideo).read(first));
  Image image;
  // One call would not be enough: a capture kept open between calls would deliver the second frame
  // on the second call.
  for (int call = 0; call < 2; ++call) {  // the camera is opened afresh each time
    Capture quiet;
    ASSERT_EQ(snapshot(HOST_REF(image), kMappedCamera), 0);
    quiet.text();
    EXPECT_EQ(image.type, 16);
    EXPECT_TRUE(samePixels(image.pixels(), first));
  }
}

TEST(Snapshot, CameraWithoutDeviceGives9AndOneNoCaptureLine) {
  CameraMapping unmapped(kMissingCamera, "");
  Image image = Image::of(cv::Mat(4, 4, CV_8UC1, cv::Scalar(3)));
  const int64_t handle = image.handle;
  Capture quiet;
  // Captures standard error, descriptor 2, apart from the log held by quiet, because the line
  // looked for is written there.
  Capture errors(2);
  EXPECT_EQ(snapshot(HOST_REF(image), kMissingCamera), 9);
  const auto lines = errors.lines();  // OpenCV's backends may add lines of their own
  // Counts exact matches, so lines from OpenCV do no harm but a repeated message fails.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "no capture."), 1);
  quiet.text();
  EXPECT_EQ(image.handle, handle);
  EXPECT_TRUE(samePixels(image.pixels(), cv::Mat(4, 4, CV_8UC1, cv::Scalar(3))));
}

}  // namespace
