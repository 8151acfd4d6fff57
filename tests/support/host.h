// What a host keeps of an image (its four values) and what a test needs around it: building a
// host image from a matrix through the exports, reading it back, and capturing console output.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "ocuvex.h"

namespace host {

// A host image: the four values, freed through the library when the test is done with it.
struct Image {
  ImageHandle handle = 0;
  int32_t width = 0;
  int32_t height = 0;
  PixelType type = 0;

  Image() = default;
  Image(int32_t w, int32_t h, PixelType t) : width(w), height(h), type(t) {}
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  Image(Image&& other) noexcept
      : handle(other.handle), width(other.width), height(other.height), type(other.type) {
    other.handle = 0;
  }
  ~Image();

  // An image holding a copy of `pixels` (made with setValues; the lines it logs are not captured).
  static Image of(const cv::Mat& pixels);
  // The pixels as the host reads them with getValues (empty for a handle of 0).
  cv::Mat pixels() const;
};

// The four pointers of an image, as an export takes them.
#define HOST_REF(image) &(image).handle, &(image).width, &(image).height, &(image).type

// Captures what the process writes to a standard stream at the file-descriptor level, from
// construction until text() or the destructor.
class Capture {
 public:
  explicit Capture(int fd = 1);
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  // Stops capturing (once) and returns everything written.
  std::string text();
  // The captured text split into lines (without their line ends).
  std::vector<std::string> lines();

 private:
  void stop();
  int fd_;
  int saved_ = -1;
  std::string path_;
  std::string text_;
  bool stopped_ = false;
};

// The unsigned decimal text by which the library logs a handle.
std::string handleText(int64_t handle);

// The process's resident memory in bytes; -1 where the system does not tell (the measure is
// read from Linux's /proc/self/statm, Windows' working set).
int64_t residentBytes();

// The path of a file of the tests' own data folder.
std::string dataPath(const std::string& name);

}  // namespace host
