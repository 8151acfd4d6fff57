// Aravis's simulated GigE Vision camera in a network namespace of the caller's own, with only
// loopback up: Aravis's discovery broadcasts on every interface, and inside the namespace it
// reaches nothing but this camera. The calling thread joins the namespace (Aravis makes its
// sockets and threads from it), the camera is started inside it and ended with it; a fresh
// namespace name per camera, so parallel runs never meet.
#pragma once

#if defined(__linux__)

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace fakecamera {

inline int run(const std::string& command) {
  return std::system((command + " > /dev/null 2>&1").c_str());
}

class Namespace {
 public:
  Namespace() {
    static std::atomic<int> made{0};
    name_ = "ocuvex-cam-" + std::to_string(getpid()) + "-" + std::to_string(made++);
    if (run("ip netns add " + name_) != 0) {
      why_ = "no network namespace can be made here (ip netns add " + name_ + " failed)";
      return;
    }
    added_ = true;
    own_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int inside = open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
    if (run("ip -n " + name_ + " link set lo up") != 0 || own_ < 0 || inside < 0 ||
        setns(inside, CLONE_NEWNET) != 0) {
      why_ = "the network namespace " + name_ + " could not be entered";
      if (inside >= 0) close(inside);
      return;
    }
    close(inside);
    entered_ = true;
  }
  ~Namespace() {
    if (entered_) setns(own_, CLONE_NEWNET);
    if (own_ >= 0) close(own_);
    if (added_) run("ip netns del " + name_);
  }
  Namespace(const Namespace&) = delete;
  Namespace& operator=(const Namespace&) = delete;

  bool ready() const { return entered_; }
  const std::string& why() const { return why_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_, why_;
  bool added_ = false, entered_ = false;
  int own_ = -1;
};

// The fake camera on 127.0.0.1 inside `space`, serial `serial`; it dies with the test process
// even when that is killed outright.
class Camera {
 public:
  // `lostPerThousand` GVSP packets of every thousand are dropped on the way (none by default).
  Camera(const Namespace& space, std::string serial, int lostPerThousand = 0)
      : space_(space), serial_(std::move(serial)), lost_(std::to_string(lostPerThousand)) {
    start();
  }
  ~Camera() { stop(); }
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  // Starts the camera and waits until it listens for control (GVCP, UDP port 3956).
  bool start() {
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      execlp("ip", "ip", "netns", "exec", space_.name().c_str(), "arv-fake-gv-camera-0.8", "-i",
             "127.0.0.1", "-s", serial_.c_str(), "-r", lost_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (listening()) return true;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return false;
  }

  // Kills the camera outright, as a camera that loses power or its cable.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  bool running() const { return pid_ > 0; }
  const std::string& serial() const { return serial_; }

 private:
  bool listening() const {
    std::ifstream sockets("/proc/" + std::to_string(pid_) + "/net/udp");
    std::string line;
    while (std::getline(sockets, line))
      if (line.find("0100007F:0F74") != std::string::npos) return true;
    return false;
  }

  const Namespace& space_;
  std::string serial_, lost_;
  pid_t pid_ = -1;
};

// Whether Aravis's fake camera is installed.
inline bool installed() { return run("command -v arv-fake-gv-camera-0.8") == 0; }

}  // namespace fakecamera

#endif
