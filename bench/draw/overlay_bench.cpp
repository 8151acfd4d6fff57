// The overlay of 100 items (the seven kinds) in one call, against the same OpenCV drawing calls
// on one copy of the picture; beside them (overlay/singleCalls) the same 100 items as 100 single
// drawing calls, each copying the whole picture (what a host paid before the overlay).
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "pair.h"

namespace {

using bench::Size;

constexpr int kItems = 100;
constexpr int kSlot = 16;

struct Items {
  std::vector<double> values;  // kItems x 12
  std::vector<char> texts;     // kItems x kSlot
};

// Measuring marks spread over the picture: lines, circles, boxes, turned boxes, markers, boxed
// labels and arrows, in turn.
Items items(Size s) {
  Items out{std::vector<double>(kItems * OCUVEX_OVERLAY_ITEM_VALUES, 0.0),
            std::vector<char>(kItems * kSlot, '\0')};
  for (int i = 0; i < kItems; ++i) {
    double* v = out.values.data() + i * OCUVEX_OVERLAY_ITEM_VALUES;
    const double x = (0.05 + 0.9 * ((i * 37) % 100) / 100.0) * s.width;
    const double y = (0.05 + 0.9 * ((i * 61) % 100) / 100.0) * s.height;
    const double g[7][5] = {{x, y, x + 80, y + 30, 0},          {x, y, 25.5, 0, 0},
                            {x - 20, y - 15, 40, 30, 0},        {x, y, 60, 24, 30},
                            {x, y, 15, OCUVEX_MARKER_CROSS, 0}, {x, y, 0.6, OCUVEX_TEXT_BOXED, 0},
                            {x, y, x + 50, y - 40, 0.2}};
    v[0] = i % 7;
    std::memcpy(v + 1, g[i % 7], sizeof g[0]);
    v[7] = 0;
    v[8] = 255;
    v[9] = 0;
    v[10] = 2;
    if (i % 7 == OCUVEX_OVERLAY_TEXT)
      std::snprintf(out.texts.data() + i * kSlot, kSlot, "%d.%02d mm", i, i);
  }
  return out;
}

cv::Point pixel(double x, double y) { return cv::Point(cvRound(x), cvRound(y)); }

// The same items as OpenCV's own calls.
void drawBare(cv::Mat& m, const Items& list) {
  for (int i = 0; i < kItems; ++i) {
    const double* v = list.values.data() + i * OCUVEX_OVERLAY_ITEM_VALUES;
    const double* g = v + 1;
    const cv::Scalar colour(v[7], v[8], v[9]);
    const int t = static_cast<int>(v[10]);
    switch (static_cast<int>(v[0])) {
      case 0: cv::line(m, pixel(g[0], g[1]), pixel(g[2], g[3]), colour, t, cv::LINE_8); break;
      case 1: cv::circle(m, pixel(g[0], g[1]), cvRound(g[2]), colour, t, cv::LINE_8); break;
      case 2: {
        const cv::Point corner = pixel(g[0], g[1]);
        cv::rectangle(m, corner, corner + cv::Point(cvRound(g[2]) - 1, cvRound(g[3]) - 1), colour,
                      t, cv::LINE_8);
        break;
      }
      case 3: {
        cv::Point2f c[4];
        cv::RotatedRect(cv::Point2f(g[0], g[1]), cv::Size2f(g[2], g[3]), g[4]).points(c);
        for (int k = 0; k < 4; ++k)
          cv::line(m, pixel(c[k].x, c[k].y), pixel(c[(k + 1) % 4].x, c[(k + 1) % 4].y), colour, t,
                   cv::LINE_8);
        break;
      }
      case 4:
        cv::drawMarker(m, pixel(g[0], g[1]), colour, static_cast<int>(g[3]), cvRound(g[2]), t,
                       cv::LINE_8);
        break;
      case 5: {
        const char* text = list.texts.data() + i * kSlot;
        int baseline = 0;
        const cv::Size size = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, g[2], t, &baseline);
        const cv::Point origin = pixel(g[0], g[1]);
        cv::rectangle(m, origin + cv::Point(0, -size.height),
                      origin + cv::Point(size.width, baseline), cv::Scalar::all(255) - colour,
                      cv::FILLED, cv::LINE_8);
        cv::putText(m, text, origin, cv::FONT_HERSHEY_SIMPLEX, g[2], colour, t, cv::LINE_8);
        break;
      }
      default:
        cv::arrowedLine(m, pixel(g[0], g[1]), pixel(g[2], g[3]), colour, t, cv::LINE_8, 0, g[4]);
    }
  }
}

// The same items as 100 single drawing calls, one per item, each copying the picture: the kinds
// without a single export as the nearest one (a turned box as drawPolygon, a marker and an arrow
// as their stroke, a boxed label as its text), so the singles draw no more than the overlay.
void drawSingles(host::Image& image, const Items& list) {
  for (int i = 0; i < kItems; ++i) {
    const double* v = list.values.data() + i * OCUVEX_OVERLAY_ITEM_VALUES;
    const double* g = v + 1;
    const double* colour = v + 7;
    const int t = static_cast<int>(v[10]);
    switch (static_cast<int>(v[0])) {
      case 0:
      case 6: drawLine(HOST_REF(image), g[0], g[1], g[2], g[3], colour, t); break;
      case 1: drawCircle(HOST_REF(image), g[0], g[1], g[2], colour, t); break;
      case 2: drawRectangle(HOST_REF(image), g[0], g[1], g[2], g[3], colour, t); break;
      case 3: {
        cv::Point2f c[4];
        cv::RotatedRect(cv::Point2f(g[0], g[1]), cv::Size2f(g[2], g[3]), g[4]).points(c);
        const double x[4] = {c[0].x, c[1].x, c[2].x, c[3].x},
                     y[4] = {c[0].y, c[1].y, c[2].y, c[3].y};
        drawPolygon(HOST_REF(image), x, y, 4, OCUVEX_POLYGON_CLOSED, colour, t);
        break;
      }
      case 4:
        drawLine(HOST_REF(image), g[0] - g[2] / 2, g[1], g[0] + g[2] / 2, g[1], colour, t);
        break;
      default:
        drawText(HOST_REF(image), list.texts.data() + i * kSlot, g[0], g[1], g[2], colour, t);
    }
  }
}

const bool registered = [] {
  bench::registerPair("drawOverlay", "export", {CV_8UC1, CV_8UC3}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    const Items list = items(s);
    for (auto _ : state)
      drawOverlay(HOST_REF(image), kItems, list.values.data(), kSlot, list.texts.data());
  });
  bench::registerPair("drawOverlay", "baseline", {CV_8UC1, CV_8UC3},
                      [](auto& state, Size s, int t) {
                        const cv::Mat picture = bench::picture(s, t);
                        const Items list = items(s);
                        cv::Mat buffer;
                        for (auto _ : state) {
                          buffer.release();
                          bench::copyResult(picture, buffer);
                          drawBare(buffer, list);
                        }
                      });
  for (Size s : bench::kSizes)
    for (int t : {CV_8UC1, CV_8UC3})
      benchmark::RegisterBenchmark(("overlay/singleCalls/" + std::to_string(s.width) + "x" +
                                    std::to_string(s.height) + "/type" + std::to_string(t))
                                       .c_str(),
                                   [s, t](benchmark::State& state) {
                                     host::Image image = host::Image::of(bench::picture(s, t));
                                     const Items list = items(s);
                                     for (auto _ : state) drawSingles(image, list);
                                   })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
  return true;
}();

}  // namespace
