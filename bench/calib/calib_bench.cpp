// Undistortion against OpenCV's undistort, for a camera model used before (the usual case of a
// host that undistorts every frame of one camera) and for a model met for the first time.
#include <opencv2/calib3d.hpp>

#include "pair.h"

namespace {

using bench::Size;

// A wide-angle model whose centre and focal lengths scale with the picture.
struct Model {
  double camera[9];
  double distortion[5] = {-0.265, -0.047, 0.0018, -0.00031, 0.25};
  explicit Model(Size s)
      : camera{0.84 * s.width, 0, 0.53 * s.width, 0, 0.84 * s.width, 0.49 * s.height, 0, 0, 1} {}
  cv::Mat cameraMatrix() const { return cv::Mat(3, 3, CV_64F, const_cast<double*>(camera)); }
  cv::Mat coefficients() const { return cv::Mat(5, 1, CV_64F, const_cast<double*>(distortion)); }
};

const bool registered = [] {
  bench::registerPair("undistort", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    const Model model(s);
    for (auto _ : state) undistort(HOST_REF(image), model.camera, model.distortion);
  });
  bench::registerPair("undistort", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat image = bench::picture(s, t);
    const Model model(s);
    cv::Mat result, buffer;
    for (auto _ : state) {
      cv::undistort(image, result, model.cameraMatrix(), model.coefficients(),
                    model.cameraMatrix());
      buffer.release();
      bench::copyResult(result, buffer);
    }
  });
  // OpenCV's undistort alone, without the copy: what the undistortion of a model used before is
  // measured against.
  for (Size s : bench::kSizes)
    for (int t : {CV_8UC1, CV_32FC1})
      benchmark::RegisterBenchmark(bench::name("reference", "cv-undistort", s, t).c_str(),
                                   [=](benchmark::State& state) {
                                     const cv::Mat image = bench::picture(s, t);
                                     const Model model(s);
                                     cv::Mat result;
                                     for (auto _ : state)
                                       cv::undistort(image, result, model.cameraMatrix(),
                                                     model.coefficients(), model.cameraMatrix());
                                   })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
  // Every call with a model not seen before: the maps are computed afresh each time.
  bench::registerPair("undistort-new-model", "export", {CV_8UC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    Model model(s);
    for (auto _ : state) {
      model.distortion[4] += 1e-6;
      undistort(HOST_REF(image), model.camera, model.distortion);
    }
  });
  bench::registerPair("undistort-new-model", "baseline", {CV_8UC1}, [](auto& state, Size s, int t) {
    const cv::Mat image = bench::picture(s, t);
    Model model(s);
    cv::Mat result, buffer;
    for (auto _ : state) {
      model.distortion[4] += 1e-6;
      cv::undistort(image, result, model.cameraMatrix(), model.coefficients(),
                    model.cameraMatrix());
      buffer.release();
      bench::copyResult(result, buffer);
    }
  });
  return true;
}();

}  // namespace
