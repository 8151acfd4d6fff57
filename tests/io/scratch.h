// What the image-file, stream and video tests share: a scratch folder for the files they write,
// and a camera number mapped to a source for the length of a test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <opencv2/core.hpp>
#include <stdexcept>
#include <string>

namespace iotest {

#if defined(__SANITIZE_ADDRESS__)
// When no other backend opens a camera number or a name, OpenCV probes its gphoto2 backend, and
// libgphoto2's USB port module leaks there. That module is unloaded before the leak report, so
// the leak cannot be suppressed by name; the tests have no gphoto2 camera, so leave the backend
// out (OpenCV reads this before its first capture).
inline const int kGphoto2LeftOut = setenv("OPENCV_VIDEOIO_PRIORITY_GPHOTO2", "0", 0);
#endif

// A fresh folder, removed with everything in it when the test is done.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/ocuvex-io-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("mkdtemp");
    path_ = name;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// OCUVEX_CAMERA_<camera> set to a source (or unset for an empty one) until destruction.
class CameraMapping {
 public:
  CameraMapping(int camera, const std::string& source)
      : name_("OCUVEX_CAMERA_" + std::to_string(camera)) {
    if (source.empty())
      unsetenv(name_.c_str());
    else
      setenv(name_.c_str(), source.c_str(), 1);
  }
  ~CameraMapping() { unsetenv(name_.c_str()); }
  CameraMapping(const CameraMapping&) = delete;
  CameraMapping& operator=(const CameraMapping&) = delete;

 private:
  std::string name_;
};

// Same size, type and every pixel value.
inline bool samePixels(const cv::Mat& a, const cv::Mat& b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace iotest
