#include "window.h"

#include <cstdlib>
#include <opencv2/highgui.hpp>
#include <string>

#include "frame/frame.h"
#include "frame/platform.h"

namespace ocuvex::calib {

namespace {

constexpr const char* kWindowName = "Image View";

}  // namespace

bool HighguiWindow::prepare(bool automaticRun) {
  // OpenCV's Qt window aborts the whole process when it finds no display, so look first.
  if (platform::displayAvailable()) return true;
  if (automaticRun) {
    // Nobody needs to see or press anything: the window shows nowhere.
    platform::showWindowsNowhere();
    return true;
  }
  errorLine("No display available: the calibration window \"Image View\" cannot be shown");
  return false;
}

void HighguiWindow::show(const cv::Mat& frame) { cv::imshow(kWindowName, frame); }

int HighguiWindow::waitKey(int milliseconds) { return cv::waitKey(milliseconds); }

void HighguiWindow::closeAll() { cv::destroyAllWindows(); }

}  // namespace ocuvex::calib
