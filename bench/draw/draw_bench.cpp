// The drawings against OpenCV's drawing call on a fresh copy of the picture (the write-back
// contract draws onto a copy).
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "pair.h"

namespace {

using bench::Size;

// OpenCV uses only the first value on a one-channel picture, so both registered types are drawn
// with 200. The exports get the bare array, the baselines the same numbers through colourOf.
const double kColour[3] = {200, 120, 40};

cv::Scalar colourOf() { return cv::Scalar(kColour[0], kColour[1], kColour[2]); }

// A star of ten corners across the picture.
void star(Size s, std::vector<double>& x, std::vector<double>& y) {
  // Appends to x and y, so callers pass empty vectors. Even corners lie 0.45 of the height from
  // the middle and odd ones 0.2, 36 degrees apart: at height 1000 the radii alternate between 450
  // and 200.
  for (int i = 0; i < 10; ++i) {
    const double radius = (i % 2 ? 0.2 : 0.45) * s.height, angle = i * CV_PI / 5;
    x.push_back(s.width / 2 + radius * std::cos(angle));
    y.push_back(s.height / 2 + radius * std::sin(angle));
  }
}

// Registers the pair of one drawing: the export on the host's image, and the bare call on a new
// copy of the picture.
template <class Export, class Bare>
void drawingPair(const char* name, Export drawExport, Bare drawBare) {
  // Capturing by value gives the benchmark its own copies of the callables, which stay valid after
  // drawingPair has returned.
  bench::registerPair(name, "export", {CV_8UC1, CV_32FC1}, [=](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    // The image is set up once, outside the timed loop. Each call draws the same shape over what
    // the previous call left.
    for (auto _ : state) drawExport(image, s);
  });
  bench::registerPair(name, "baseline", {CV_8UC1, CV_32FC1}, [=](auto& state, Size s, int t) {
    const cv::Mat picture = bench::picture(s, t);
    cv::Mat buffer;
    for (auto _ : state) {
      // Without the release, the Mat would still hold a buffer of the right size and type that
      // could be reused, and the cost of a new one would drop out of the timing.
      buffer.release();
      bench::copyResult(picture, buffer);
      drawBare(buffer, s);
    }
  });
}

const bool registered = [] {
  drawingPair(
      "drawLine",
      [](host::Image& image, Size s) {
        drawLine(HOST_REF(image), 0.1 * s.width, 0.1 * s.height, 0.9 * s.width, 0.9 * s.height,
                 kColour, 3);
      },
      [](cv::Mat& m, Size s) {
        // cv::Point holds integers while the export takes doubles, hence the rounding here and in
        // the drawings below.
        cv::line(m, cv::Point(cvRound(0.1 * s.width), cvRound(0.1 * s.height)),
                 cv::Point(cvRound(0.9 * s.width), cvRound(0.9 * s.height)), colourOf(), 3,
                 cv::LINE_8);
      });
  drawingPair(
      "drawCircle",
      [](host::Image& image, Size s) {
        drawCircle(HOST_REF(image), s.width / 2.0, s.height / 2.0, s.height / 3.0, kColour, 2);
      },
      [](cv::Mat& m, Size s) {
        cv::circle(m, cv::Point(cvRound(s.width / 2.0), cvRound(s.height / 2.0)),
                   cvRound(s.height / 3.0), colourOf(), 2, cv::LINE_8);
      });
  drawingPair(
      "drawRectangle",
      [](host::Image& image, Size s) {
        drawRectangle(HOST_REF(image), s.width / 4.0, s.height / 4.0, s.width / 2.0, s.height / 2.0,
                      kColour, 2);
      },
      [](cv::Mat& m, Size s) {
        // The export takes a corner and a size, OpenCV two corners that both belong to the
        // rectangle, hence the - 1. At width 640 the columns run from 160 to 160 + 320 - 1 = 479,
        // which is 320 of them.
        cv::rectangle(m, cv::Point(cvRound(s.width / 4.0), cvRound(s.height / 4.0)),
                      cv::Point(cvRound(s.width / 4.0 + s.width / 2.0 - 1),
                                cvRound(s.height / 4.0 + s.height / 2.0 - 1)),
                      colourOf(), 2, cv::LINE_8);
      });
  drawingPair(
      "drawPolygon",
      [](host::Image& image, Size s) {
        std::vector<double> x, y;
        star(s, x, y);
        drawPolygon(HOST_REF(image), x.data(), y.data(), static_cast<int32_t>(x.size()),
                    OCUVEX_POLYGON_CLOSED, kColour, 2);
      },
      [](cv::Mat& m, Size s) {
        // The star is built inside the timed call on both sides, so its cost weighs equally on
        // each.
        std::vector<double> x, y;
        star(s, x, y);
        std::vector<cv::Point> points;
        for (size_t i = 0; i < x.size(); ++i) points.emplace_back(cvRound(x[i]), cvRound(y[i]));
        // The argument true joins the last corner to the first, as OCUVEX_POLYGON_CLOSED asks of
        // the export.
        cv::polylines(m, std::vector<std::vector<cv::Point>>{points}, true, colourOf(), 2,
                      cv::LINE_8);
      });
  drawingPair(
      "drawText",
      [](host::Image& image, Size s) {
        drawText(HOST_REF(image), "Ocuvex 0.2.0", 20, s.height / 2.0, 2.0, kColour, 2);
      },
      [](cv::Mat& m, Size s) {
        cv::putText(m, "Ocuvex 0.2.0", cv::Point(20, cvRound(s.height / 2.0)),
                    cv::FONT_HERSHEY_SIMPLEX, 2.0, colourOf(), 2, cv::LINE_8);
      });
  return true;
}();

}  // namespace
