#include "platform.h"

#include <chrono>
#include <cstdlib>
#include <opencv2/videoio.hpp>

#if defined(_WIN32)
#include <windows.h>

#include <opencv2/core/utils/logger.hpp>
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
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(instance), &pinned);
  }
  return TRUE;
}
#endif

namespace ocuvex::platform {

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

bool openCamera(cv::VideoCapture& capture, int32_t camera) {
  const std::string source = environment(("OCUVEX_CAMERA_" + std::to_string(camera)).c_str());
  if (!source.empty()) return capture.open(source);
  return capture.open(camera);
}

#if defined(_WIN32)
bool displayAvailable() {
  USEROBJECTFLAGS flags{};
  const HWINSTA station = GetProcessWindowStation();
  if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr))
    return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void showWindowsNowhere() {}
#else
bool displayAvailable() {
  return !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty() ||
         !environment("QT_QPA_PLATFORM").empty();
}

void showWindowsNowhere() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
#endif

}  // namespace ocuvex::platform
