// Image files, capture streams, snapshots and video writing against the bare OpenCV calls they
// stand for. The files live in a temporary folder made once per process.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "pair.h"

namespace {

using bench::Size;

constexpr int kFrames = 30;
constexpr int kCamera = 9;

// Made on first use, removed with everything in it when the process ends.
struct Folder {
  std::string path;
  Folder() {
    char name[] = "/tmp/ocuvex-bench-XXXXXX";
    path = mkdtemp(name);
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

const std::string& folder() {
  static const Folder made;
  return made.path;
}

std::string caseName(Size s, int t) {
  return std::to_string(s.width) + "x" + std::to_string(s.height) + "-" + std::to_string(t);
}

// A JPEG file of the test picture (grey or colour).
std::string pictureFile(Size s, int t) {
  const std::string path = folder() + "/picture-" + caseName(s, t) + ".jpg";
  if (access(path.c_str(), R_OK) != 0) cv::imwrite(path, bench::picture(s, t));
  return path;
}

// A Motion-JPEG clip of kFrames colour frames.
std::string clipFile(Size s) {
  const std::string path = folder() + "/clip-" + caseName(s, CV_8UC3) + ".avi";
  if (access(path.c_str(), R_OK) == 0) return path;
  cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                         cv::Size(s.width, s.height), true);
  const cv::Mat frame = bench::picture(s, CV_8UC3);
  for (int i = 0; i < kFrames; ++i) writer.write(frame);
  return path;
}

const bool registered = [] {
  bench::registerPair("readImage", "export", {CV_8UC1, CV_8UC3}, [](auto& state, Size s, int t) {
    const std::string path = pictureFile(s, t);
    host::Image image;
    for (auto _ : state) readImage(HOST_REF(image), path.c_str());
  });
  bench::registerPair("readImage", "baseline", {CV_8UC1, CV_8UC3}, [](auto& state, Size s, int t) {
    const std::string path = pictureFile(s, t);
    cv::Mat buffer;
    for (auto _ : state) {
      const cv::Mat loaded = cv::imread(path, cv::IMREAD_ANYCOLOR);
      buffer.release();
      bench::copyResult(loaded, buffer);
    }
  });

  bench::registerPair("writeImage", "export", {CV_8UC1, CV_8UC3}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    const std::string path = folder() + "/written-export-" + caseName(s, t) + ".jpg";
    for (auto _ : state) writeImage(HOST_REF(image), path.c_str(), 3, 90);
  });
  bench::registerPair("writeImage", "baseline", {CV_8UC1, CV_8UC3}, [](auto& state, Size s, int t) {
    const cv::Mat image = bench::picture(s, t);
    const std::string path = folder() + "/written-baseline-" + caseName(s, t) + ".jpg";
    const std::vector<int> parameters{cv::IMWRITE_PNG_COMPRESSION, 3, cv::IMWRITE_JPEG_QUALITY, 90};
    for (auto _ : state) cv::imwrite(path, image, parameters);
  });

  // A stream reads the clip frame by frame; at its end it is wound back, outside the timing.
  bench::registerPair("readImageFromCameraStream", "export", {CV_8UC3},
                      [](auto& state, Size s, int) {
                        const std::string path = clipFile(s);
                        StreamHandle stream = 0;
                        openFileStream(&stream, path.c_str());
                        host::Image image;
                        int frame = 0;
                        for (auto _ : state) {
                          if (frame++ == kFrames) {
                            state.PauseTiming();
                            double first = 0;
                            writePropertyFromCameraStream(&stream, cv::CAP_PROP_POS_FRAMES, &first);
                            frame = 1;
                            state.ResumeTiming();
                          }
                          readImageFromCameraStream(&stream, HOST_REF(image));
                        }
                        closeStream(&stream);
                      });
  bench::registerPair("readImageFromCameraStream", "baseline", {CV_8UC3},
                      [](auto& state, Size s, int) {
                        cv::VideoCapture capture(clipFile(s));
                        cv::Mat frame, buffer;
                        int count = 0;
                        for (auto _ : state) {
                          if (count++ == kFrames) {
                            state.PauseTiming();
                            capture.set(cv::CAP_PROP_POS_FRAMES, 0);
                            count = 1;
                            state.ResumeTiming();
                          }
                          capture.read(frame);
                          buffer.release();
                          bench::copyResult(frame, buffer);
                        }
                      });

  // A snapshot opens its camera (here the clip, named through the camera's variable) each time.
  bench::registerPair("snapshot", "export", {CV_8UC3}, [](auto& state, Size s, int) {
    setenv(("OCUVEX_CAMERA_" + std::to_string(kCamera)).c_str(), clipFile(s).c_str(), 1);
    host::Image image;
    for (auto _ : state) snapshot(HOST_REF(image), kCamera);
  });
  bench::registerPair("snapshot", "baseline", {CV_8UC3}, [](auto& state, Size s, int) {
    const std::string path = clipFile(s);
    cv::Mat frame, buffer;
    for (auto _ : state) {
      cv::VideoCapture capture(path);
      capture >> frame;
      buffer.release();
      bench::copyResult(frame, buffer);
    }
  });

  bench::registerPair(
      "writeImageToVideoWriter", "export", {CV_8UC1, CV_8UC3}, [](auto& state, Size s, int t) {
        host::Image image = host::Image::of(bench::picture(s, t));
        const std::string path = folder() + "/video-export-" + caseName(s, t) + ".avi";
        WriterHandle writer = 0;
        openVideoWriter(&writer, path.c_str(), "MJPG", 10, &s.width, &s.height, t == CV_8UC3);
        for (auto _ : state) writeImageToVideoWriter(&writer, HOST_REF(image));
        closeVideoWriter(&writer);
        std::remove(path.c_str());
      });
  bench::registerPair(
      "writeImageToVideoWriter", "baseline", {CV_8UC1, CV_8UC3}, [](auto& state, Size s, int t) {
        const cv::Mat image = bench::picture(s, t);
        const std::string path = folder() + "/video-baseline-" + caseName(s, t) + ".avi";
        cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, image.size(),
                               t == CV_8UC3);
        for (auto _ : state) writer.write(image);
        writer.release();
        std::remove(path.c_str());
      });

  // What keeping FFmpeg's scaler inside the frames costs: every buffer ends in 64 zeroed bytes, so
  // a frame's buffer costs one allocation and release with its padding (here recycled, as a host
  // that makes frame after frame of one size gets it), and nothing more per written frame. Beside
  // it, the other way to keep the scaler inside: a copy of every frame into a padded buffer.
  for (Size s : bench::kSizes) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    benchmark::RegisterBenchmark(("writerMend/paddedBuffer/" + size + "/type16").c_str(),
                                 [s](benchmark::State& state) {
                                   host::Image frame(s.width, s.height, CV_8UC3);
                                   for (auto _ : state) {
                                     allocateMemory(HOST_REF(frame));
                                     freeMemory(&frame.handle);
                                   }
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("writerMend/paddedCopy/" + size + "/type16").c_str(),
                                 [s](benchmark::State& state) {
                                   const cv::Mat frame = bench::picture(s, CV_8UC3);
                                   const size_t bytes = frame.total() * frame.elemSize();
                                   std::vector<unsigned char> padded(bytes + 64, 0);
                                   for (auto _ : state) {
                                     std::memcpy(padded.data(), frame.data, bytes);
                                     benchmark::DoNotOptimize(padded.data());
                                   }
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
