// Which of OpenCV's video backends the library opens captures through, and the rule by which a
// backend is left out. Both the streams' exports and the automatic calibration open captures, so
// the rule is kept here once; what only writers need is the io room's own.
#pragma once

#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

namespace ocuvex::video_backends {

// Takes `backend` out of `backends` unless the host names it itself, by `name`, in OpenCV's
// priority variables (OPENCV_VIDEOIO_PRIORITY_<name> set to other than 0, or the name in
// OPENCV_VIDEOIO_PRIORITY_LIST).
void leaveOutUnlessNamed(std::vector<cv::VideoCaptureAPIs>& backends, cv::VideoCaptureAPIs backend,
                         const std::string& name);

// OpenCV's backends as OpenCV orders them (its OPENCV_VIDEOIO_PRIORITY_* variables set the
// order), less those the library leaves out: GStreamer (see video_backends.cpp).
std::vector<cv::VideoCaptureAPIs> usable(std::vector<cv::VideoCaptureAPIs> backends);

}  // namespace ocuvex::video_backends
