// What differs between systems, behind one interface: platform.cpp holds what every system shares,
// platform_posix.cpp and platform_windows.cpp what each does its own way (the build compiles the
// one of its system), and windows/ the pieces only the Windows DLL needs.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace cv {
class VideoCapture;
}  // namespace cv

namespace ocuvex::platform {

// Milliseconds of a monotonic wall clock (for sampling intervals; never goes backwards).
int64_t monotonicMilliseconds();

// The local time of `moment` (thread-safe on every system).
std::tm localTime(std::time_t moment);

// Decimal text of an unsigned 64-bit number.
std::string unsignedText(uint64_t value);

// The value of an environment variable, or an empty text when it is not set.
std::string environment(const char* name);

// Whether an X server answers on DISPLAY and accepts this process as a client (connected and
// authorised as Qt connects, through libxcb loaded at run time), within `milliseconds`.
bool xServerAnswers(int milliseconds);

// Whether a Wayland compositor accepts a connection on WAYLAND_DISPLAY, within `milliseconds`.
bool waylandCompositorAnswers(int milliseconds);

// Opens camera number `camera`: the opened capture, or null. When OCUVEX_CAMERA_<camera> is set
// in the environment, its value is opened in place of the device, so hosts can work without a
// camera: a camera of camera_sources.h by its prefixed name (aravis:<id>), else a source as OpenCV
// opens it by name (video file, image sequence pattern, stream address). Numbers in a kind's range
// of camera_sources.h open that kind's k-th camera.
std::unique_ptr<cv::VideoCapture> openCamera(int32_t camera);

// Opens a source by name (video file, image sequence pattern, stream address) into `capture`.
// Both open through the backends of video_backends.h, in their order.
bool openSource(cv::VideoCapture& capture, const std::string& source);

// Loads a shared library at run time by its file name (kept loaded for good), or null when it is
// not there; `symbol` finds a function in it (null when missing).
void* loadLibrary(const char* name);
void* symbol(void* library, const char* name);

// Whether windows shown now reach a screen where a key can be pressed: on Linux a display that
// opens for the Qt platform the host chose (none for the offscreen platform); on Windows an
// interactive window station (a service's has none) in which this process can make a window.
bool displayAvailable();

// Lets an automatic calibration go on without a display. True when OpenCV's windows may still be
// made and shown nowhere (Qt's offscreen platform on Linux); false when no window may be made at
// all (Windows without a desktop), and the run then shows nothing.
bool showWindowsNowhere();

// ---- the library's own files (library_files_posix.cpp, library_files_windows.cpp) ----------

// The folder that holds the library's own file (libocuvex.so, Ocuvex.dll), as UTF-8 without a
// trailing separator; empty when it cannot be told.
std::string libraryFolder();

// A path of `folder` and `name` joined with the system's separator.
std::string joinPath(const std::string& folder, const std::string& name);

// Reads the whole file at the UTF-8 path into `content` (Windows opens it by its wide-character
// name, so folders outside the ANSI code page are read too); false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& content);

// An environment variable's value as UTF-8 (on Windows read as wide characters, so a folder
// outside the ANSI code page survives); empty when it is not set.
std::string environmentText(const char* name);

// Runs end(state) when the calling thread ends. On Windows it runs from the library's own
// thread-detach notification (and, for the thread that ends the process or unloads the library,
// from the library's detach), so it does not hang on the order in which the C++ runtime ends a
// thread's objects; elsewhere when the thread's C++ objects end.
void atThreadEnd(void (*end)(void*), void* state);
// Windows: runs and forgets the calling thread's ends (the DLL's notifications call it).
void threadEnds();

// The bytes of a resource carried inside the library under `name` (Windows: RCDATA of the DLL);
// empty where the system has none. Valid while the library is loaded.
std::string_view libraryResource(const char* name);

}  // namespace ocuvex::platform
