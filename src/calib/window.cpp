#include "window.h"

#include <cstdlib>
#include <opencv2/highgui.hpp>
#include <string>

#include "frame/frame.h"
#include "frame/platform.h"

namespace ocuvex::calib {

namespace {

constexpr const char* kWindowName = "Image View";

// How long a display may take to answer before it counts as none.
constexpr int kDisplayWaitMilliseconds = 2000;

// The Qt platform the host chose (QT_QPA_PLATFORM: a name, maybe options after ':', maybe more
// names after ';'), or an empty text when Qt chooses.
std::string chosenPlatform() {
  const std::string value = platform::environment("QT_QPA_PLATFORM");
  return value.substr(0, value.find_first_of(":;"));
}

// A display name alone is not a display: a stale one makes Qt abort the whole process when the
// window is first made, so the display is opened here first.
bool displayOpens(const std::string& qtPlatform) {
  if (qtPlatform.empty())
    return platform::xServerAnswers(kDisplayWaitMilliseconds) ||
           platform::waylandCompositorAnswers(kDisplayWaitMilliseconds);
  if (qtPlatform == "xcb") return platform::xServerAnswers(kDisplayWaitMilliseconds);
  if (qtPlatform.rfind("wayland", 0) == 0)
    return platform::waylandCompositorAnswers(kDisplayWaitMilliseconds);
  return true;  // another platform the host chose for itself
}

}  // namespace

bool HighguiWindow::prepare(bool automaticRun) {
#if defined(_WIN32)
  (void)automaticRun;
  return true;
#else
  // OpenCV's Qt window aborts the whole process when it finds no display, so look first.
  const std::string qtPlatform = chosenPlatform();
  if (qtPlatform == "offscreen") {
    // Shows nothing: an automatic run needs nobody, an interactive one could never get a key.
    if (automaticRun) return true;
  } else if (displayOpens(qtPlatform)) {
    return true;
  } else if (automaticRun) {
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
