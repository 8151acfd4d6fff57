#include "undistort_maps.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace ocuvex::calib {

namespace {

// A 1920 x 1080 entry holds 12 MB of maps; four cover a host that alternates a few cameras.
constexpr size_t kCapacity = 4;

struct Key {
  double model[14];  // camera matrix row by row, then the five coefficients
  int width, height;

  bool operator==(const Key& other) const {
    // Bitwise, so that a model is the same only when every value is the same.
    return width == other.width && height == other.height &&
           std::memcmp(model, other.model, sizeof model) == 0;
  }
};

Key keyOf(const cv::Mat& camera, const cv::Mat& coefficients, cv::Size size) {
  Key key{};
  std::memcpy(key.model, camera.ptr<double>(), 9 * sizeof(double));
  std::memcpy(key.model + 9, coefficients.ptr<double>(), 5 * sizeof(double));
  key.width = size.width;
  key.height = size.height;
  return key;
}

struct Entry {
  Key key;
  std::shared_ptr<const UndistortMaps> maps;
};

// Most recently used first. The one piece of state the library keeps between calls: derived
// data only, never a host's value.
struct Cache {
  std::mutex lock;
  std::list<Entry> entries;
};

Cache& cache() {
  static Cache* instance = new Cache();  // never destroyed: calls may still run at exit
  return *instance;
}

// OpenCV's undistort computes the maps for bands of lines of about 4096 pixels, each band with
// the principal point moved up by the band's first line; computing them the same way makes the
// maps, and so the remapped pixels, exactly the same.
std::shared_ptr<const UndistortMaps> computeMaps(const cv::Mat& camera, const cv::Mat& coefficients,
                                                 cv::Size size) {
  auto maps = std::make_shared<UndistortMaps>();
  maps->positions.create(size, CV_16SC2);
  maps->weights.create(size, CV_16UC1);
  const int band = std::min(std::max(1, (1 << 12) / std::max(size.width, 1)), size.height);
  const cv::Mat identity = cv::Mat::eye(3, 3, CV_64F);
  cv::parallel_for_(cv::Range(0, (size.height + band - 1) / band), [&](const cv::Range& bands) {
    cv::Mat shifted = camera.clone();
    for (int b = bands.start; b < bands.end; ++b) {
      const int y = b * band, lines = std::min(band, size.height - y);
      shifted.at<double>(1, 2) = camera.at<double>(1, 2) - y;
      cv::Mat positions = maps->positions.rowRange(y, y + lines);
      cv::Mat weights = maps->weights.rowRange(y, y + lines);
      cv::initUndistortRectifyMap(camera, coefficients, identity, shifted,
                                  cv::Size(size.width, lines), CV_16SC2, positions, weights);
    }
  });
  return maps;
}

}  // namespace

std::shared_ptr<const UndistortMaps> undistortMaps(const cv::Mat& camera,
                                                   const cv::Mat& coefficients, cv::Size size) {
  const Key key = keyOf(camera, coefficients, size);
  Cache& c = cache();
  {
    std::lock_guard<std::mutex> guard(c.lock);
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
      if (!(it->key == key)) continue;
      c.entries.splice(c.entries.begin(), c.entries, it);
      return it->maps;
    }
  }
  // Computed without the lock, so that other models and sizes are served meanwhile; two calls
  // that meet the same new model compute it both, and the first to finish is kept.
  std::shared_ptr<const UndistortMaps> maps = computeMaps(camera, coefficients, size);
  std::lock_guard<std::mutex> guard(c.lock);
  for (const Entry& entry : c.entries)
    if (entry.key == key) return entry.maps;
  c.entries.push_front(Entry{key, maps});
  if (c.entries.size() > kCapacity) c.entries.pop_back();
  return maps;
}

void undistortWithMaps(const cv::Mat& view, const UndistortMaps& maps, cv::Mat& result) {
  cv::remap(view, result, maps.positions, maps.weights, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
}

}  // namespace ocuvex::calib
