/*
 * Keeps a list of camera kinds and hands each open request to the first kind, in order of adding,
 * whose prefix or number range matches.
 */
#include "camera_sources.h"

#include <vector>

namespace ocuvex::camera_sources {

namespace {

// Written only while the library loads (each kind's room adds itself), read-only afterwards.
std::vector<Kind>& kinds() {
  // Built on first use, so add() works from another file's static initialiser, whatever the order.
  static std::vector<Kind> all;
  return all;
}

}  // namespace

bool add(const Kind& kind) {
  kinds().push_back(kind);
  return true;
}

std::unique_ptr<cv::VideoCapture> openNamed(const std::string& source, bool& named) {
  for (const Kind& kind : kinds()) {
    const std::string prefix = kind.prefix;
    if (source.compare(0, prefix.size(), prefix) != 0) continue;
    // Set before opening, so a null capture still counts as taken.
    named = true;
    return kind.openByName(source.substr(prefix.size()));
  }
  named = false;
  return nullptr;
}

std::unique_ptr<cv::VideoCapture> openNumbered(int32_t camera, bool& numbered) {
  for (const Kind& kind : kinds()) {
    // With firstNumber 200, camera 299 becomes index 99 and 300 is passed on.
    if (camera < kind.firstNumber || camera >= kind.firstNumber + 100) continue;
    numbered = true;
    return kind.openByIndex(camera - kind.firstNumber);
  }
  numbered = false;
  return nullptr;
}

bool lost(const cv::VideoCapture& capture) {
  // An ordinary capture casts to null and so is never reported lost.
  const auto* camera = dynamic_cast<const Camera*>(&capture);
  return camera && camera->lost();
}

}  // namespace ocuvex::camera_sources
