#include "platform.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <opencv2/videoio.hpp>
#include <opencv2/videoio/registry.hpp>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace ocuvex::platform {

namespace {

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// OpenCV's GStreamer backend can crash the whole process in one of GStreamer's own threads when
// its pipelines are torn down after failed opens. The library opens through OpenCV's other
// backends, in OpenCV's order (which its OPENCV_VIDEOIO_PRIORITY_* variables set), and through
// GStreamer only when the host names it there itself.
bool hostNamesGStreamer() {
  const std::string own = environment("OPENCV_VIDEOIO_PRIORITY_GSTREAMER");
  if (!own.empty() && own != "0") return true;
  return upper(environment("OPENCV_VIDEOIO_PRIORITY_LIST")).find("GSTREAMER") != std::string::npos;
}

std::vector<cv::VideoCaptureAPIs> chosen(std::vector<cv::VideoCaptureAPIs> backends) {
  if (!hostNamesGStreamer())
    backends.erase(std::remove(backends.begin(), backends.end(), cv::CAP_GSTREAMER),
                   backends.end());
  return backends;
}

#if !defined(_WIN32)
// The three libxcb calls a connection check needs; null where libxcb is not installed (then no
// Qt window can reach an X server either).
struct XcbCalls {
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  Connect connect = nullptr;
  HasError hasError = nullptr;
  Disconnect disconnect = nullptr;
};

const XcbCalls& xcb() {
  static const XcbCalls calls = [] {
    XcbCalls c;
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);  // kept loaded for good
    if (!library) return c;
    c.connect = reinterpret_cast<XcbCalls::Connect>(dlsym(library, "xcb_connect"));
    c.hasError = reinterpret_cast<XcbCalls::HasError>(dlsym(library, "xcb_connection_has_error"));
    c.disconnect = reinterpret_cast<XcbCalls::Disconnect>(dlsym(library, "xcb_disconnect"));
    if (!c.connect || !c.hasError || !c.disconnect) return XcbCalls{};
    return c;
  }();
  return calls;
}

// What the checking thread reports; shared, since a check that runs out of time leaves it.
struct Answer {
  std::mutex mutex;
  std::condition_variable arrived;
  bool given = false;
  bool answers = false;
};
#endif

}  // namespace

int64_t monotonicMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string unsignedText(uint64_t value) { return std::to_string(value); }

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

#if defined(_WIN32)
bool xServerAnswers(int) { return false; }
bool waylandCompositorAnswers(int) { return false; }
#else
bool xServerAnswers(int milliseconds) {
  if (environment("DISPLAY").empty()) return false;
  const XcbCalls& calls = xcb();
  if (!calls.connect) return false;
  // A server that takes the connection but never replies would hold libxcb's connect for good:
  // the connect runs in a thread of its own, which is left to finish alone when time runs out.
  auto answer = std::make_shared<Answer>();
  std::thread([answer, calls] {
    void* connection = calls.connect(nullptr, nullptr);
    const bool answers = connection && calls.hasError(connection) == 0;
    if (connection) calls.disconnect(connection);
    const std::lock_guard<std::mutex> lock(answer->mutex);
    answer->given = true;
    answer->answers = answers;
    answer->arrived.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(answer->mutex);
  answer->arrived.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [&] { return answer->given; });
  return answer->given && answer->answers;
}

bool waylandCompositorAnswers(int milliseconds) {
  // The socket is WAYLAND_DISPLAY itself when that is a path, else that name in XDG_RUNTIME_DIR.
  const std::string name = environment("WAYLAND_DISPLAY");
  if (name.empty()) return false;
  const std::string folder = environment("XDG_RUNTIME_DIR");
  if (name[0] != '/' && folder.empty()) return false;
  const std::string path = name[0] == '/' ? name : folder + "/" + name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return false;
  bool answers =
      ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (!answers && (errno == EINPROGRESS || errno == EAGAIN)) {
    pollfd waiting{socket, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    answers = ::poll(&waiting, 1, milliseconds) == 1 &&
              getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  ::close(socket);
  return answers;
}
#endif

bool openCamera(cv::VideoCapture& capture, int32_t camera) {
  const std::string source = environment(("OCUVEX_CAMERA_" + std::to_string(camera)).c_str());
  if (!source.empty()) return openSource(capture, source);
  // A number of 100 and more names its backend itself (OpenCV's 200 + n: V4L2 camera n).
  if (camera / 100 != 0) return capture.open(camera);
  for (const cv::VideoCaptureAPIs backend : chosen(cv::videoio_registry::getCameraBackends()))
    if (capture.open(camera, backend)) return true;
  return false;
}

bool openSource(cv::VideoCapture& capture, const std::string& source) {
  for (const cv::VideoCaptureAPIs backend : chosen(cv::videoio_registry::getStreamBackends()))
    if (capture.open(source, backend)) return true;
  return false;
}

bool openWriter(cv::VideoWriter& writer, const std::string& path, int fourcc,
                double framesPerSecond, int width, int height, bool colour) {
  for (const cv::VideoCaptureAPIs backend : chosen(cv::videoio_registry::getWriterBackends()))
    if (writer.open(path, backend, fourcc, framesPerSecond, cv::Size(width, height), colour))
      return true;
  return false;
}

}  // namespace ocuvex::platform
