// The platform layer's parts that are the same on every system; the rest is in platform_posix.cpp
// and platform_windows.cpp, of which the build takes the one of its system.
#include "platform.h"

#include <chrono>
#include <opencv2/videoio.hpp>
#include <opencv2/videoio/registry.hpp>

#include "camera_sources.h"
#include "video_backends.h"

namespace ocuvex::platform {

int64_t monotonicMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string unsignedText(uint64_t value) { return std::to_string(value); }

namespace {

std::unique_ptr<cv::VideoCapture> opened(std::unique_ptr<cv::VideoCapture> capture, bool open) {
  if (!open || !capture->isOpened()) return nullptr;
  return capture;
}

}  // namespace

std::unique_ptr<cv::VideoCapture> openCamera(int32_t camera) {
  const std::string source = environment(("OCUVEX_CAMERA_" + std::to_string(camera)).c_str());
  bool kindsOwn = false;
  if (!source.empty()) {
    std::unique_ptr<cv::VideoCapture> named = camera_sources::openNamed(source, kindsOwn);
    if (kindsOwn) return named;
    auto capture = std::make_unique<cv::VideoCapture>();
    const bool open = openSource(*capture, source);
    return opened(std::move(capture), open);
  }
  std::unique_ptr<cv::VideoCapture> numbered = camera_sources::openNumbered(camera, kindsOwn);
  if (kindsOwn) return numbered;
  auto capture = std::make_unique<cv::VideoCapture>();
  // A number of 100 and more names its backend itself (OpenCV's 200 + n: V4L2 camera n).
  if (camera / 100 != 0) {
    const bool open = capture->open(camera);
    return opened(std::move(capture), open);
  }
  for (const cv::VideoCaptureAPIs backend :
       video_backends::usable(cv::videoio_registry::getCameraBackends()))
    if (capture->open(camera, backend)) return opened(std::move(capture), true);
  return nullptr;
}

bool openSource(cv::VideoCapture& capture, const std::string& source) {
  for (const cv::VideoCaptureAPIs backend :
       video_backends::usable(cv::videoio_registry::getStreamBackends()))
    if (capture.open(source, backend)) return true;
  return false;
}

}  // namespace ocuvex::platform
