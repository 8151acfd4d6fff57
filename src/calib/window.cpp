#include "window.h"

#include <cstdlib>
#include <opencv2/highgui.hpp>

#include "frame/frame.h"
#include "frame/platform.h"

namespace ocuvex::calib {

namespace {

constexpr const char* kWindowName = "Image View";

bool displayAvailable() {
  return !platform::environment("DISPLAY").empty() ||
         !platform::environment("WAYLAND_DISPLAY").empty() ||
         !platform::environment("QT_QPA_PLATFORM").empty();
}

}  // namespace

bool HighguiWindow::prepare(bool automaticRun) {
#if defined(_WIN32)
  (void)automaticRun;
  return true;
#else
  // OpenCV's Qt window aborts the whole process when it finds no display, so look first.
  if (displayAvailable()) return true;
  if (automaticRun) {
    // Nobody needs to see or press anything: Qt's offscreen platform shows the window nowhere.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
  }
  errorLine("No display available: the calibration window \"Image View\" cannot be shown");
  return false;
#endif
}

void HighguiWindow::show(const cv::Mat& frame) { cv::imshow(kWindowName, frame); }

int HighguiWindow::waitKey(int milliseconds) { return cv::waitKey(milliseconds); }

void HighguiWindow::closeAll() { cv::destroyAllWindows(); }

}  // namespace ocuvex::calib
