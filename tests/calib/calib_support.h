// What the calibration tests share: a private working folder, image lists, camera frames.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "host.h"

namespace calibtest {

// A fresh folder that is the working directory for the life of the object.
class WorkFolder {
 public:
  WorkFolder() : previous_(std::filesystem::current_path()) {
    char name[] = "/tmp/ocuvex-calib-XXXXXX";
    path_ = mkdtemp(name);
    std::filesystem::current_path(path_);
  }
  ~WorkFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// The photographs of the 9 x 6 chessboard, in order (left01 ... left14, there is no left10).
inline std::vector<std::string> chessboardImages(size_t count = 13) {
  static const int numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
  std::vector<std::string> paths;
  for (size_t i = 0; i < count && i < 13; ++i) {
    paths.push_back(host::dataPath(cv::format("calib/left%02d.jpg", numbers[i])));
  }
  return paths;
}

// Writes an image-list storage (a sequence of paths) under `name` in the working directory.
inline void writeImageList(const std::string& name, const std::vector<std::string>& paths) {
  cv::FileStorage list(name, cv::FileStorage::WRITE | cv::FileStorage::FORMAT_YAML);
  list << "images"
       << "[";
  for (const std::string& path : paths) list << path;
  list << "]";
}

// Lets camera number `camera` deliver `frames` (lossless, in order) through the camera mapping.
inline void mapCamera(int camera, const std::vector<cv::Mat>& frames) {
  const std::filesystem::path folder =
      std::filesystem::current_path() / cv::format("camera%d", camera);
  std::filesystem::create_directories(folder);
  for (size_t i = 0; i < frames.size(); ++i) {
    cv::imwrite((folder / cv::format("frame%02d.png", static_cast<int>(i))).string(), frames[i]);
  }
  setenv(cv::format("OCUVEX_CAMERA_%d", camera).c_str(), (folder / "frame%02d.png").string().c_str(), 1);
}

// OpenCV's gPhoto2 backend, tried for every input that opens as nothing else, enumerates USB
// devices through a port driver that it unloads again, leaking what it allocated there (beyond
// the reach of leak suppressions, the driver being gone). No test uses a gPhoto2 camera.
inline void withoutGphotoCameras() { setenv("OPENCV_VIDEOIO_PRIORITY_GPHOTO2", "0", 1); }

inline cv::Mat colourImage(const std::string& path) { return cv::imread(path, cv::IMREAD_COLOR); }

// A frame in which no board can be found.
inline cv::Mat plainFrame() { return cv::Mat(480, 640, CV_8UC3, cv::Scalar(128, 128, 128)); }

}  // namespace calibtest
