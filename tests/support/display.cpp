/*
 * Runs the helper programs of the real-window tests and makes sure that a hanging test cannot
 * leave them behind. Each program gets its own process group, recorded in one shared set until it
 * is reaped. A single background thread waits for the deadline that TestLimit sets; when it
 * passes, the thread reports the test, kills every recorded group and ends the process.
 * VirtualDisplay and KeyPresser are built on ChildProcess and OutputFile, and KeyPresser tells the
 * guard what it is waiting for. Where both locks are needed, the guard's is taken before the
 * children's, and new code must keep that order.
 */
#include "display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>

extern char** environ;

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// Every process group a test started and has not reaped yet, for the limit to kill.
struct Children {
  std::mutex mutex;
  // A group's number is the process id of its first program, so the same value serves for waiting
  // and for killing.
  std::set<pid_t> groups;
};
Children& children() {
  static Children* all = new Children();  // never destroyed: the limit may fire during exit
  return *all;
}

// A negative number makes kill reach the whole group, including programs the child started itself.
// The lock makes this wait for a fork in progress, so no new child is missed.
void killAllChildren() {
  std::lock_guard<std::mutex> lock(children().mutex);
  for (pid_t group : children().groups) kill(-group, SIGKILL);
}

// Uses write directly, because the guard leaves through _Exit, which does not flush stdio buffers.
// It loops since write may take only part of the text, and gives up at the first error.
void writeAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written <= 0) return;
    data += written;
    left -= static_cast<size_t>(written);
  }
}

// The one guard of the process: a thread that waits for the current deadline.
struct Guard {
  // Protects every field below; changed is signalled whenever the deadline moves.
  std::mutex mutex;
  std::condition_variable changed;
  Clock::time_point deadline;
  std::string test, phase, detail;
  long long seconds = 0;
  int err = -1;  // the standard error the test had when its limit was set
  bool running = false;

  void watch() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
      // A timeout alone is not enough: a test may end and move the deadline while this thread is
      // waiting to get the lock back. The second comparison reads the current deadline and goes
      // back to waiting in that case.
      if (changed.wait_until(lock, deadline) == std::cv_status::timeout &&
          Clock::now() >= deadline) {
        std::string message =
            test + " exceeded its limit of " + std::to_string(seconds) + " s while " + phase;
        if (!detail.empty()) message += " (" + detail + ")";
        message += "; every program it started was killed\n";
        writeAll(err >= 0 ? err : 2, message);
        killAllChildren();
        // A normal exit would run limitTheExit, which takes the mutex this thread still holds, and
        // would hang. _Exit runs no handlers or destructors.
        std::_Exit(1);
      }
    }
  }
};
Guard& guard() {
  static Guard* one = new Guard();  // never destroyed: its thread outlives static destructors
  return *one;
}

// How long the process may take to exit after its last test.
constexpr std::chrono::seconds kExitLimit(60);

// Far enough to mean "none" and near enough for a 32-bit time_t.
Clock::time_point never() { return Clock::now() + std::chrono::hours(24 * 365); }

// Runs before the destructors of everything made before the first limit (Qt's among them).
void limitTheExit() {
  Guard& g = guard();
  std::lock_guard<std::mutex> lock(g.mutex);
  // The last test's name is still stored, so the message reads "the process of X exceeded its
  // limit of 60 s while exiting after its tests".
  g.test = "the process of " + g.test;
  g.seconds = kExitLimit.count();
  g.phase = "exiting after its tests";
  g.detail.clear();
  g.deadline = Clock::now() + kExitLimit;
  g.changed.notify_all();
}

// The result points into the given strings and ends with the null that execve needs. The strings
// must stay alive and unchanged as long as it is used.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::string findProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    return access(program.c_str(), X_OK) == 0 ? program : std::string();
  }
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    struct stat info;
    // access also succeeds on a directory that may be entered, so the file type is checked too.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::string();
}

// ---- ChildProcess --------------------------------------------------------------------------

ChildProcess::ChildProcess(const std::vector<std::string>& argv, int output, int passed,
                           const std::vector<std::string>& environment) {
  if (argv.empty()) return;
  const std::string path = findProgram(argv[0]);
  if (path.empty()) return;
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string inherited = *entry;
    // The name keeps its "=", so a given "DISPLAY=:5" replaces an inherited "DISPLAY=:0" but
    // leaves a variable whose name merely starts with DISPLAY.
    const std::string name = inherited.substr(0, inherited.find('=') + 1);
    bool replaced = false;
    for (const std::string& given : environment) replaced = replaced || given.rfind(name, 0) == 0;
    if (!replaced) env.push_back(inherited);
  }
  std::vector<char*> argp = pointers(args), envp = pointers(env);
  const pid_t parent = getpid();

  // Held from before the fork until the group is recorded, so the guard cannot run its kill in
  // between and miss the child. The child's copy stays locked, which is harmless as it never
  // touches it.
  std::lock_guard<std::mutex> lock(children().mutex);
  const pid_t pid = fork();
  if (pid < 0) return;
  if (pid == 0) {
    setpgid(0, 0);
    // Linux ties this signal to the thread that forked, not to the whole process: a child started
    // from a short-lived thread is killed when that thread ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the test ended before the line above
    // A blocked signal mask and ignored signals survive execve, so both are reset; otherwise the
    // program might not react to the SIGTERM that end sends.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) {
      ::signal(signal, SIG_DFL);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0) _exit(127);
    int first = 3;
    if (passed >= 0) {
      // dup2 of 3 onto itself does nothing and would leave close-on-exec set, so the flag is
      // cleared by hand. For other numbers dup2 makes a copy without the flag.
      if (passed == 3 ? fcntl(3, F_SETFD, 0) < 0 : dup2(passed, 3) < 0) _exit(127);
      first = 4;
    }
    // The runner's pipes, the tests' locks and captures stay with the test.
    if (close_range(static_cast<unsigned>(first), ~0U, 0) != 0) {
      for (int fd = first; fd < 65536; ++fd) close(fd);
    }
    execve(path.c_str(), argp.data(), envp.data());
    _exit(127);
  }
  // The parent's call may fail once the child has already run its program; the child's own call
  // has then done the work.
  setpgid(pid, pid);  // also here, so that no kill of the group comes before the child's own
  pid_ = pid;
  children().groups.insert(pid);
}

ChildProcess::~ChildProcess() { end(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), reaped_(other.reaped_) {
  other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    end();
    pid_ = other.pid_;
    reaped_ = other.reaped_;
    other.pid_ = -1;
  }
  return *this;
}

// Gives the raw wait status, to be read with WIFEXITED and the like. An empty result means no
// child, time over or cancelled; in the last two cases the child still runs and stays owned. The
// child is polled before the deadline is tested, so even a limit of 0 collects one that has ended.
std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds limit,
                                         const std::atomic<bool>* cancel) {
  if (pid_ <= 0) return std::nullopt;
  const Clock::time_point deadline = Clock::now() + limit;
  while (true) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) {
      // A program the leader started may still be in its group.
      kill(-pid_, SIGKILL);
      std::lock_guard<std::mutex> lock(children().mutex);
      children().groups.erase(pid_);
      pid_ = -1;
      reaped_ = true;
      return status;
    }
    if (Clock::now() >= deadline || (cancel && *cancel)) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Asks the group to end, then forces it. If even that does not succeed in 5 s, pid_ is kept and a
// later call tries again.
void ChildProcess::end(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);
  if (waitFor(grace)) return;
  kill(-pid_, SIGKILL);
  // A killed program ends at once; one that does not stays in the list for the limit.
  waitFor(std::chrono::seconds(5));
}

// ---- OutputFile ----------------------------------------------------------------------------

OutputFile::OutputFile() {
  char name[] = "/tmp/ocuvex-output-XXXXXX";
  fd_ = mkostemp(name, O_CLOEXEC | O_APPEND);
  // The file loses its name at once but lives until its last descriptor closes, so nothing remains
  // in /tmp even after a kill.
  if (fd_ >= 0) unlink(name);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
}

std::string OutputFile::text() const {
  std::string out;
  if (fd_ < 0) return out;
  char buffer[4096];
  off_t offset = 0;
  // pread keeps its own offset and leaves the one shared with the child alone, so the text can be
  // read while the program still writes.
  for (ssize_t got; (got = pread(fd_, buffer, sizeof buffer, offset)) > 0; offset += got) {
    out.append(buffer, static_cast<size_t>(got));
  }
  return out;
}

// ---- TestLimit ----------------------------------------------------------------------------

TestLimit::TestLimit(std::string test, std::chrono::seconds limit) {
  Guard& g = guard();
  std::lock_guard<std::mutex> lock(g.mutex);
  // Done once, for the first limit: messages keep going to this copy even if a test redirects
  // descriptor 2 later.
  if (g.err < 0) g.err = fcntl(2, F_DUPFD_CLOEXEC, 3);
  g.test = std::move(test);
  g.seconds = limit.count();
  g.phase = "setting up";
  g.detail.clear();
  g.deadline = Clock::now() + limit;
  if (!g.running) {
    g.running = true;
    std::thread([&g] { g.watch(); }).detach();
    std::atexit(limitTheExit);
  }
  // The thread may be asleep until a deadline a year away; without this wake-up it would miss the
  // new, nearer one.
  g.changed.notify_all();
}

TestLimit::~TestLimit() {
  Guard& g = guard();
  std::lock_guard<std::mutex> lock(g.mutex);
  // Disarms the guard instead of restoring an earlier limit, so limits must follow one another and
  // not nest.
  g.deadline = never();
  g.changed.notify_all();
}

void TestLimit::phase(const std::string& text) {
  std::lock_guard<std::mutex> lock(guard().mutex);
  guard().phase = text;
  guard().detail.clear();
}

void TestLimit::detail(const std::string& text) {
  std::lock_guard<std::mutex> lock(guard().mutex);
  guard().detail = text;
}

void TestLimit::note(const std::string& text) {
  int err;
  {
    std::lock_guard<std::mutex> lock(guard().mutex);
    // Only the descriptor is read under the lock; a slow write then does not hold up the guard.
    err = guard().err;
  }
  writeAll(err >= 0 ? err : 2, text + "\n");
}

// ---- VirtualDisplay -----------------------------------------------------------------------

bool VirtualDisplay::start(std::chrono::milliseconds limit, std::string& error) {
  // The server picks a free number and writes it to this pipe once it takes clients.
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    error = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  server_ = ChildProcess(
      {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
      log_.fd(), ready[1]);
  // With the parent's write end closed, read returns 0 as soon as the server dies. Left open, the
  // loop below would wait for the full limit.
  close(ready[1]);
  if (!server_.started()) {
    close(ready[0]);
    error = "Xvfb could not be started";
    return false;
  }
  std::string number;
  const Clock::time_point deadline = Clock::now() + limit;
  bool ended = false;
  // The number may arrive in pieces, such as "9" and then "9\n"; only the newline shows that it is
  // complete, and the name becomes ":99".
  while (number.find('\n') == std::string::npos && !ended) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd wait{ready[0], POLLIN, 0};
    const int polled = poll(&wait, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char buffer[32];
    const ssize_t got = read(ready[0], buffer, sizeof buffer);
    if (got > 0) {
      number.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      ended = true;
    }
  }
  close(ready[0]);
  if (number.find('\n') == std::string::npos) {
    error = ended ? "Xvfb ended before it took clients"
                  : "Xvfb did not take clients within " + std::to_string(limit.count()) + " ms";
    stop();
    error += "; its output:\n" + log();
    return false;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

void VirtualDisplay::stop() { server_.end(std::chrono::seconds(5)); }

// ---- KeyPresser ---------------------------------------------------------------------------

namespace {
// How long one key tool may take.
constexpr std::chrono::seconds kToolLimit(10);
}  // namespace

// The thread starts reading the other members at once, so they must be initialised before it. The
// limit is kept by reference and has to outlive this object.
KeyPresser::KeyPresser(TestLimit& limit, std::string display, std::string window, std::string key)
    : limit_(limit),
      display_(std::move(display)),
      window_(std::move(window)),
      key_(std::move(key)),
      thread_([this] { run(); }) {}

KeyPresser::~KeyPresser() {
  stop_ = true;
  thread_.join();
}

void KeyPresser::run() {
  std::vector<std::string> command = {"xdotool", "search", "--name", "^" + window_ + "$"};
  // The actions are chained to the search and act on the window it found. With an empty key the
  // tool only searches, and its exit status 0 means that the window is there.
  if (!key_.empty()) command.insert(command.end(), {"windowfocus", "key", key_});
  int presses = 0, stuck = 0;
  bool seen = false;
  auto report = [&] {
    std::string text = "the window \"" + window_ + "\" ";
    if (!seen) text += key_.empty() ? "has not appeared" : "has not appeared or taken a key";
    if (seen) text += "appeared";
    if (seen && !key_.empty()) text += "; " + key_ + " sent " + std::to_string(presses) + " times";
    if (stuck > 0) text += "; " + std::to_string(stuck) + " key tools were stuck and killed";
    limit_.detail(text);
  };
  report();
  while (!stop_) {
    OutputFile output;
    ChildProcess tool(command, output.fd(), -1, {"DISPLAY=" + display_});
    if (!tool.started()) {
      limit_.detail("xdotool could not be started");
      return;
    }
    const std::optional<int> status = tool.waitFor(kToolLimit, &stop_);
    if (!status) {
      if (stop_) break;  // the tool is ended with the ChildProcess
      // The stuck tool is ended by its destructor at the close of this pass, after the report and
      // the pause, and the next pass starts a new one.
      ++stuck;
    } else if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) {
      if (!seen)
        limit_.note("real-window test: the window \"" + window_ + "\" appeared on " + display_);
      seen = true;
      if (!key_.empty()) ++presses;
    }
    report();
    // Pauses about 300 ms between tools, in steps of 10 ms so that the destructor's join does not
    // wait for the whole pause.
    for (int i = 0; i < 30 && !stop_; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

}  // namespace host
