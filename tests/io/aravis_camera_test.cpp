// Industrial cameras through Aravis, as a host drives them: Aravis's simulated GigE Vision camera,
// a fresh one per test in a network namespace of the test's own (only loopback up), over plain
// UDP. Skipped where no namespace can be made or Aravis's fake camera is not installed.
#if defined(__linux__)

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "../support/fake_camera.h"
#include "host.h"
#include "scratch.h"

namespace {

using host::Capture;
using host::Image;
using iotest::CameraMapping;
using Clock = std::chrono::steady_clock;

constexpr int kMappedCamera = 31;
constexpr const char* kAddress = "aravis:127.0.0.1";

struct Stream {
  StreamHandle handle = 0;
  ~Stream() { closeStream(&handle); }
};

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int32_t readFrame(const Stream& stream, Image& image) {
  Capture quiet;
  return readImageFromCameraStream(&stream.handle, HOST_REF(image));
}

double readProperty(const Stream& stream, int property) {
  double value = -1;
  EXPECT_EQ(readPropertyFromCameraStream(&stream.handle, property, &value), 0);
  return value;
}

double writeProperty(const Stream& stream, int property, double wanted) {
  EXPECT_EQ(writePropertyFromCameraStream(&stream.handle, property, &wanted), 0);
  return wanted;
}

class AravisCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fakecamera::installed()) GTEST_SKIP() << "Aravis's fake camera is not installed";
    if (!space_.ready()) GTEST_SKIP() << space_.why();
    camera_ = std::make_unique<fakecamera::Camera>(space_, "OCUVEX1");
    ASSERT_TRUE(camera_->running());
  }
  // Opens the camera by its address through a mapped camera number.
  int32_t open(Stream& stream) {
    Capture quiet;
    return openCameraStream(&stream.handle, kMappedCamera);
  }

  fakecamera::Namespace space_;
  std::unique_ptr<fakecamera::Camera> camera_;
  CameraMapping mapping_{kMappedCamera, kAddress};
};

TEST_F(AravisCamera, OpensByAddressAndDeliversItsFrames) {
  Stream stream;
  ASSERT_EQ(open(stream), 0);
  EXPECT_NE(stream.handle, 0);
  Image image;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(readFrame(stream, image), 0);
    EXPECT_EQ(image.width, 512);
    EXPECT_EQ(image.height, 512);
    EXPECT_EQ(image.type, 0);
  }
  EXPECT_EQ(readProperty(stream, 3), 512);
  EXPECT_EQ(readProperty(stream, 4), 512);
}

TEST_F(AravisCamera, OpensByNumberAsTheFirstCameraAravisLists) {
  Stream stream;
  Capture quiet;
  ASSERT_EQ(openCameraStream(&stream.handle, 2100), 0);
  Image image;
  EXPECT_EQ(readFrame(stream, image), 0);
  EXPECT_EQ(image.width, 512);
  // Only one camera is listed.
  Stream none;
  EXPECT_EQ(openCameraStream(&none.handle, 2101), 9);
  EXPECT_EQ(none.handle, 0);
}

TEST_F(AravisCamera, NameNoCameraAnswersToDoesNotOpen) {
  CameraMapping nobody(kMappedCamera + 1, "aravis:Nobody-Nothing-0000");
  Stream stream;
  Capture err(2);
  EXPECT_EQ(openCameraStream(&stream.handle, kMappedCamera + 1), 9);
  EXPECT_EQ(stream.handle, 0);
  EXPECT_NE(err.text().find("aravis:Nobody-Nothing-0000 did not open"), std::string::npos);
}

TEST_F(AravisCamera, SnapshotStoresOneFrame) {
  Image image;
  Capture quiet;
  ASSERT_EQ(snapshot(HOST_REF(image), kMappedCamera), 0);
  EXPECT_EQ(image.width, 512);
  EXPECT_EQ(image.height, 512);
  EXPECT_EQ(image.type, 0);
  EXPECT_NE(image.handle, 0);
}

struct FormatCase {
  const char* name;
  double format;  // GenICam's pixel format code
  int32_t type;
  int channels;
};

class AravisCameraFormats : public AravisCamera,
                            public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AravisCameraFormats, FrameArrivesAsTheLibrarysPixelType) {
  const FormatCase& c = GetParam();
  Stream stream;
  ASSERT_EQ(open(stream), 0);
  EXPECT_EQ(writeProperty(stream, 8, c.format), c.format);
  Image image;
  ASSERT_EQ(readFrame(stream, image), 0);
  EXPECT_EQ(image.type, c.type);
  EXPECT_EQ(image.pixels().channels(), c.channels);
  EXPECT_EQ(image.width, 512);
  // The fake camera draws a pattern: the frame is not blank.
  double low = 0, high = 0;
  cv::minMaxLoc(image.pixels().reshape(1), &low, &high);
  EXPECT_LT(low, high);
}

INSTANTIATE_TEST_SUITE_P(Formats, AravisCameraFormats,
                         ::testing::Values(FormatCase{"Mono8", 0x01080001, 0, 1},
                                           FormatCase{"Mono16", 0x01100007, 2, 1},
                                           FormatCase{"RGB8", 0x02180014, 16, 3},
                                           FormatCase{"BayerRG8", 0x01080009, 16, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AravisCamera, FormatTheLibraryDoesNotTakeIsRefused) {
  Stream stream;
  ASSERT_EQ(open(stream), 0);
  EXPECT_EQ(writeProperty(stream, 8, 0x010C0004 /* Mono10Packed */), 0x01080001);
}

struct PropertyCase {
  const char* name;
  int property;
  double wanted;
  double inEffect;  // clamped to the fake camera's limits where it has the feature, else 0
};

class AravisCameraProperties : public AravisCamera,
                               public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(AravisCameraProperties, WrittenValueIsClampedAndReadBack) {
  const PropertyCase& c = GetParam();
  Stream stream;
  ASSERT_EQ(open(stream), 0);
  EXPECT_DOUBLE_EQ(writeProperty(stream, c.property, c.wanted), c.inEffect);
  EXPECT_DOUBLE_EQ(readProperty(stream, c.property), c.inEffect);
  Image image;
  ASSERT_EQ(readFrame(stream, image), 0);
  if (c.property == 3) {
    EXPECT_EQ(image.width, c.inEffect);
  }
  if (c.property == 4) {
    EXPECT_EQ(image.height, c.inEffect);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Properties, AravisCameraProperties,
    ::testing::Values(
        PropertyCase{"Width", 3, 640, 640}, PropertyCase{"WidthAboveMax", 3, 5000, 2048},
        PropertyCase{"Height", 4, 480, 480}, PropertyCase{"HeightBelowMin", 4, -3, 1},
        PropertyCase{"FrameRate", 5, 100, 100}, PropertyCase{"FrameRateAboveMax", 5, 5000, 1000},
        PropertyCase{"Exposure", 15, 5000, 5000}, PropertyCase{"ExposureBelowMin", 15, 1, 10},
        PropertyCase{"Gain", 14, 5, 5}, PropertyCase{"GainAboveMax", 14, 50, 10},
        PropertyCase{"BufferCount", 38, 3, 3}, PropertyCase{"BufferCountAboveMax", 38, 1000, 64},
        // The fake camera has no black level, gamma or automatic exposure.
        PropertyCase{"BlackLevelMissing", 10, 7, 0}, PropertyCase{"GammaMissing", 22, 1.5, 0},
        PropertyCase{"AutoExposureMissing", 21, 1, 0}, PropertyCase{"Unknown", 1000, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AravisCamera, SoftwareTriggerFiresAFramePerRead) {
  Stream stream;
  ASSERT_EQ(open(stream), 0);
  EXPECT_EQ(writeProperty(stream, 24, 1), 1);
  Image image;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(readFrame(stream, image), 0) << "trigger " << i;
  EXPECT_EQ(image.width, 512);
  EXPECT_EQ(writeProperty(stream, 24, 0), 0);
  EXPECT_EQ(readFrame(stream, image), 0);
}

TEST_F(AravisCamera, SoftwareTriggerFramesComeThroughLostPackets) {
  // Two GVSP packets in a thousand are dropped: about one frame in three arrives incomplete, and
  // each read still gets a whole one.
  camera_.reset();
  camera_ = std::make_unique<fakecamera::Camera>(space_, "OCUVEX2", 2);
  ASSERT_TRUE(camera_->running());
  Stream stream;
  ASSERT_EQ(open(stream), 0);
  EXPECT_EQ(writeProperty(stream, 24, 1), 1);
  Image image;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(readFrame(stream, image), 0) << "trigger " << i;
}

TEST_F(AravisCamera, CameraKilledMidStreamIsNoticedBoundedAndReopensWhenBack) {
  Stream stream;
  ASSERT_EQ(open(stream), 0);
  Image image;
  ASSERT_EQ(readFrame(stream, image), 0);
  camera_->stop();
  // Frames already received may still come; then the read that waits in vain notices.
  const auto killed = Clock::now();
  int32_t status = 0;
  while (status == 0 && millisecondsSince(killed) < 5000) status = readFrame(stream, image);
  EXPECT_EQ(status, 9);
  EXPECT_LT(millisecondsSince(killed), 2500);  // at most a second of waiting, past queued frames
  auto start = Clock::now();
  EXPECT_EQ(readFrame(stream, image), 9);
  EXPECT_EQ(readProperty(stream, 3), 0);
  EXPECT_LT(millisecondsSince(start), 50);
  start = Clock::now();
  EXPECT_EQ(closeStream(&stream.handle), 0);
  EXPECT_LT(millisecondsSince(start), 50);
  EXPECT_EQ(stream.handle, 0);

  ASSERT_TRUE(camera_->start());
  ASSERT_EQ(open(stream), 0);
  EXPECT_EQ(readFrame(stream, image), 0);
}

TEST_F(AravisCamera, CalibrationTakesFramesFromTheCameraUntilItGoes) {
  double cameraMatrix[9] = {0}, distortion[5] = {0}, error = 0;
  std::thread pull([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    camera_->stop();
  });
  Capture out;
  Capture err(2);
  const auto start = Clock::now();
  // Automatic, three views wanted, a board the fake camera never shows.
  const int32_t status = calibrateCamera(kMappedCamera, "params.xml", "CHESSBOARD", 9, 6,
                                         cameraMatrix, distortion, &error, 1, 3, 10, 0, 0, 0);
  pull.join();
  EXPECT_EQ(status, 1);
  EXPECT_LT(millisecondsSince(start), 10000);
  EXPECT_NE(out.text().find("starting capture"), std::string::npos);
  EXPECT_NE(err.text().find("the source ran out after 0 views of 3"), std::string::npos);
}

}  // namespace

#else

#include <gtest/gtest.h>

#include "host.h"
#include "scratch.h"

namespace {

// The Windows DLLs have no Aravis yet: its cameras do not open, and one line says why.
TEST(AravisCamera, WithoutAravisDoesNotOpenAndSaysWhatIsMissing) {
  iotest::CameraMapping mapping(31, "aravis:127.0.0.1");
  StreamHandle stream = 0;
  host::Capture err(2);
  EXPECT_EQ(openCameraStream(&stream, 31), 9);
  EXPECT_EQ(stream, 0);
  EXPECT_NE(err.text().find("Aravis (libaravis-0.8.so.0) is not installed: aravis:127.0.0.1 does "
                            "not open"),
            std::string::npos);
}

}  // namespace

#endif
