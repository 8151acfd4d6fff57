// findShape over the whole circle on 1920 x 1080, with a 300 x 200 model cut from a picture of
// the part, beside one cv::matchTemplate (CCOEFF_NORMED) of the same model at a single angle on
// the same picture: what grey-value matching costs for one angle, against the shape search for
// all of them. Each at one OpenCV thread and at the run's thread count; scale 1 and 0.9 to 1.1.
// transformPoints against the same turn written out.
#include <cmath>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "../../tests/measure/part_scene.h"
#include "pair.h"

namespace {

constexpr double kPlateWidth = 270, kPlateHeight = 170;
const part_scene::Camera kCamera{1.2, 4, 0.3, 3};

struct Scene {
  cv::Mat picture, model;
};

// The model: 300 x 200 pixels cut round the plate in one picture; the picture searched: the plate
// turned and moved, among round and square clutter, in another.
const Scene& scene() {
  static const Scene made = [] {
    Scene s;
    const cv::Mat part =
        part_scene::picture({1920, 1080}, {{700, 500, 0, 1}}, kPlateWidth, kPlateHeight, kCamera);
    s.model = part(cv::Rect(550, 400, 300, 200)).clone();
    part_scene::Camera camera = kCamera;
    camera.seed = 5;
    s.picture = part_scene::picture({1920, 1080}, {{1234.3, 567.8, 137.4, 1.0}}, kPlateWidth,
                                    kPlateHeight, camera);
    cv::RNG rng(9);
    for (int i = 0; i < 12; ++i) {
      const cv::Point at(rng.uniform(60, 1860), rng.uniform(60, 1020));
      if (std::hypot(at.x - 1234.3, at.y - 567.8) < 220) continue;
      const cv::Scalar grey(rng.uniform(90, 230));
      if (i % 2)
        cv::circle(s.picture, at, rng.uniform(15, 60), grey, cv::FILLED, cv::LINE_AA);
      else
        cv::rectangle(s.picture, cv::Rect(at, cv::Size(rng.uniform(30, 150), rng.uniform(30, 90))),
                      grey, cv::FILLED);
    }
    cv::GaussianBlur(s.picture, s.picture, cv::Size(), 0.7);
    return s;
  }();
  return made;
}

// Runs the work at `threads` OpenCV threads (0: the run's count), as set for the whole process.
template <class Work>
void atThreads(int threads, Work&& work) {
  const int before = cv::getNumThreads();
  if (threads > 0) cv::setNumThreads(threads);
  work();
  cv::setNumThreads(before);
}

void registerShape(const char* scales, double scaleMin, double scaleMax, int threads) {
  const std::string suffix = std::string("/1920x1080/type0/") + scales + "/" +
                             (threads ? "threads" + std::to_string(threads) : "threadsDefault");
  benchmark::RegisterBenchmark(("findShape/export" + suffix).c_str(),
                               [=](benchmark::State& state) {
                                 const Scene& s = scene();
                                 host::Image image = host::Image::of(s.picture);
                                 host::Image model = host::Image::of(s.model);
                                 double poses[5 * 8];
                                 int32_t count = 0;
                                 atThreads(threads, [&] {
                                   for (auto _ : state)
                                     findShape(HOST_REF(image), HOST_REF(model), 0, 360, scaleMin,
                                               scaleMax, 0.5, OCUVEX_SHAPE_POLARITY_SAME, 8, poses,
                                               &count);
                                 });
                                 if (count != 1)
                                   state.SkipWithError("the plate was not found once");
                               })
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("findShape/baseline" + suffix).c_str(),
                               [=](benchmark::State& state) {
                                 const Scene& s = scene();
                                 cv::Mat map;
                                 atThreads(threads, [&] {
                                   for (auto _ : state) {
                                     cv::matchTemplate(s.picture, s.model, map,
                                                       cv::TM_CCOEFF_NORMED);
                                     benchmark::DoNotOptimize(map.data);
                                   }
                                 });
                               })
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

// The turn of transformPoints written out, on 1000 points.
void bareTransform(const double* pose, int modelWidth, int modelHeight, int n, double* x,
                   double* y) {
  const double mx = (modelWidth - 1) / 2.0, my = (modelHeight - 1) / 2.0;
  const double a = pose[2] * CV_PI / 180, c = std::cos(a), s = std::sin(a);
  for (int i = 0; i < n; ++i) {
    const double dx = x[i] - mx, dy = y[i] - my;
    x[i] = pose[0] + pose[3] * (c * dx + s * dy);
    y[i] = pose[1] + pose[3] * (-s * dx + c * dy);
  }
}

const bool registered = [] {
  for (int threads : {1, 0}) {
    registerShape("scale1", 1, 1, threads);
    registerShape("scale0.9-1.1", 0.9, 1.1, threads);
  }
  for (const char* side : {"export", "baseline"}) {
    const bool mine = side[0] == 'e';
    benchmark::RegisterBenchmark((std::string("transformPoints/") + side + "/1000 points").c_str(),
                                 [=](benchmark::State& state) {
                                   const double pose[4] = {812.4, 377.9, 33.3, 1.0};
                                   std::vector<double> x(1000), y(1000);
                                   for (int i = 0; i < 1000; ++i) x[i] = i % 300, y[i] = i / 5;
                                   for (auto _ : state) {
                                     if (mine)
                                       transformPoints(pose, 300, 200, 0, 1000, x.data(), y.data());
                                     else
                                       bareTransform(pose, 300, 200, 1000, x.data(), y.data());
                                     benchmark::DoNotOptimize(x.data());
                                   }
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
