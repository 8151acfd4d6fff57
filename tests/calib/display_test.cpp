// calibrateCamera's display check, each case in a process of its own (gtest's threadsafe
// death-test style re-executes the test program), since Qt takes its platform once per process:
// a display that is named but cannot be opened counts as none, and a platform that shows
// nothing takes no interactive run. Every case must end with its status, never with a signal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "calib_support.h"

namespace {

// An X display number with no server, on this machine, behind it.
std::string unservedDisplay() {
  for (int number = 87;; ++number) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (!std::filesystem::exists(socket) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
      return ":" + std::to_string(number);
  }
}

int32_t calibrateThreeViews(bool automatic) {
  calibtest::writeImageList("-40", calibtest::chessboardImages(3));
  double camera[9], distortion[5], error = 0;
  return calibrateCamera(-40, "params.xml", "CHESSBOARD", 9, 6, camera, distortion, &error,
                         automatic ? 1 : 0, 3, 0, 0, 0, 0);
}

// Ends the process with the call's status; a run still waiting after two minutes is a failure
// (SIGALRM), not a hung test. The process's own work folder goes first: its fixture is never
// destroyed in a process that exits inside the test.
[[noreturn]] void exitWithStatusOf(bool automatic, const calibtest::WorkFolder& folder) {
  alarm(120);
  const int32_t status = calibrateThreeViews(automatic);
  std::fflush(stdout);
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(folder.path(), ignored);
  std::exit(status);
}

class CalibrationDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    calibtest::withoutGphotoCameras();
  }
  calibtest::WorkFolder folder_;
};

TEST_F(CalibrationDisplay, NamedDisplayWithoutServerLetsAnAutomaticRunGoOffscreen) {
  const std::string display = unservedDisplay();
  EXPECT_EXIT(
      {
        setenv("DISPLAY", display.c_str(), 1);
        exitWithStatusOf(true, folder_);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CalibrationDisplay, NamedDisplayWithoutServerRefusesAnInteractiveRun) {
  const std::string display = unservedDisplay();
  EXPECT_EXIT(
      {
        setenv("DISPLAY", display.c_str(), 1);
        exitWithStatusOf(false, folder_);
      },
      ::testing::ExitedWithCode(1), "No display available");
  EXPECT_FALSE(std::filesystem::exists("params.xml"));
}

TEST_F(CalibrationDisplay, WaylandSocketWithoutCompositorRefusesAnInteractiveRun) {
  EXPECT_EXIT(
      {
        setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
        setenv("WAYLAND_DISPLAY", "wayland-87", 1);
        std::FILE* stale = std::fopen("wayland-87", "w");  // a file where a socket should be
        if (stale) std::fclose(stale);
        exitWithStatusOf(false, folder_);
      },
      ::testing::ExitedWithCode(1), "No display available");
}

TEST_F(CalibrationDisplay, OffscreenPlatformSetByTheHostRefusesAnInteractiveRun) {
  EXPECT_EXIT(
      {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        exitWithStatusOf(false, folder_);
      },
      ::testing::ExitedWithCode(1), "No display available");
}

TEST_F(CalibrationDisplay, OffscreenPlatformSetByTheHostStillTakesAnAutomaticRun) {
  EXPECT_EXIT(
      {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        exitWithStatusOf(true, folder_);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
