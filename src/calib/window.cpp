#include "window.h"

#include <chrono>
#include <cstdlib>
#include <opencv2/highgui.hpp>
#include <string>
#include <thread>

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
    // Nobody needs to see or press anything: the window shows nowhere, or is not made at all.
    windows_ = platform::showWindowsNowhere();
    return true;
  }
  errorLine("No display available: the calibration window \"Image View\" cannot be shown");
  return false;
}

void HighguiWindow::show(const cv::Mat& frame) {
  if (windows_) cv::imshow(kWindowName, frame);
}

int HighguiWindow::waitKey(int milliseconds) {
  if (windows_) return cv::waitKey(milliseconds);
  // The same pace as with a window that gets no key (an automatic run never waits without limit).
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return -1;
}

void HighguiWindow::closeAll() {
  if (windows_) cv::destroyAllWindows();
}

}  // namespace ocuvex::calib
