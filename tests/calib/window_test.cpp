// The real window: calibrateCamera under a virtual display, ended by real key presses.
//
// Every test here is limited as a whole (kTestLimit): a display server that does not start, a
// window that never appears or a stuck key tool ends the test with a line saying so, and the
// programs a test starts end with it, also when the test runner kills it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "calib_support.h"
#include "display.h"

namespace {

using namespace std::chrono_literals;

// Well under the runner's own timeout for these tests (tests/CMakeLists.txt), far above the few
// seconds they take on two busy cores.
constexpr std::chrono::seconds kTestLimit(120);
constexpr std::chrono::seconds kDisplayStartLimit(30);
constexpr const char* kWindow = "Image View";

std::string currentTest() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// kTestLimit, or OCUVEX_WINDOW_TEST_LIMIT seconds (for the test of the limit itself).
std::chrono::seconds limit() {
  const char* seconds = std::getenv("OCUVEX_WINDOW_TEST_LIMIT");
  return seconds ? std::chrono::seconds(std::atoi(seconds)) : kTestLimit;
}

class CalibrationWindowOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    limit_ = std::make_unique<host::TestLimit>(currentTest(), limit());
    if (host::findProgram("Xvfb").empty()) {
      GTEST_SKIP() << "Xvfb is not installed (scripts/deps installs it)";
    }
    ASSERT_FALSE(host::findProgram("xdotool").empty())
        << "xdotool is needed to press keys in the window";
    limit_->phase("starting the display server Xvfb");
    std::string error;
    ASSERT_TRUE(display_.start(kDisplayStartLimit, error)) << error;
    limit_->note("real-window test: Xvfb (process " + std::to_string(display_.pid()) +
                 ") on display " + display_.name());
    setenv("DISPLAY", display_.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
  }

  void TearDown() override {
    limit_->phase("ending the display server");
    display_.stop();
    limit_.reset();
  }

  // calibrateCamera while `key` is pressed in its window again and again.
  int32_t calibrateWithKey(int32_t camera, const std::string& key, int32_t delay) {
    limit_->phase("calibrateCamera waiting for " + (key.empty() ? "nothing" : key));
    int32_t result;
    {
      host::KeyPresser presser(*limit_, display_.name(), kWindow, key);
      result = calibrateCamera(camera, "params.xml", "CHESSBOARD", 9, 6, camera_, distortion_,
                               &error_, 0, 3, delay, 0, 0, 0);
      limit_->phase("ending the key presser");
    }
    limit_->phase("checking the results");
    return result;
  }

  calibtest::WorkFolder folder_;
  std::unique_ptr<host::TestLimit> limit_;
  host::VirtualDisplay display_;
  double camera_[9] = {}, distortion_[5] = {}, error_ = -1;
};

TEST_F(CalibrationWindowOnDisplay, QEndsTheReviewOfACalibratedImageList) {
  calibtest::writeImageList("-1", calibtest::chessboardImages(3));
  host::Capture out;
  // q is ignored while capturing and ends the review that waits for keys.
  const int32_t result = calibrateWithKey(-1, "q", 1);
  out.text();
  EXPECT_EQ(result, 0);
  EXPECT_GT(error_, 0);
  EXPECT_TRUE(std::filesystem::exists("params.xml"));
}

TEST_F(CalibrationWindowOnDisplay, EscBeforeACalibrationEndsWithOne) {
  // Camera 2 shows small frames without a board, more than the run gets through before the key.
  calibtest::mapCamera(2, std::vector<cv::Mat>(100, cv::Mat(48, 64, CV_8UC3, cv::Scalar(90))));
  host::Capture out;
  const int32_t result = calibrateWithKey(2, "Escape", 0);
  const std::vector<std::string> lines = out.lines();
  EXPECT_EQ(result, 1);
  // The frames did not run out: that would have ended the run with its count of views.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "0"), lines.end());
  EXPECT_EQ(error_, -1);
}

// Not run by itself (left out of the runner's list): the tests below start it, and kill it or let
// its limit end it, while the review of a calibrated list waits for a key that never comes.
TEST_F(CalibrationWindowOnDisplay, DISABLED_WaitsInTheReviewForAKeyThatNeverComes) {
  calibtest::writeImageList("-1", calibtest::chessboardImages(3));
  calibrateWithKey(-1, "", 1);
}

// ---- a killed real-window test ------------------------------------------------------------------

// A process as /proc shows it: its number and start time name it (numbers are reused).
struct Process {
  pid_t pid = 0;
  pid_t parent = 0;
  unsigned long long started = 0;
  char state = '?';
  std::string name;
};

std::optional<Process> readProcess(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  Process process;
  process.pid = pid;
  process.name = stat.substr(open + 1, close - open - 1);
  std::istringstream fields(stat.substr(close + 1));
  std::string skip;
  fields >> process.state >> process.parent;
  for (int field = 5; field < 22; ++field) fields >> skip;  // up to the start time, field 22
  fields >> process.started;
  if (!fields) return std::nullopt;
  return process;
}

std::vector<Process> allProcesses() {
  std::vector<Process> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (const auto process = readProcess(std::stoi(name))) all.push_back(*process);
  }
  return all;
}

std::vector<Process> descendants(pid_t root) {
  const std::vector<Process> all = allProcesses();
  std::vector<Process> found;
  std::vector<pid_t> parents = {root};
  for (size_t i = 0; i < parents.size(); ++i) {
    for (const Process& process : all) {
      if (process.parent == parents[i]) {
        found.push_back(process);
        parents.push_back(process.pid);
      }
    }
  }
  return found;
}

// Gone: no such process any more, another one under its number, or only its exit status left.
bool gone(const Process& process) {
  const auto now = readProcess(process.pid);
  return !now || now->started != process.started || now->state == 'Z' || now->state == 'X';
}

// Reads `fd` until `until` returns true for what came, it ends (false) or `limit` passes.
bool readUntil(int fd, std::string& text, std::chrono::milliseconds limit,
               const std::function<bool(const std::string&)>& until, bool& ended) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  ended = false;
  while (!until(text)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) {
      ended = true;
      return until(text);
    }
    if (got > 0) text.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

// The test above, started as the runner starts a test: its output into a pipe that the runner
// reads to its end.
class WaitingWindowTestOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (host::findProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(host::findProgram("xdotool").empty()) << "xdotool is not installed";
  }

  // Starts it with `environment` and waits for its window; its programs then.
  std::vector<Process> start(const std::vector<std::string>& environment) {
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) return {};
    output_ = pipe[0];
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    test_ = host::ChildProcess({self, "--gtest_also_run_disabled_tests",
                                "--gtest_filter=CalibrationWindowOnDisplay."
                                "DISABLED_WaitsInTheReviewForAKeyThatNeverComes"},
                               pipe[1], -1, environment);
    close(pipe[1]);
    if (!test_.started()) return {};
    limit_.phase("waiting for the window of the started test");
    bool ended = false;
    readUntil(
        output_, text_, 60s,
        [](const std::string& seen) { return seen.find("\" appeared on :") != std::string::npos; },
        ended);
    // Its working folder, which it cannot remove itself once killed.
    std::error_code unknown;
    folder_ =
        std::filesystem::read_symlink("/proc/" + std::to_string(test_.pid()) + "/cwd", unknown);
    return descendants(test_.pid());
  }

  // The output ends (no program holds the pipe) and every one of `programs` ends.
  void expectNothingLeft(const std::vector<Process>& programs) {
    limit_.phase("waiting for the end of the started test's output");
    bool ended = false;
    readUntil(
        output_, text_, 10s, [](const std::string&) { return false; }, ended);
    EXPECT_TRUE(ended) << "a program of the ended test still holds its output pipe";
    limit_.phase("waiting for the programs of the ended test to end");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (const Process& process : programs) {
      while (!gone(process) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
      }
      EXPECT_TRUE(gone(process)) << process.name << " (process " << process.pid
                                 << ") outlived the ended test";
    }
  }

  void TearDown() override {
    if (output_ >= 0) close(output_);
    test_.end();
    std::error_code ignored;
    if (folder_.filename().string().rfind("ocuvex-calib-", 0) == 0) {
      std::filesystem::remove_all(folder_, ignored);
    }
  }

  static bool hasServer(const std::vector<Process>& programs) {
    return std::any_of(programs.begin(), programs.end(),
                       [](const Process& process) { return process.name == "Xvfb"; });
  }

  host::TestLimit limit_{currentTest(), kTestLimit};
  host::ChildProcess test_;
  int output_ = -1;
  std::string text_;
  std::filesystem::path folder_;
};

TEST_F(WaitingWindowTestOnDisplay, KilledLeavesNoDisplayServerOrKeyToolBehind) {
  const std::vector<Process> programs = start({});
  ASSERT_NE(text_.find("\" appeared on :"), std::string::npos)
      << "the window never appeared; the test wrote:\n"
      << text_;
  ASSERT_TRUE(hasServer(programs)) << "no display server among the programs of the test";
  // As the runner ends a test at its timeout: the test process alone, at once.
  limit_.phase("killing the started test");
  ASSERT_EQ(kill(test_.pid(), SIGKILL), 0);
  ASSERT_TRUE(test_.waitFor(10s)) << "the killed test did not end";
  expectNothingLeft(programs);
}

TEST_F(WaitingWindowTestOnDisplay, PastItsLimitEndsWithAMessageAndLeavesNothingBehind) {
  const auto begun = std::chrono::steady_clock::now();
  // Long enough for the window to appear on two busy cores in the sanitizer build.
  const std::vector<Process> programs = start({"OCUVEX_WINDOW_TEST_LIMIT=20"});
  ASSERT_TRUE(hasServer(programs)) << "no display server among the programs of the test";
  limit_.phase("waiting for the started test to end itself");
  const std::optional<int> status = test_.waitFor(40s);
  ASSERT_TRUE(status) << "the test did not end past its limit";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
  expectNothingLeft(programs);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 50s);
  EXPECT_NE(
      text_.find(
          "CalibrationWindowOnDisplay.DISABLED_WaitsInTheReviewForAKeyThatNeverComes exceeded "
          "its limit of 20 s while calibrateCamera waiting for nothing (the window "
          "\"Image View\" appeared); every program it started was killed\n"),
      std::string::npos)
      << text_;
}

}  // namespace
