// Mask from contour: a host polygon becomes a filled 8-bit mask with its area, perimeter and
// bounding rectangle in the corner form that cropImage reads.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"

using namespace ocuvex;

namespace {

// One past the last column and line still counts as in range.
bool inRange(const cv::Point& point, int32_t width, int32_t height) {
  return point.x >= 0 && point.x <= width && point.y >= 0 && point.y <= height;
}

// The bounding rectangle in corner form. Taken in 64 bits: OpenCV's own rectangle has a 32-bit
// width, which wraps for points more than 2^31 apart; a corner one past the largest integer is
// held at the largest.
std::array<int32_t, 4> cornerBox(const std::vector<cv::Point>& polygon) {
  int64_t x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  for (const cv::Point& p : polygon) {
    x1 = std::min<int64_t>(x1, p.x);
    y1 = std::min<int64_t>(y1, p.y);
    x2 = std::max<int64_t>(x2, p.x + int64_t{1});
    y2 = std::max<int64_t>(y2, p.y + int64_t{1});
  }
  const auto held = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT_MAX)); };
  return {held(x1), held(y1), held(x2), held(y2)};
}

// The mask is OpenCV's filled polygon (drawContours, 8-connected): the outline drawn as lines,
// the inside filled line by line between edge crossings kept in 16-bit fixed point. OpenCV steps
// through every line from the topmost point down, also the lines above the mask, which takes
// seconds for points far above it; here an edge's crossing is computed for the first line of
// the mask at once, with the same integers, so every pixel stays as OpenCV draws it.
constexpr int kFixedShift = 16;
constexpr int64_t kFixedOne = int64_t{1} << kFixedShift;

struct Edge {
  int64_t top, bottom;  // the edge crosses lines top .. bottom - 1
  int64_t x;            // its crossing on line top, fixed point
  int64_t step;         // added per line (OpenCV's truncated slope)

  // The crossing on a line of the edge. No overflow: the steps never pass the edge's own span.
  int64_t crossing(int64_t line) const { return x + (line - top) * step; }
};

std::vector<Edge> edgesOf(const std::vector<cv::Point>& polygon) {
  std::vector<Edge> edges;
  edges.reserve(polygon.size());
  cv::Point from = polygon.back();
  for (const cv::Point& to : polygon) {
    if (from.y != to.y) {
      const bool down = from.y < to.y;
      const cv::Point& upper = down ? from : to;
      const cv::Point& lower = down ? to : from;
      const int64_t x0 = int64_t{from.x} * kFixedOne, x1 = int64_t{to.x} * kFixedOne;
      edges.push_back(Edge{upper.y, lower.y, int64_t{upper.x} * kFixedOne,
                           (x1 - x0) / (int64_t{to.y} - from.y)});
    }
    from = to;
  }
  return edges;
}

// OpenCV fills nothing for fewer than two edges or when every edge ends beside the mask. It
// takes an edge's end from its height in 32 bits, which wraps for edges more than 2^31 - 1
// lines high; taken the same way here.
bool fillsNothing(const std::vector<Edge>& edges, const cv::Size& size) {
  if (edges.size() < 2) return true;
  int64_t top = INT64_MAX, bottom = INT64_MIN, left = INT64_MAX, right = INT64_MIN;
  for (const Edge& e : edges) {
    const auto lines = static_cast<int32_t>(static_cast<uint32_t>(e.bottom - e.top));
    const int64_t end = e.x + lines * e.step;
    top = std::min(top, e.top);
    bottom = std::max(bottom, e.bottom);
    left = std::min({left, e.x, end});
    right = std::max({right, e.x, end});
  }
  return bottom < 0 || top >= size.height || right < 0 || left >= int64_t{size.width} * kFixedOne;
}

// Between the first and second crossing of a line, the third and fourth, and so on, from the
// first pixel at or right of one crossing to the last at or left of the next.
void fillInside(cv::Mat& mask, std::vector<Edge> edges) {
  if (fillsNothing(edges, mask.size())) return;
  edges.erase(std::remove_if(edges.begin(), edges.end(),
                             [&](const Edge& e) { return e.bottom <= 0 || e.top >= mask.rows; }),
              edges.end());
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
    return std::max<int64_t>(a.top, 0) < std::max<int64_t>(b.top, 0);
  });
  std::vector<const Edge*> active;
  std::vector<int64_t> crossings;
  size_t next = 0;
  for (int64_t line = 0; line < mask.rows; ++line) {
    while (next < edges.size() && std::max<int64_t>(edges[next].top, 0) <= line)
      active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](const Edge* e) { return e->bottom <= line; }),
                 active.end());
    if (active.empty() && next == edges.size()) break;
    crossings.clear();
    for (const Edge* e : active) crossings.push_back(e->crossing(line));
    std::sort(crossings.begin(), crossings.end());
    uchar* row = mask.ptr<uchar>(static_cast<int>(line));
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      int64_t first = (crossings[i] + kFixedOne - 1) >> kFixedShift;
      int64_t last = crossings[i + 1] >> kFixedShift;
      if (first >= mask.cols || last < 0) continue;
      first = std::max<int64_t>(first, 0);
      last = std::min<int64_t>(last, mask.cols - 1);
      if (first <= last) std::fill(row + first, row + last + 1, uchar{255});
    }
  }
}

// OpenCV's outline: one line per side in polygon order (a single point is a line to itself).
// Its line drawing clips each side to the mask first, so far points cost nothing extra.
void drawOutline(cv::Mat& mask, const std::vector<cv::Point>& polygon) {
  cv::Point from = polygon.front();
  for (size_t i = 1; i <= polygon.size(); ++i) {
    const cv::Point& to = polygon[i % polygon.size()];
    cv::line(mask, from, to, cv::Scalar(255), 1, cv::LINE_8);
    from = to;
  }
}

}  // namespace

extern "C" {

int32_t maskFromContour(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                        int32_t* points, int32_t pointCount, double* area, double* length) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !points || !area || !length) return kNoData;
  if (!checkReplaceable("maskFromContour", image.handle)) return kBadHandle;
  // No mask can be drawn without a size, and there is no polygon without a point.
  if (*width <= 0 || *height <= 0 || pointCount < 1) return kNoData;
  return guarded([&] {
    std::vector<cv::Point> polygon;
    polygon.reserve(static_cast<size_t>(pointCount));
    bool allInRange = true;
    for (size_t i = 0; i < static_cast<size_t>(pointCount); ++i) {
      polygon.emplace_back(points[2 * i], points[2 * i + 1]);
      allInRange = allInRange && inRange(polygon.back(), *width, *height);
    }
    const std::array<int32_t, 4> box = cornerBox(polygon);
    const double enclosed = cv::contourArea(polygon, false);
    const double perimeter = cv::arcLength(polygon, true);

    // Drawn straight into the new buffer, before any output is written, so that a size that
    // cannot be allocated leaves everything of the caller's as it was.
    PendingResult mask;
    const int32_t status = mask.allocate(*height, *width, CV_8UC1);
    if (status != kOk) return status;
    mask.matrix().setTo(0);
    drawOutline(mask.matrix(), polygon);
    fillInside(mask.matrix(), edgesOf(polygon));

    std::copy(box.begin(), box.end(), points);
    *area = enclosed;
    *length = perimeter;
    logLine("Contour area: " + numberText(*area) + " pixel");
    logLine("Contour length: " + numberText(*length) + " pixel");
    mask.commit(image);
    return int32_t{allInRange ? kOk : kPointOutside};
  });
}

}  // extern "C"
