// Colour conversion, histogram equalisation, CLAHE, normalisation, histograms and automatic
// thresholds against the bare OpenCV calls they stand for.
#include <opencv2/imgproc.hpp>
#include <vector>

#include "result_pairs.h"

namespace {

using bench::Size;

// The lambda runs while the program's static objects are initialised, so the pairs are known to
// the benchmark library before it starts running them. The bool exists to give that call a place
// to happen.
const bool registered = [] {
  bench::pairOnOwnResult(
      "convertColor", {CV_8UC3},
      [](host::Image& image, Size) { convertColor(HOST_REF(image), OCUVEX_COLOR_BGR_TO_HSV); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::cvtColor(in, out, cv::COLOR_BGR2HSV); });
  bench::pairOnOwnResult(
      "equalizeHistogram", {CV_8UC1},
      [](host::Image& image, Size) { equalizeHistogram(HOST_REF(image)); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::equalizeHist(in, out); });
  bench::pairOnOwnResult(
      "clahe", {CV_8UC1, CV_16UC1},
      [](host::Image& image, Size) { clahe(HOST_REF(image), 2, 8, 8); },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        // A new CLAHE object is built in each iteration, so its construction is timed along with
        // apply, as the export also gets limit and grid with each call.
        cv::createCLAHE(2, {8, 8})->apply(in, out);
      });
  bench::pairOnOwnResult(
      "normalize", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { normalize(HOST_REF(image), 10, 200); },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        // NORM_MINMAX sends the smallest value to 10 and the largest to 200. In a picture spanning
        // 0 to 255, a pixel of 51 becomes 10 + 51 * 190 / 255 = 48.
        cv::normalize(in, out, 10, 200, cv::NORM_MINMAX);
      });
  // The thresholds make a two-valued mask: the picture is put back before every call.
  bench::pairRestored(
      "autoThreshold", {CV_8UC1},
      [](host::Image& image, Size) {
        double level = 0;
        autoThreshold(HOST_REF(image), OCUVEX_THRESH_OTSU, 0, &level);
      },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        // With THRESH_OTSU the level 0 is ignored: OpenCV derives the level from the histogram and
        // sets pixels above it to 255, the rest to 0.
        cv::threshold(in, out, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
      });
  bench::pairRestored(
      "adaptiveThreshold", {CV_8UC1},
      [](host::Image& image, Size) {
        adaptiveThreshold(HOST_REF(image), OCUVEX_ADAPTIVE_MEAN_C, 11, 2, 0);
      },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        cv::adaptiveThreshold(in, out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 11, 2);
      });

  // The histogram leaves the image: both sides count the same picture every time and copy the
  // counts into the host's doubles.
  bench::registerPair("histogram", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t)), all;
    std::vector<double> counts(256);
    // bench::picture scales float pixels by 1/255, so they lie in 0 to 1, while 8-bit ones need
    // 256 as the exclusive end to get one bin per value.
    const double high = t == CV_8UC1 ? 256 : 1;
    for (auto _ : state) histogram(HOST_REF(image), HOST_REF(all), 256, 0, high, counts.data());
  });
  bench::registerPair("histogram", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    std::vector<double> counts(256);
    const int channels[] = {0}, bins[] = {256};
    const float range[] = {0, t == CV_8UC1 ? 256.0f : 1.0f};
    const float* ranges[] = {range};
    cv::Mat hist;
    for (auto _ : state) {
      cv::calcHist(&input, 1, channels, cv::Mat(), hist, 1, bins, ranges);
      for (int i = 0; i < 256; ++i) counts[i] = hist.at<float>(i);
      // Nothing reads the counts, so without this the compiler could drop the loop that stores
      // them.
      benchmark::DoNotOptimize(counts.data());
    }
  });
  return true;
}();

}  // namespace
