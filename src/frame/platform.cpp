#include "platform.h"

#include <chrono>
#include <cstdlib>
#include <opencv2/videoio.hpp>

namespace ocuvex::platform {

int64_t monotonicMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::tm localTime(std::time_t moment) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &moment);
#else
  localtime_r(&moment, &local);
#endif
  return local;
}

std::string unsignedText(uint64_t value) { return std::to_string(value); }

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool openCamera(cv::VideoCapture& capture, int32_t camera) {
  const std::string source = environment(("OCUVEX_CAMERA_" + std::to_string(camera)).c_str());
  if (!source.empty()) return capture.open(source);
  return capture.open(camera);
}

}  // namespace ocuvex::platform
