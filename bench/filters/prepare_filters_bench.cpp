// Morphology, Gaussian and median smoothing, Sobel and Laplacian against the bare OpenCV calls
// they stand for.
#include <opencv2/imgproc.hpp>

#include "result_pairs.h"

namespace {

using bench::Size;

const cv::Mat& openingElement() {
  static const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
  return element;
}

const bool registered = [] {
  bench::pairOnOwnResult(
      "morphology", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) {
        morphology(HOST_REF(image), OCUVEX_MORPH_OPEN, OCUVEX_MORPH_SHAPE_RECT, 5, 5, 1);
      },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        cv::morphologyEx(in, out, cv::MORPH_OPEN, openingElement());
      });
  bench::pairOnOwnResult(
      "gaussianBlur", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { gaussianBlur(HOST_REF(image), 5, 5, 0, 0); },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        cv::GaussianBlur(in, out, {5, 5}, 0, 0);
      });
  bench::pairOnOwnResult(
      "medianBlur", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { medianBlur(HOST_REF(image), 5); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::medianBlur(in, out, 5); });
  // The derivatives turn the picture into floats: it is put back before every call.
  bench::pairRestored(
      "sobel", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { sobel(HOST_REF(image), 1, 0, 3); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::Sobel(in, out, CV_32F, 1, 0, 3); });
  bench::pairRestored(
      "laplacian", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { laplacian(HOST_REF(image), 3); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::Laplacian(in, out, CV_32F, 3); });
  return true;
}();

}  // namespace
