// What an industrial camera costs through the library, measured on Aravis's fake GigE Vision
// camera in a network namespace of this program's own (over loopback UDP, so a measure of the
// library and Aravis, not of a network): open time, frames per second delivered, how long a read
// waits, latency, the software trigger's round trip, and the timings of a camera that dies
// mid-stream. Latency: the fake camera makes its frames at whole multiples of its frame period
// of the wall clock, so a read that waited for a fresh frame and returned at wall time t got the
// frame made at t rounded down to the period (for latencies below one period).
// Not run by the suite (timings are no test); run it as root: ocuvex_camera_measure
#include <ocuvex.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../../support/fake_camera.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Frame {
  ImageHandle handle = 0;
  int32_t width = 0, height = 0;
  PixelType type = 0;
  ~Frame() { freeMemory(&handle); }
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

double set(StreamHandle& stream, int property, double value) {
  writePropertyFromCameraStream(&stream, property, &value);
  return value;
}

void streaming(fakecamera::Namespace& space, int width, int height, double format, double rate) {
  fakecamera::Camera camera(space, "MEASURE");
  StreamHandle stream = 0;
  auto start = Clock::now();
  if (openCameraStream(&stream, 71) != 0) {
    std::printf("camera did not open\n");
    return;
  }
  const double opened = since(start);
  set(stream, 8, format);
  set(stream, 3, width);
  set(stream, 4, height);
  const double fps = set(stream, 5, rate);
  set(stream, 15, 1000);
  Frame frame;
  start = Clock::now();
  const int32_t first =
      readImageFromCameraStream(&stream, &frame.handle, &frame.width, &frame.height, &frame.type);
  const double firstFrame = since(start);
  std::vector<double> waits, latencies;
  const double periodUs = std::floor(1e6 / fps);
  int frames = 0, failed = 0;
  const auto began = Clock::now();
  while (since(began) < 3000) {
    const auto read = Clock::now();
    if (readImageFromCameraStream(&stream, &frame.handle, &frame.width, &frame.height,
                                  &frame.type) == 0)
      ++frames;
    else
      ++failed;
    const int64_t wallUs = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    waits.push_back(since(read));
    // Only reads that waited got a frame made while they waited.
    if (waits.back() > 0.5) latencies.push_back(std::fmod(double(wallUs), periodUs) / 1000);
  }
  const double seconds = since(began) / 1000;
  std::printf(
      "%4dx%-4d %s at %5.0f fps: open %.1f ms, first frame %.1f ms (status %d), %.1f frames/s "
      "delivered (%d reads failed), read waits p50 %.2f ms p90 %.2f ms, latency p50 %.2f ms "
      "p90 %.2f ms\n",
      frame.width, frame.height, format == 0x01080001 ? "Mono8 " : "Mono16", fps, opened,
      firstFrame, first, frames / seconds, failed, percentile(waits, 0.5), percentile(waits, 0.9),
      percentile(latencies, 0.5), percentile(latencies, 0.9));
  closeStream(&stream);
}

void triggered(fakecamera::Namespace& space) {
  fakecamera::Camera camera(space, "MEASURE");
  StreamHandle stream = 0;
  if (openCameraStream(&stream, 71) != 0) return;
  set(stream, 3, 640);
  set(stream, 4, 480);
  set(stream, 24, 1);
  Frame frame;
  std::vector<double> rounds;
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    if (readImageFromCameraStream(&stream, &frame.handle, &frame.width, &frame.height,
                                  &frame.type) == 0)
      rounds.push_back(since(start));
  }
  std::printf(
      "software trigger 640x480: %zu of 20 frames, trigger to frame p50 %.1f ms, max %.1f ms\n",
      rounds.size(), percentile(rounds, 0.5), percentile(rounds, 1.0));
  closeStream(&stream);
}

void lost(fakecamera::Namespace& space) {
  fakecamera::Camera camera(space, "MEASURE");
  StreamHandle stream = 0;
  if (openCameraStream(&stream, 71) != 0) return;
  Frame frame;
  readImageFromCameraStream(&stream, &frame.handle, &frame.width, &frame.height, &frame.type);
  camera.stop();
  auto start = Clock::now();
  int32_t status = 0;
  while (status == 0)
    status =
        readImageFromCameraStream(&stream, &frame.handle, &frame.width, &frame.height, &frame.type);
  const double noticed = since(start);
  start = Clock::now();
  const int32_t again =
      readImageFromCameraStream(&stream, &frame.handle, &frame.width, &frame.height, &frame.type);
  const double further = since(start);
  start = Clock::now();
  double value = 0;
  readPropertyFromCameraStream(&stream, 3, &value);
  const double property = since(start);
  start = Clock::now();
  closeStream(&stream);
  const double closed = since(start);
  camera.start();
  start = Clock::now();
  const int32_t reopened = openCameraStream(&stream, 71);
  const double reopen = since(start);
  start = Clock::now();
  const int32_t frameAgain =
      readImageFromCameraStream(&stream, &frame.handle, &frame.width, &frame.height, &frame.type);
  std::printf(
      "camera killed mid-stream (25 fps): noticed after %.0f ms (status %d), further read %.3f ms "
      "(status %d), property read %.3f ms, closeStream %.3f ms; camera back: reopen %.1f ms "
      "(status %d), first frame %.1f ms (status %d)\n",
      noticed, status, further, again, property, closed, reopen, reopened, since(start),
      frameAgain);
  closeStream(&stream);
}

}  // namespace

int main() {
  fakecamera::Namespace space;
  if (!space.ready()) {
    std::printf("%s\n", space.why().c_str());
    return 1;
  }
  setenv("OCUVEX_CAMERA_71", "aravis:127.0.0.1", 1);
  setenv("OCUVEX_LOG", "0", 1);
  for (const double rate : {25.0, 100.0, 500.0}) streaming(space, 640, 480, 0x01080001, rate);
  streaming(space, 2048, 2048, 0x01080001, 25);
  streaming(space, 2048, 2048, 0x01100007, 25);
  triggered(space);
  lost(space);
  return 0;
}
