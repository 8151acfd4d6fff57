// The real window: calibrateCamera under a virtual display, ended by real key presses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "calib_support.h"

namespace {

bool installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Presses `key` in the window "Image View" again and again until stopped, so that a key that
// came before the run was ready for it is followed by another one.
class KeyPresser {
 public:
  explicit KeyPresser(std::string key)
      : thread_([this, key] {
          const std::string command =
              "xdotool search --name '^Image View$' windowfocus key " + key + " >/dev/null 2>&1";
          while (!stop_) {
            std::system(command.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
          }
        }) {}
  ~KeyPresser() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Ends the test process when the run never returns (the keys did not arrive).
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
            std::fprintf(stderr, "the calibration window never received its keys\n");
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

class CalibrationWindowOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/deps installs it)";
    ASSERT_TRUE(installed("xdotool")) << "xdotool is needed to press keys in the window";
    // A display number of this process's own, so that tests running side by side do not meet.
    int display = 100 + getpid() % 800;
    while (std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock")) ++display;
    const std::string name = ":" + std::to_string(display);
    server_ = fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
      ASSERT_EQ(waitpid(server_, nullptr, WNOHANG), 0) << "Xvfb ended before it was ready";
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start";
    setenv("DISPLAY", name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
  }

  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }

  pid_t server_ = -1;
  calibtest::WorkFolder folder_;
  double camera_[9] = {}, distortion_[5] = {}, error_ = -1;
};

TEST_F(CalibrationWindowOnDisplay, QEndsTheReviewOfACalibratedImageList) {
  calibtest::writeImageList("-1", calibtest::chessboardImages(3));
  host::Capture out;
  int32_t result;
  {
    Watchdog watchdog(std::chrono::seconds(90));
    KeyPresser presser("q");  // ignored while capturing; ends the review that waits for keys
    result = calibrateCamera(-1, "params.xml", "CHESSBOARD", 9, 6, camera_, distortion_, &error_, 0,
                             3, 1, 0, 0, 0);
  }
  out.text();
  EXPECT_EQ(result, 0);
  EXPECT_GT(error_, 0);
  EXPECT_TRUE(std::filesystem::exists("params.xml"));
}

TEST_F(CalibrationWindowOnDisplay, EscBeforeACalibrationEndsWithOne) {
  // Camera 2 shows small frames without a board, more than the run gets through before the key.
  calibtest::mapCamera(2, std::vector<cv::Mat>(100, cv::Mat(48, 64, CV_8UC3, cv::Scalar(90))));
  host::Capture out;
  int32_t result;
  {
    Watchdog watchdog(std::chrono::seconds(90));
    KeyPresser presser("Escape");
    result = calibrateCamera(2, "params.xml", "CHESSBOARD", 9, 6, camera_, distortion_, &error_, 0,
                             3, 0, 0, 0, 0);
  }
  const std::vector<std::string> lines = out.lines();
  EXPECT_EQ(result, 1);
  // The frames did not run out: that would have ended the run with its count of views.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "0"), lines.end());
  EXPECT_EQ(error_, -1);
}

}  // namespace
