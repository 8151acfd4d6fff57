// The platform layer on Windows: the process's own environment, the C runtime's thread-safe local
// time, and the window station's say on whether windows can be shown. Windows has no X server and
// no Wayland compositor.
#include <windows.h>

#include "platform.h"

namespace ocuvex::platform {

std::tm localTime(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);
  return local;
}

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

bool xServerAnswers(int) { return false; }
bool waylandCompositorAnswers(int) { return false; }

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

}  // namespace ocuvex::platform

namespace ocuvex::platform {

// The Windows DLL imports only Windows' own DLLs and links every library it uses into itself, so
// it loads none at run time.
void* loadLibrary(const char*) { return nullptr; }

void* symbol(void*, const char*) { return nullptr; }

}  // namespace ocuvex::platform
