// Image files: reading a file into a host image and encoding a host image into a file.
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "frame/frame.h"

using namespace ocuvex;

namespace {

// Colour files become three-channel BGR, one-channel files stay one channel; samples are reduced
// to 8 bits and an alpha channel is dropped, so every file lands in pixel type 0 or 16.
constexpr int kReadFlags = cv::IMREAD_ANYCOLOR;

// The current image is viewed only for its log line; a failure there does not stop the read.
void logCurrentImage(const ImageRef& image) {
  try {
    wrapImage(image);
  } catch (...) {
  }
}

}  // namespace

extern "C" {

int32_t readImage(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  const char* path) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !path) return kNoData;
  return guarded([&]() -> int32_t {
    logCurrentImage(image);
    cv::Mat loaded;
    try {
      loaded = cv::imread(std::string(path), kReadFlags);
    } catch (...) {
      return kNoData;
    }
    if (loaded.empty()) return kNoData;
    return storeResult(loaded, image);
  });
}

int32_t writeImage(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                   const char* path, int32_t pngCompression, int32_t jpegQuality) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !path) return kNoData;
  return guarded([&]() -> int32_t {
    const cv::Mat view = wrapImage(image);
    try {
      const std::vector<int> parameters{cv::IMWRITE_PNG_COMPRESSION, pngCompression,
                                        cv::IMWRITE_JPEG_QUALITY, jpegQuality};
      // The encoder's own result counts too: a file that was not written is not a success.
      if (!cv::imwrite(std::string(path), view, parameters)) return kFileWriteError;
    } catch (...) {
      return kFileWriteError;
    }
    return kOk;
  });
}

}  // extern "C"
