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

#if defined(_WIN32)
#include <windows.h>

#include <opencv2/core/utils/logger.hpp>

#include "memory.h"
#endif

namespace ocuvex::platform {

#if defined(_WIN32)
namespace {
// The DLL carries its own OpenCV, so OpenCV's log lines would be the library's own: without
// FFmpeg every video name is first tried as an image sequence, whose refusal OpenCV logs on
// standard error. The host's console gets only the library's lines.
const bool kOpenCvQuiet = [] {
  cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
  return true;
}();
}  // namespace
#endif

}  // namespace ocuvex::platform

#if defined(_WIN32)
// OpenCV's worker threads live in this DLL and are never ended: unloaded under them, the DLL
// would pull their code away (and ending them under the loader lock would deadlock). So the first
// load pins the DLL: FreeLibrary leaves it in place until the process ends, and a later
// LoadLibrary gets the same module back.
// A thread that ends ends what it registered with atThreadEnd, then gives back the memory it keeps
// for the library (the thread's own blocks, freed without any other lock than the heap's, which is
// safe under the loader lock).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(instance), &pinned);
  } else if (reason == DLL_THREAD_DETACH) {
    ocuvex::platform::threadEnds();
    ocuvex::memory::threadEnds();
  } else if (reason == DLL_PROCESS_DETACH) {
    // The thread that ends the process or unloads the library ends its own objects first (before
    // the library's static objects go); the other threads of an ending process are gone already.
    ocuvex::platform::threadEnds();
    if (!reserved) ocuvex::memory::libraryUnloads();
  }
  return TRUE;
}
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
// a backend it leaves out only when the host names it there itself.
bool hostNames(const std::string& backend) {
  const std::string own = environment(("OPENCV_VIDEOIO_PRIORITY_" + backend).c_str());
  if (!own.empty() && own != "0") return true;
  return upper(environment("OPENCV_VIDEOIO_PRIORITY_LIST")).find(backend) != std::string::npos;
}

void leaveOut(std::vector<cv::VideoCaptureAPIs>& backends, cv::VideoCaptureAPIs backend,
              const std::string& name) {
  if (!hostNames(name))
    backends.erase(std::remove(backends.begin(), backends.end(), backend), backends.end());
}

std::vector<cv::VideoCaptureAPIs> chosen(std::vector<cv::VideoCaptureAPIs> backends) {
  leaveOut(backends, cv::CAP_GSTREAMER, "GSTREAMER");
  return backends;
}

// OpenCV 4.6's own MJPEG writer stores 4 bytes past its bit buffer when a frame's data ends
// exactly on the buffer's last word; the buffer holds 8 bytes per pixel, so frames that are
// mostly padding to 16 x 16 blocks (1 pixel wide or tall, a few pixels in all) reach it and
// corrupt the host's heap. The Windows library's OpenCV is built with that check mended; the
// system's OpenCV elsewhere is not, and there FFmpeg writes the frame sizes it keeps within its
// buffers.
// FFmpeg's scaler (5.1, behind OpenCV 4.6's FFmpeg writer) writes past the picture buffer OpenCV
// allocates for it when a frame of 4 or more lines is narrower than 8 pixels, whatever the codec,
// and narrower than 12 pixels when a grey frame goes to the HuffYUV codec ("HFYU", in any case);
// it aborts hosts. FFmpeg never writes such frames, whatever the host's priorities.
constexpr int kScalerSafeHeight = 4;
constexpr int kScalerSafeWidth = 8;
constexpr int kScalerSafeHuffYuvGreyWidth = 12;

bool isHuffYuv(int fourcc) {
  const int upperCase = ~0x20202020;  // ASCII letters of all four bytes in upper case
  return (fourcc & upperCase) == (cv::VideoWriter::fourcc('H', 'F', 'Y', 'U') & upperCase);
}

bool scalerSafe(int fourcc, int width, int height, bool colour) {
  if (height < kScalerSafeHeight) return true;
  const int safeWidth =
      !colour && isHuffYuv(fourcc) ? kScalerSafeHuffYuvGreyWidth : kScalerSafeWidth;
  return width >= safeWidth;
}

std::vector<cv::VideoCaptureAPIs> chosenWriters(int fourcc, int width, int height, bool colour) {
  std::vector<cv::VideoCaptureAPIs> backends = chosen(cv::videoio_registry::getWriterBackends());
#if !defined(OCUVEX_OPENCV_MJPEG_MENDED)
  leaveOut(backends, cv::CAP_OPENCV_MJPEG, "CV_MJPEG");
#endif
  if (!scalerSafe(fourcc, width, height, colour))
    backends.erase(std::remove(backends.begin(), backends.end(), cv::CAP_FFMPEG), backends.end());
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

std::tm localTime(std::time_t moment) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &moment);
#else
  localtime_r(&moment, &local);
#endif
  return local;
}

std::string unsignedText(uint64_t value) { return std::to_string(value); }

#if defined(_WIN32)
// The process's own environment, where Windows hosts set variables (SetEnvironmentVariable, .NET,
// and the C runtimes' _putenv, which writes there too); the C runtime's getenv sees only its copy.
std::string environment(const char* name) {
  std::string value(256, '\0');
  for (;;) {
    const DWORD length =
        GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return std::string();
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);  // the size needed, with its terminating zero
  }
}
#else
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}
#endif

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
  for (const cv::VideoCaptureAPIs backend : chosenWriters(fourcc, width, height, colour))
    if (writer.open(path, backend, fourcc, framesPerSecond, cv::Size(width, height), colour))
      return true;
  return false;
}

#if defined(_WIN32)
namespace {

// Whether this process can make a window at all: a session without a desktop (a Wine server
// started without a display, a remote session being torn down) refuses every window.
bool windowCanBeMade() {
  const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  if (!window) return false;
  DestroyWindow(window);
  return true;
}

}  // namespace

bool displayAvailable() {
  USEROBJECTFLAGS flags{};
  const HWINSTA station = GetProcessWindowStation();
  if (station && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
      (flags.dwFlags & WSF_VISIBLE) == 0)
    return false;
  return windowCanBeMade();
}

bool showWindowsNowhere() { return false; }
#else
namespace {

// How long a display may take to answer before it counts as none.
constexpr int kDisplayWaitMilliseconds = 2000;

// The Qt platform the host chose (QT_QPA_PLATFORM: a name, maybe options after ':', maybe more
// names after ';'), or an empty text when Qt chooses.
std::string chosenQtPlatform() {
  const std::string value = environment("QT_QPA_PLATFORM");
  return value.substr(0, value.find_first_of(":;"));
}

}  // namespace

// A display name alone is not a display: a stale one makes Qt abort the whole process when the
// window is first made, so the display is opened here first.
bool displayAvailable() {
  const std::string qtPlatform = chosenQtPlatform();
  // Shows nothing: an automatic run needs nobody, an interactive one could never get a key.
  if (qtPlatform == "offscreen") return false;
  if (qtPlatform.empty())
    return xServerAnswers(kDisplayWaitMilliseconds) ||
           waylandCompositorAnswers(kDisplayWaitMilliseconds);
  if (qtPlatform == "xcb") return xServerAnswers(kDisplayWaitMilliseconds);
  if (qtPlatform.rfind("wayland", 0) == 0)
    return waylandCompositorAnswers(kDisplayWaitMilliseconds);
  return true;  // another platform the host chose for itself
}

bool showWindowsNowhere() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return true;
}
#endif

}  // namespace ocuvex::platform
