// Capture streams (cameras and video files held in a host's stream handle) and single snapshots.
#include <memory>
#include <opencv2/videoio.hpp>
#include <string>

#include "frame/camera_sources.h"
#include "frame/frame.h"
#include "frame/platform.h"

using namespace ocuvex;

namespace {

cv::VideoCapture* captureOf(StreamHandle stream) {
  return static_cast<cv::VideoCapture*>(addressFromHandle(stream));
}

void releaseStream(StreamHandle* stream) {
  unregisterObject(captureOf(*stream));
  delete captureOf(*stream);
  *stream = 0;
}

// Opening into a handle always ends what it held, so a failed open leaves no stream at all. The
// old stream is released first: a camera opened again into its own handle must be free again.
template <class Open>
int32_t openStream(StreamHandle* stream, int32_t notOpened, Open open) {
  releaseStream(stream);
  std::unique_ptr<cv::VideoCapture> capture = open();
  if (!capture || !capture->isOpened()) return notOpened;
  registerStream(capture.get());
  *stream = handleFromAddress(capture.release());
  return kOk;
}

}  // namespace

extern "C" {

int32_t openCameraStream(StreamHandle* stream, int32_t camera) {
  if (!stream) return kNoData;
  if (!checkStream("openCameraStream", stream)) return kBadHandle;
  return guarded(
      [&] { return openStream(stream, kNoCamera, [&] { return platform::openCamera(camera); }); });
}

int32_t openFileStream(StreamHandle* stream, const char* path) {
  if (!stream || !path) return kNoData;
  if (!checkStream("openFileStream", stream)) return kBadHandle;
  return guarded([&] {
    return openStream(stream, kNoVideoFile, [&]() -> std::unique_ptr<cv::VideoCapture> {
      auto capture = std::make_unique<cv::VideoCapture>();
      if (!platform::openSource(*capture, path)) return nullptr;
      return capture;
    });
  });
}

int32_t closeStream(StreamHandle* stream) {
  if (!stream) return kNoData;
  if (!checkStream("closeStream", stream)) return kBadHandle;
  return guarded([&]() -> int32_t {
    releaseStream(stream);
    return kOk;
  });
}

int32_t readImageFromCameraStream(const StreamHandle* stream, ImageHandle* handle, int32_t* width,
                                  int32_t* height, PixelType* type) {
  const ImageRef image{handle, width, height, type};
  if (!stream || !image.complete()) return kNoData;
  if (!checkStream("readImageFromCameraStream", stream) ||
      !checkReplaceable("readImageFromCameraStream", image.handle))
    return kBadHandle;
  return guarded([&]() -> int32_t {
    wrapImage(image);
    cv::VideoCapture* capture = captureOf(*stream);
    if (!capture) return kNoData;
    cv::Mat frame;
    // A camera that has gone answers at once, and differently from a stream that has no frame.
    if (!capture->read(frame) || frame.empty())
      return camera_sources::lost(*capture) ? kNoCamera : kNoData;
    return storeResult(frame, image);
  });
}

int32_t readPropertyFromCameraStream(const StreamHandle* stream, int32_t property, double* value) {
  if (!stream || !value) return kNoData;
  if (!checkStream("readPropertyFromCameraStream", stream)) return kBadHandle;
  return guarded([&]() -> int32_t {
    const cv::VideoCapture* capture = captureOf(*stream);
    *value = capture ? capture->get(property) : 0.0;
    return kOk;
  });
}

int32_t writePropertyFromCameraStream(const StreamHandle* stream, int32_t property, double* value) {
  if (!stream || !value) return kNoData;
  if (!checkStream("writePropertyFromCameraStream", stream)) return kBadHandle;
  return guarded([&]() -> int32_t {
    cv::VideoCapture* capture = captureOf(*stream);
    if (!capture) {
      *value = 0.0;
      return kOk;
    }
    // A refused setting is not an error: the value read back shows what the device took.
    capture->set(property, *value);
    *value = capture->get(property);
    return kOk;
  });
}

int32_t snapshot(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                 int32_t camera) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReplaceable("snapshot", image.handle)) return kBadHandle;
  return guarded([&]() -> int32_t {
    wrapImage(image);
    // Closes the camera again whichever way the call ends.
    const std::unique_ptr<cv::VideoCapture> capture = platform::openCamera(camera);
    if (!capture) {
      errorLine("no capture.");
      return kNoCamera;
    }
    cv::Mat frame;
    *capture >> frame;
    if (frame.empty()) return kNoCamera;
    return storeResult(frame, image);
  });
}

}  // extern "C"
