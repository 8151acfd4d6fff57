#include "video_backends.h"

#include <algorithm>
#include <cctype>

#include "platform.h"

namespace ocuvex::video_backends {

namespace {

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

bool hostNames(const std::string& backend) {
  const std::string own = platform::environment(("OPENCV_VIDEOIO_PRIORITY_" + backend).c_str());
  if (!own.empty() && own != "0") return true;
  return upper(platform::environment("OPENCV_VIDEOIO_PRIORITY_LIST")).find(backend) !=
         std::string::npos;
}

}  // namespace

void leaveOutUnlessNamed(std::vector<cv::VideoCaptureAPIs>& backends, cv::VideoCaptureAPIs backend,
                         const std::string& name) {
  if (!hostNames(name))
    backends.erase(std::remove(backends.begin(), backends.end(), backend), backends.end());
}

// OpenCV's GStreamer backend can crash the whole process in one of GStreamer's own threads when
// its pipelines are torn down after failed opens. The library opens through OpenCV's other
// backends, in OpenCV's order, and through GStreamer only when the host names it there itself.
std::vector<cv::VideoCaptureAPIs> usable(std::vector<cv::VideoCaptureAPIs> backends) {
  leaveOutUnlessNamed(backends, cv::CAP_GSTREAMER, "GSTREAMER");
  return backends;
}

}  // namespace ocuvex::video_backends
