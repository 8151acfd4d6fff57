// What the real-window tests need around a window: programs they start (a virtual display server,
// a key tool) that can neither outlive the test nor hold what the test runner waits on, a limit on
// the whole test, and key presses into a named window.
//
// A test that cannot end stops its process: its own limit kills every program it started and
// exits the process with a line on standard error saying what it was doing, so the test runner
// sees a failure long before its own timeout.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace host {

// The full path of `program` on PATH; empty when it is not installed.
std::string findProgram(const std::string& program);

// A program started by a test. It runs in a process group of its own, is killed when the thread
// that started it ends (also when the test process is killed outright) and inherits no
// descriptor but its standard streams and, when asked, one more as its descriptor 3.
class ChildProcess {
 public:
  ChildProcess() = default;
  // Starts argv[0] (found on PATH) with standard input from /dev/null and standard output and
  // error into `output`; `passed` (when 0 or more) becomes its descriptor 3. `environment`
  // entries ("NAME=value") are added to the test's own. Check started().
  ChildProcess(const std::vector<std::string>& argv, int output, int passed = -1,
               const std::vector<std::string>& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Waits at most `limit` (and no longer than `cancel` stays false) for the program to end: its
  // wait status, or nothing while it still runs.
  std::optional<int> waitFor(std::chrono::milliseconds limit,
                             const std::atomic<bool>* cancel = nullptr);
  // Ends the program and everything in its group: SIGTERM, SIGKILL after `grace`.
  void end(std::chrono::milliseconds grace = std::chrono::seconds(2));

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// A file without a name (removed at once) for a program's output, read back by the test.
class OutputFile {
 public:
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  int fd() const { return fd_; }
  std::string text() const;

 private:
  int fd_ = -1;
};

// The limit on one whole test (set-up, body, tear-down); once the process exits, the same guard
// limits its exit (a minute). Past a limit it writes "<test> exceeded its limit of N s while
// <phase> (<detail>)" to standard error, kills every ChildProcess alive and ends the process with
// status 1.
class TestLimit {
 public:
  TestLimit(std::string test, std::chrono::seconds limit);
  ~TestLimit();
  TestLimit(const TestLimit&) = delete;
  TestLimit& operator=(const TestLimit&) = delete;
  // What the test does now, for the message.
  void phase(const std::string& text);
  // What the programs helping it have seen, for the message.
  void detail(const std::string& text);
  // A line on the test's standard error (the one it had when the limit was set, so a capture of
  // standard error does not hide it).
  void note(const std::string& text);
};

// An X server without a screen (Xvfb) on a display number it chose free itself.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay() { stop(); }
  // Starts the server and waits at most `limit` until it takes clients; false with `error`.
  bool start(std::chrono::milliseconds limit, std::string& error);
  // ":N"
  const std::string& name() const { return name_; }
  pid_t pid() const { return server_.pid(); }
  // Ends the server (SIGTERM, SIGKILL after a grace time).
  void stop();
  // What the server wrote.
  std::string log() const { return log_.text(); }

 private:
  OutputFile log_;
  ChildProcess server_;
  std::string name_;
};

// Presses `key` (xdotool's name; none: only looks) in the window named `window` on `display` again
// and again until destroyed, so that a key that came before the run was ready for it is followed by
// another one. Every key tool gets a few seconds; one that takes longer is killed. What it sees
// goes to `limit`'s detail, and the first sight of the window to its notes.
class KeyPresser {
 public:
  KeyPresser(TestLimit& limit, std::string display, std::string window, std::string key);
  ~KeyPresser();
  KeyPresser(const KeyPresser&) = delete;
  KeyPresser& operator=(const KeyPresser&) = delete;

 private:
  void run();
  TestLimit& limit_;
  std::string display_, window_, key_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace host
