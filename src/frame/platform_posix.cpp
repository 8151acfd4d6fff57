// The platform layer on POSIX systems (Linux): the C library's clock and environment, and the
// display checks Qt needs before a window is made.
#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform.h"

namespace ocuvex::platform {

namespace {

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
}  // namespace

std::tm localTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}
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
}  // namespace ocuvex::platform

namespace ocuvex::platform {

void* loadLibrary(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }

void* symbol(void* library, const char* name) { return dlsym(library, name); }

}  // namespace ocuvex::platform
