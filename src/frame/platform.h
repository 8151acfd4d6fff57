// What differs between systems, kept in one place.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace cv {
class VideoCapture;
}

namespace ocuvex::platform {

// Milliseconds of a monotonic wall clock (for sampling intervals; never goes backwards).
int64_t monotonicMilliseconds();

// The local time of `moment` (thread-safe on every system).
std::tm localTime(std::time_t moment);

// Decimal text of an unsigned 64-bit number.
std::string unsignedText(uint64_t value);

// The value of an environment variable, or an empty text when it is not set.
std::string environment(const char* name);

// Opens camera number `camera` into `capture`. When OCUVEX_CAMERA_<camera> is set in the
// environment, its value is opened as OpenCV opens a source by name (video file, image sequence
// pattern, stream address) in place of the device, so hosts can work without a camera.
bool openCamera(cv::VideoCapture& capture, int32_t camera);

// Whether windows shown now reach a screen: on Linux a display server named in the environment;
// on Windows an interactive window station (a service's has none).
bool displayAvailable();

// Lets an automatic calibration show its window nowhere when there is no display: Qt's offscreen
// platform on Linux; on Windows a window on an invisible desktop needs nothing.
void showWindowsNowhere();

}  // namespace ocuvex::platform
