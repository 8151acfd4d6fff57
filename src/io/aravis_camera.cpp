// Industrial cameras (GigE Vision) through Aravis, the one file that reaches it. Aravis is loaded
// at run time, so hosts without it keep working: its cameras then do not open, with one line
// saying what is missing. Cameras are named aravis:<id> (an address, a device id, a serial or a
// user id) in OCUVEX_CAMERA_<n>, or numbered 2100 + k for the k-th camera Aravis lists, and open
// as captures of camera_sources.h, so streams, snapshots and the calibration take them alike.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "camera_pixels.h"
#include "frame/camera_sources.h"
#include "frame/frame.h"
#include "frame/platform.h"

using namespace ocuvex;

namespace {

// GLib's and Aravis's types as their C interfaces pass them.
struct GError {
  uint32_t domain;
  int code;
  char* message;
};
using Object = void;  // an ArvCamera, ArvStream, ArvBuffer or ArvDevice
using Err = GError**;

constexpr int kAutoOff = 0;
constexpr int kAutoContinuous = 2;
constexpr int kAcquisitionContinuous = 0;
constexpr int kBufferSuccess = 0;
constexpr int kPacketSocketDisabled = 1;
constexpr int kSocketBufferFixed = 0;

constexpr const char* kLibrary = "libaravis-0.8.so.0";

// The calls the cameras need, found in Aravis (and, through it, GLib) when first used.
struct Aravis {
  std::string missing;  // empty when every call was found
  void (*updateDeviceList)();
  unsigned (*deviceCount)();
  const char* (*deviceId)(unsigned);
  Object* (*cameraNew)(const char*, Err);
  Object* (*cameraDevice)(Object*);
  int (*isGvDevice)(Object*);
  void (*gvSetStreamOptions)(Object*, int);
  Object* (*createStream)(Object*, void*, void*, Err);
  unsigned (*payload)(Object*, Err);
  void (*setAcquisitionMode)(Object*, int, Err);
  void (*startAcquisition)(Object*, Err);
  void (*stopAcquisition)(Object*, Err);
  Object* (*bufferNew)(size_t, void*);
  void (*pushBuffer)(Object*, Object*);
  Object* (*timeoutPopBuffer)(Object*, uint64_t);
  Object* (*tryPopBuffer)(Object*);
  int (*bufferStatus)(Object*);
  const void* (*bufferData)(Object*, size_t*);
  int (*bufferWidth)(Object*);
  int (*bufferHeight)(Object*);
  uint32_t (*bufferPixelFormat)(Object*);
  void (*getRegion)(Object*, int*, int*, int*, int*, Err);
  void (*setRegion)(Object*, int, int, int, int, Err);
  void (*widthBounds)(Object*, int*, int*, Err);
  void (*heightBounds)(Object*, int*, int*, Err);
  double (*frameRate)(Object*, Err);
  void (*setFrameRate)(Object*, double, Err);
  void (*frameRateBounds)(Object*, double*, double*, Err);
  double (*exposure)(Object*, Err);
  void (*setExposure)(Object*, double, Err);
  void (*exposureBounds)(Object*, double*, double*, Err);
  int (*exposureAutoAvailable)(Object*, Err);
  int (*exposureAuto)(Object*, Err);
  void (*setExposureAuto)(Object*, int, Err);
  double (*gain)(Object*, Err);
  void (*setGain)(Object*, double, Err);
  void (*gainBounds)(Object*, double*, double*, Err);
  int (*blackLevelAvailable)(Object*, Err);
  double (*blackLevel)(Object*, Err);
  void (*setBlackLevel)(Object*, double, Err);
  void (*blackLevelBounds)(Object*, double*, double*, Err);
  int (*featureAvailable)(Object*, const char*, Err);
  double (*getFloat)(Object*, const char*, Err);
  void (*setFloat)(Object*, const char*, double, Err);
  void (*floatBounds)(Object*, const char*, double*, double*, Err);
  const char* (*getString)(Object*, const char*, Err);
  uint32_t (*pixelFormat)(Object*, Err);
  void (*setPixelFormat)(Object*, uint32_t, Err);
  void (*setTrigger)(Object*, const char*, Err);
  void (*clearTriggers)(Object*, Err);
  void (*softwareTrigger)(Object*, Err);
  void (*unref)(Object*);
  void (*setProperties)(Object*, const char*, ...);
  void (*freeError)(GError*);
  unsigned long (*connectSignal)(Object*, const char*, void*, void*, void*, int);
  void (*disconnectSignal)(Object*, unsigned long);
};

template <class Call>
void find(void* library, const char* name, Call& call, std::string& missing) {
  call = reinterpret_cast<Call>(platform::symbol(library, name));
  if (!call && missing.empty()) missing = std::string(kLibrary) + " lacks " + name;
}

Aravis load() {
  Aravis a{};
  void* library = platform::loadLibrary(kLibrary);
  if (!library) {
    a.missing = std::string("Aravis (") + kLibrary + ") is not installed";
    return a;
  }
  std::string& m = a.missing;
  find(library, "arv_update_device_list", a.updateDeviceList, m);
  find(library, "arv_get_n_devices", a.deviceCount, m);
  find(library, "arv_get_device_id", a.deviceId, m);
  find(library, "arv_camera_new", a.cameraNew, m);
  find(library, "arv_camera_get_device", a.cameraDevice, m);
  find(library, "arv_camera_is_gv_device", a.isGvDevice, m);
  find(library, "arv_camera_gv_set_stream_options", a.gvSetStreamOptions, m);
  find(library, "arv_camera_create_stream", a.createStream, m);
  find(library, "arv_camera_get_payload", a.payload, m);
  find(library, "arv_camera_set_acquisition_mode", a.setAcquisitionMode, m);
  find(library, "arv_camera_start_acquisition", a.startAcquisition, m);
  find(library, "arv_camera_stop_acquisition", a.stopAcquisition, m);
  find(library, "arv_buffer_new", a.bufferNew, m);
  find(library, "arv_stream_push_buffer", a.pushBuffer, m);
  find(library, "arv_stream_timeout_pop_buffer", a.timeoutPopBuffer, m);
  find(library, "arv_stream_try_pop_buffer", a.tryPopBuffer, m);
  find(library, "arv_buffer_get_status", a.bufferStatus, m);
  find(library, "arv_buffer_get_data", a.bufferData, m);
  find(library, "arv_buffer_get_image_width", a.bufferWidth, m);
  find(library, "arv_buffer_get_image_height", a.bufferHeight, m);
  find(library, "arv_buffer_get_image_pixel_format", a.bufferPixelFormat, m);
  find(library, "arv_camera_get_region", a.getRegion, m);
  find(library, "arv_camera_set_region", a.setRegion, m);
  find(library, "arv_camera_get_width_bounds", a.widthBounds, m);
  find(library, "arv_camera_get_height_bounds", a.heightBounds, m);
  find(library, "arv_camera_get_frame_rate", a.frameRate, m);
  find(library, "arv_camera_set_frame_rate", a.setFrameRate, m);
  find(library, "arv_camera_get_frame_rate_bounds", a.frameRateBounds, m);
  find(library, "arv_camera_get_exposure_time", a.exposure, m);
  find(library, "arv_camera_set_exposure_time", a.setExposure, m);
  find(library, "arv_camera_get_exposure_time_bounds", a.exposureBounds, m);
  find(library, "arv_camera_is_exposure_auto_available", a.exposureAutoAvailable, m);
  find(library, "arv_camera_get_exposure_time_auto", a.exposureAuto, m);
  find(library, "arv_camera_set_exposure_time_auto", a.setExposureAuto, m);
  find(library, "arv_camera_get_gain", a.gain, m);
  find(library, "arv_camera_set_gain", a.setGain, m);
  find(library, "arv_camera_get_gain_bounds", a.gainBounds, m);
  find(library, "arv_camera_is_black_level_available", a.blackLevelAvailable, m);
  find(library, "arv_camera_get_black_level", a.blackLevel, m);
  find(library, "arv_camera_set_black_level", a.setBlackLevel, m);
  find(library, "arv_camera_get_black_level_bounds", a.blackLevelBounds, m);
  find(library, "arv_camera_is_feature_available", a.featureAvailable, m);
  find(library, "arv_camera_get_float", a.getFloat, m);
  find(library, "arv_camera_set_float", a.setFloat, m);
  find(library, "arv_camera_get_float_bounds", a.floatBounds, m);
  find(library, "arv_camera_get_string", a.getString, m);
  find(library, "arv_camera_get_pixel_format", a.pixelFormat, m);
  find(library, "arv_camera_set_pixel_format", a.setPixelFormat, m);
  find(library, "arv_camera_set_trigger", a.setTrigger, m);
  find(library, "arv_camera_clear_triggers", a.clearTriggers, m);
  find(library, "arv_camera_software_trigger", a.softwareTrigger, m);
  find(library, "g_object_unref", a.unref, m);
  find(library, "g_object_set", a.setProperties, m);
  find(library, "g_error_free", a.freeError, m);
  find(library, "g_signal_connect_data", a.connectSignal, m);
  find(library, "g_signal_handler_disconnect", a.disconnectSignal, m);
  return a;
}

// Loaded once for the process, on the first camera opened; never unloaded nor destroyed: a
// release thread may still be letting go of a camera while the process ends.
const Aravis& aravis() {
  static const Aravis* const calls = new Aravis(load());
  return *calls;
}

// Collects a call's error; the error itself is not needed (what took is read back).
class Error {
 public:
  explicit Error(const Aravis& a) : a_(a) {}
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  ~Error() { clear(); }
  operator Err() {
    clear();
    return &error_;
  }
  bool failed() const { return error_ != nullptr; }
  std::string message() const { return error_ && error_->message ? error_->message : ""; }

 private:
  void clear() {
    if (error_) a_.freeError(error_);
    error_ = nullptr;
  }
  const Aravis& a_;
  GError* error_ = nullptr;
};

constexpr int kMaximumBuffers = 64;
constexpr int kDefaultBuffers = 8;

// What Aravis holds for one open camera. It outlives the capture when the capture is closed: the
// release runs on a thread of its own, since a camera that has gone takes seconds to let go.
struct Connection {
  explicit Connection(const Aravis& calls) : a(calls) {}
  const Aravis& a;
  Object* camera = nullptr;
  Object* stream = nullptr;
  unsigned long lostSignal = 0;
  std::atomic<bool> lost{false};

  // Stops acquisition (unless the camera has gone: nobody would answer) and lets go of it all.
  void end() {
    if (stream) {
      if (!lost) {
        Error error(a);
        a.stopAcquisition(camera, error);
      }
      a.unref(stream);
      stream = nullptr;
    }
    if (camera) {
      if (lostSignal) a.disconnectSignal(a.cameraDevice(camera), lostSignal);
      a.unref(camera);
      camera = nullptr;
    }
  }
};

// Aravis's "control-lost": the camera stopped answering its heartbeat.
void controlLost(Object*, void* connection) { static_cast<Connection*>(connection)->lost = true; }

// A live camera's release is waited for this long, so the same camera opens again at once; a
// lost camera's is never waited for.
constexpr auto kReleaseWait = std::chrono::seconds(2);

class AravisCamera final : public camera_sources::Camera {
 public:
  explicit AravisCamera(std::shared_ptr<Connection> connection)
      : connection_(std::move(connection)), a_(connection_->a) {}
  ~AravisCamera() override { release(); }

  // Makes the stream with its buffers and starts acquisition; false when the camera refuses.
  bool start() {
    Connection& c = *connection_;
    c.lostSignal = a_.connectSignal(a_.cameraDevice(c.camera), "control-lost",
                                    reinterpret_cast<void*>(&controlLost), &c, nullptr, 0);
    const char* mode = a_.getString(c.camera, "TriggerMode", Error(a_));
    triggered_ = mode && std::string(mode) == "On";
    return restart([] {});
  }

  bool isOpened() const override { return connection_ != nullptr; }

  void release() override {
    if (!connection_) return;
    std::shared_ptr<Connection> connection = std::move(connection_);
    held_.release();
    struct Ended {
      std::mutex mutex;
      std::condition_variable done;
      bool ended = false;
    };
    auto ended = std::make_shared<Ended>();
    std::thread([connection, ended] {
      connection->end();
      const std::lock_guard<std::mutex> lock(ended->mutex);
      ended->ended = true;
      ended->done.notify_all();
    }).detach();
    if (connection->lost) return;
    std::unique_lock<std::mutex> lock(ended->mutex);
    ended->done.wait_for(lock, kReleaseWait, [&] { return ended->ended; });
  }

  bool lost() const override { return connection_ && connection_->lost; }

  bool grab() override {
    held_.release();
    if (!usable()) return false;
    Connection& c = *connection_;
    if (triggered_) {
      // The frame returned is the one of this read's trigger, not one waiting from before.
      while (Object* waiting = a_.tryPopBuffer(c.stream)) a_.pushBuffer(c.stream, waiting);
      a_.softwareTrigger(c.camera, Error(a_));
    }
    Object* buffer = nextFrame();
    if (!buffer) {
      // A free-running camera that sends nothing for three frame periods has gone; a triggered
      // one may only be waiting for its trigger.
      if (!triggered_) c.lost = true;
      return false;
    }
    size_t size = 0;
    const void* data = a_.bufferData(buffer, &size);
    held_ = camera_pixels::image(a_.bufferPixelFormat(buffer), data, size, a_.bufferWidth(buffer),
                                 a_.bufferHeight(buffer));
    a_.pushBuffer(c.stream, buffer);
    return !held_.empty();
  }

  bool retrieve(cv::OutputArray image, int) override {
    if (held_.empty()) {
      image.release();
      return false;
    }
    held_.copyTo(image);
    return true;
  }

  bool read(cv::OutputArray image) override {
    if (grab()) return retrieve(image, 0);
    image.release();
    return false;
  }

  using cv::VideoCapture::operator>>;
  cv::VideoCapture& operator>>(cv::Mat& image) override {
    read(image);
    return *this;
  }

  bool set(int property, double value) override {
    if (!usable()) return false;
    Object* camera = connection_->camera;
    switch (property) {
      case cv::CAP_PROP_FRAME_WIDTH:
      case cv::CAP_PROP_FRAME_HEIGHT: return restart([&] { setRegion(property, value); });
      case cv::CAP_PROP_FPS:
        a_.setFrameRate(camera, clamped(value, a_.frameRateBounds), Error(a_));
        frameRate_ = a_.frameRate(camera, Error(a_));
        break;
      case cv::CAP_PROP_EXPOSURE:
        a_.setExposure(camera, clamped(value, a_.exposureBounds), Error(a_));
        break;
      case cv::CAP_PROP_GAIN: a_.setGain(camera, clamped(value, a_.gainBounds), Error(a_)); break;
      case cv::CAP_PROP_AUTO_EXPOSURE:
        if (a_.exposureAutoAvailable(camera, Error(a_)))
          a_.setExposureAuto(camera, value != 0 ? kAutoContinuous : kAutoOff, Error(a_));
        break;
      case cv::CAP_PROP_BRIGHTNESS:
        if (a_.blackLevelAvailable(camera, Error(a_)))
          a_.setBlackLevel(camera, clamped(value, a_.blackLevelBounds), Error(a_));
        break;
      case cv::CAP_PROP_GAMMA:
        if (a_.featureAvailable(camera, "Gamma", Error(a_))) {
          double low = 0, high = 0;
          a_.floatBounds(camera, "Gamma", &low, &high, Error(a_));
          a_.setFloat(camera, "Gamma", std::clamp(value, low, high), Error(a_));
        }
        break;
      case cv::CAP_PROP_FORMAT: {
        const auto format = static_cast<uint32_t>(value);
        if (value < 0 || !camera_pixels::taken(format)) return false;
        return restart([&] { a_.setPixelFormat(camera, format, Error(a_)); });
      }
      case cv::CAP_PROP_TRIGGER:
        if (value != 0)
          a_.setTrigger(camera, "Software", Error(a_));
        else
          a_.clearTriggers(camera, Error(a_));
        triggered_ = value != 0;
        break;
      case cv::CAP_PROP_BUFFERSIZE:
        return restart(
            [&] { buffers_ = static_cast<int>(std::clamp(value, 1.0, double{kMaximumBuffers})); });
      default: return false;
    }
    return true;
  }

  double get(int property) const override {
    if (!usable()) return 0;
    Object* camera = connection_->camera;
    switch (property) {
      case cv::CAP_PROP_FRAME_WIDTH:
      case cv::CAP_PROP_FRAME_HEIGHT: {
        int x = 0, y = 0, width = 0, height = 0;
        a_.getRegion(camera, &x, &y, &width, &height, Error(a_));
        return property == cv::CAP_PROP_FRAME_WIDTH ? width : height;
      }
      case cv::CAP_PROP_FPS: return a_.frameRate(camera, Error(a_));
      case cv::CAP_PROP_EXPOSURE: return a_.exposure(camera, Error(a_));
      case cv::CAP_PROP_GAIN: return a_.gain(camera, Error(a_));
      case cv::CAP_PROP_AUTO_EXPOSURE:
        if (!a_.exposureAutoAvailable(camera, Error(a_))) return 0;
        return a_.exposureAuto(camera, Error(a_)) == kAutoOff ? 0 : 1;
      case cv::CAP_PROP_BRIGHTNESS:
        if (!a_.blackLevelAvailable(camera, Error(a_))) return 0;
        return a_.blackLevel(camera, Error(a_));
      case cv::CAP_PROP_GAMMA:
        if (!a_.featureAvailable(camera, "Gamma", Error(a_))) return 0;
        return a_.getFloat(camera, "Gamma", Error(a_));
      case cv::CAP_PROP_FORMAT: return a_.pixelFormat(camera, Error(a_));
      case cv::CAP_PROP_TRIGGER: return triggered_ ? 1 : 0;
      case cv::CAP_PROP_BUFFERSIZE: return buffers_;
      default: return 0;
    }
  }

 private:
  bool usable() const { return connection_ && !connection_->lost; }

  template <class Bounds>
  double clamped(double value, Bounds bounds) const {
    double low = 0, high = 0;
    Error error(a_);
    bounds(connection_->camera, &low, &high, error);
    return error.failed() ? value : std::clamp(value, low, high);
  }

  // The region keeps its top-left corner; the size is held to the camera's bounds.
  void setRegion(int property, double value) {
    Object* camera = connection_->camera;
    int x = 0, y = 0, width = 0, height = 0, low = 0, high = 0;
    a_.getRegion(camera, &x, &y, &width, &height, Error(a_));
    const bool wide = property == cv::CAP_PROP_FRAME_WIDTH;
    (wide ? a_.widthBounds : a_.heightBounds)(camera, &low, &high, Error(a_));
    const int wanted =
        static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
    a_.setRegion(camera, x, y, wide ? wanted : width, wide ? height : wanted, Error(a_));
  }

  // Region, pixel format and buffer count are fixed while the camera streams: acquisition stops,
  // `change` is made, and a new stream with buffers of the new frame size starts.
  template <class Change>
  bool restart(Change change) {
    Connection& c = *connection_;
    if (c.stream) {
      a_.stopAcquisition(c.camera, Error(a_));
      a_.unref(c.stream);
      c.stream = nullptr;
    }
    change();
    // Plain UDP for every host (root would get a packet socket, which adds latency).
    if (a_.isGvDevice(c.camera)) a_.gvSetStreamOptions(c.camera, kPacketSocketDisabled);
    Error error(a_);
    c.stream = a_.createStream(c.camera, nullptr, nullptr, error);
    if (!c.stream) {
      errorLine("aravis: the camera gave no stream: " + error.message());
      return false;
    }
    const unsigned payload = a_.payload(c.camera, Error(a_));
    // Large frames over UDP are lost unless the socket holds a whole frame.
    if (a_.isGvDevice(c.camera))
      a_.setProperties(c.stream, "socket-buffer", kSocketBufferFixed, "socket-buffer-size",
                       static_cast<int>(payload), nullptr);
    for (int i = 0; i < buffers_; ++i) a_.pushBuffer(c.stream, a_.bufferNew(payload, nullptr));
    a_.setAcquisitionMode(c.camera, kAcquisitionContinuous, Error(a_));
    frameRate_ = a_.frameRate(c.camera, Error(a_));
    a_.startAcquisition(c.camera, error);
    return !error.failed();
  }

  // A frame read waits at most three frame periods, and at least a second. The rate is the one
  // read when it last changed: asking a camera that has gone would itself take seconds.
  uint64_t waitMicroseconds() const {
    const double period = frameRate_ > 0 ? 1e6 / frameRate_ : 0;
    return static_cast<uint64_t>(std::max(1e6, 3 * period));
  }

  // The newest complete frame within the wait (older ones waiting go back to the stream), or
  // null; incomplete frames (lost packets) are given back and the wait goes on.
  Object* nextFrame() {
    Connection& c = *connection_;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::microseconds(waitMicroseconds());
    Object* frame = nullptr;
    while (!frame && !c.lost) {
      const auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
      if (left <= 0) return nullptr;
      Object* buffer = a_.timeoutPopBuffer(c.stream, static_cast<uint64_t>(left));
      if (!buffer) return nullptr;
      if (a_.bufferStatus(buffer) == kBufferSuccess) {
        frame = buffer;
      } else {
        a_.pushBuffer(c.stream, buffer);
        // A triggered camera sends no other frame: the lost one is asked for again.
        if (triggered_) a_.softwareTrigger(c.camera, Error(a_));
      }
    }
    while (Object* newer = frame ? a_.tryPopBuffer(c.stream) : nullptr) {
      if (a_.bufferStatus(newer) != kBufferSuccess) {
        a_.pushBuffer(c.stream, newer);
        break;
      }
      a_.pushBuffer(c.stream, frame);
      frame = newer;
    }
    return frame;
  }

  std::shared_ptr<Connection> connection_;
  const Aravis& a_;
  cv::Mat held_;  // the frame grabbed last
  bool triggered_ = false;
  double frameRate_ = 0;  // frames per second
  int buffers_ = kDefaultBuffers;
};

std::unique_ptr<cv::VideoCapture> openByName(const std::string& identifier) {
  const Aravis& a = aravis();
  if (!a.missing.empty()) {
    errorLine(a.missing + ": aravis:" + identifier + " does not open");
    return nullptr;
  }
  auto connection = std::make_shared<Connection>(a);
  Error error(a);
  connection->camera = a.cameraNew(identifier.c_str(), error);
  if (!connection->camera) {
    errorLine("aravis:" + identifier + " did not open: " + error.message());
    return nullptr;
  }
  auto camera = std::make_unique<AravisCamera>(connection);
  if (!camera->start()) return nullptr;
  return camera;
}

std::unique_ptr<cv::VideoCapture> openByIndex(int32_t index) {
  const Aravis& a = aravis();
  if (!a.missing.empty()) {
    errorLine(a.missing + ": camera " + std::to_string(2100 + index) + " does not open");
    return nullptr;
  }
  std::string identifier;
  {
    // Aravis keeps one list of cameras for the process: streams opened on several threads at
    // once take turns with it.
    static std::mutex listing;
    const std::lock_guard<std::mutex> lock(listing);
    a.updateDeviceList();
    if (index >= static_cast<int32_t>(a.deviceCount())) return nullptr;
    const char* listed = a.deviceId(static_cast<unsigned>(index));
    if (listed) identifier = listed;
  }
  return identifier.empty() ? nullptr : openByName(identifier);
}

// OpenCV numbers its own Aravis backend's cameras from 2100; the library keeps that numbering.
const bool kAdded = camera_sources::add({"aravis:", 2100, &openByName, &openByIndex});

}  // namespace
