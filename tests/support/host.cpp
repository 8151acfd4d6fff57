#include "host.h"

#include <fcntl.h>
#include <unistd.h>
#if defined(_WIN32)
#include <windows.h>
// After windows.h:
#include <psapi.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace host {

Image::~Image() { freeMemory(&handle); }

Image Image::of(const cv::Mat& pixels) {
  Image image(pixels.cols, pixels.rows, pixels.type());
  const cv::Mat continuous = pixels.isContinuous() ? pixels : pixels.clone();
  Capture quiet;
  if (setValues(HOST_REF(image), continuous.data) != 0) throw std::runtime_error("setValues");
  return image;
}

cv::Mat Image::pixels() const {
  if (handle == 0) return cv::Mat();
  cv::Mat out(height, width, type & CV_MAT_TYPE_MASK);
  ImageHandle h = handle;
  int32_t w = width, ht = height;
  PixelType t = type;
  Capture quiet;
  if (getValues(&h, &w, &ht, &t, out.data) != 0) throw std::runtime_error("getValues");
  return out;
}

namespace {

// The folder of this test process's capture files, made at the first capture and removed with
// whatever is left in it when the process ends. One folder per process keeps the system's
// temporary folder small: Wine scans a whole folder, without regard to case, for every new name.
class CaptureFolder {
 public:
  static const std::string& path() {
    static CaptureFolder folder;
    return folder.path_;
  }

 private:
  CaptureFolder() {
#if defined(_WIN32)
    char base[MAX_PATH + 1] = {0};
    const DWORD length = GetTempPathA(sizeof base, base);
    std::string pattern = std::string(length > 0 ? base : ".\\") + "ocuvex-capture-XXXXXX";
#else
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ocuvex-capture-XXXXXX";
#endif
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~CaptureFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string path_;
};

}  // namespace

Capture::Capture(int fd) : fd_(fd) {
  std::string name = CaptureFolder::path() + "/XXXXXX";
  // Neither descriptor may reach a program a test starts (it would hold the runner's pipe).
  const int file = mkostemp(name.data(), O_CLOEXEC);
  if (file < 0) throw std::runtime_error("mkstemp");
  path_ = name;
  std::fflush(fd_ == 1 ? stdout : stderr);
  saved_ = fcntl(fd_, F_DUPFD_CLOEXEC, 3);
  dup2(file, fd_);
  close(file);
}

Capture::~Capture() { stop(); }

void Capture::stop() {
  if (stopped_) return;
  stopped_ = true;
  std::fflush(fd_ == 1 ? stdout : stderr);
  dup2(saved_, fd_);
  close(saved_);
  {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text_ = all.str();
  }
  // Closed first: Windows removes no file that is still open.
  std::remove(path_.c_str());
}

std::string Capture::text() {
  stop();
  return text_;
}

std::vector<std::string> Capture::lines() {
  std::vector<std::string> out;
  std::istringstream in(text());
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string handleText(int64_t handle) { return std::to_string(static_cast<uint64_t>(handle)); }

int64_t residentBytes() {
#if defined(__linux__)
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return -1;
  return resident * sysconf(_SC_PAGESIZE);
#elif defined(_WIN32)
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<int64_t>(counters.WorkingSetSize);
#else
  return -1;
#endif
}

std::string dataPath(const std::string& name) { return std::string(OCUVEX_TEST_DATA) + "/" + name; }

}  // namespace host
