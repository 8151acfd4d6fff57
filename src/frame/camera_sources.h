// Cameras that OpenCV's capture does not reach itself (industrial cameras driven through their own
// library). A room that drives such cameras adds its kind here when the library is loaded; the
// platform layer's openCamera then opens them by name or number, so the streams' exports and the
// calibration take them as they take any capture, without knowing the room.
#pragma once

#include <cstdint>
#include <memory>
#include <opencv2/videoio.hpp>
#include <string>

namespace ocuvex::camera_sources {

// A camera of such a kind: a capture whose reads are bounded and which tells when the camera has
// gone (its reads then fail at once).
class Camera : public cv::VideoCapture {
 public:
  virtual bool lost() const = 0;
};

// Opens a camera by its identifier (the text after the kind's prefix), or the k-th camera the
// kind's library lists; an opened capture or null (the opener writes why on standard error).
using OpenByName = std::unique_ptr<cv::VideoCapture> (*)(const std::string& identifier);
using OpenByIndex = std::unique_ptr<cv::VideoCapture> (*)(int32_t index);

struct Kind {
  const char* prefix;   // e.g. "aravis:"
  int32_t firstNumber;  // camera numbers firstNumber .. firstNumber + 99 name its k-th camera
  OpenByName openByName;
  OpenByIndex openByIndex;
};

// Adds a kind; called once per kind while the library loads, before any export runs.
bool add(const Kind& kind);

// The capture of a source named with a kind's prefix; `named` tells whether a kind took the
// name (the capture is null when that camera did not open).
std::unique_ptr<cv::VideoCapture> openNamed(const std::string& source, bool& named);

// The capture of a camera number in a kind's range; `numbered` as `named` above.
std::unique_ptr<cv::VideoCapture> openNumbered(int32_t camera, bool& numbered);

// Whether `capture` is a camera of such a kind that has gone.
bool lost(const cv::VideoCapture& capture);

}  // namespace ocuvex::camera_sources
