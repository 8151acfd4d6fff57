// The overlay: a list of lines, circles, rectangles, turned rectangles, markers, texts and arrows
// drawn in order onto one copy of the image, which is written back once.
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "draw/shapes.h"
#include "frame/frame.h"

using namespace ocuvex;
using namespace ocuvex::draw;

namespace {

// An item's twelve values: kind, six geometry values, blue, green, red, thickness, spare.
struct Item {
  int kind;
  const double* g;
  cv::Scalar colour;
  int thickness;
  const char* text;  // TEXT: its slot of the host's texts
};

// A value that stands for an integer (a kind, a thickness, a marker type): exactly one.
bool integral(double value, double low, double high) {
  return value >= low && value <= high && value == std::floor(value);
}

bool hasText(int32_t n, const double* items) {
  for (int32_t i = 0; i < n; ++i)
    if (items[int64_t{i} * OCUVEX_OVERLAY_ITEM_VALUES] == OCUVEX_OVERLAY_TEXT) return true;
  return false;
}

// The item's own range, as its single export or OpenCV call takes it.
bool shapeOk(const Item& item) {
  const double* g = item.g;
  const int t = item.thickness;
  switch (item.kind) {
    case OCUVEX_OVERLAY_LINE: return drawable({g[0], g[1], g[2], g[3]}) && strokeOk(t, false);
    case OCUVEX_OVERLAY_CIRCLE:
      return drawable({g[0], g[1], g[2]}) && g[2] >= 0 && strokeOk(t, true);
    case OCUVEX_OVERLAY_RECTANGLE:
    case OCUVEX_OVERLAY_ROTATED_RECTANGLE:
      return drawable({g[0], g[1], g[2], g[3]}) &&
             (item.kind == OCUVEX_OVERLAY_RECTANGLE || drawable(g[4])) && strokeOk(t, true);
    case OCUVEX_OVERLAY_MARKER:
      return drawable({g[0], g[1], g[2]}) && g[2] >= 0 &&
             integral(g[3], cv::MARKER_CROSS, cv::MARKER_TRIANGLE_DOWN) && strokeOk(t, false);
    case OCUVEX_OVERLAY_TEXT:
      return drawable({g[0], g[1]}) && g[2] > 0 && g[2] <= 100 &&
             (g[3] == OCUVEX_TEXT_PLAIN || g[3] == OCUVEX_TEXT_BOXED) && strokeOk(t, false);
    case OCUVEX_OVERLAY_ARROW:
      return drawable({g[0], g[1], g[2], g[3]}) && g[4] >= 0 && g[4] <= 1 && strokeOk(t, false);
    default: return false;
  }
}

// The items as drawn, or none when any one is out of range (the whole call is refused).
bool readItems(int32_t n, const double* items, int32_t slotBytes, const char* texts,
               std::vector<Item>& out) {
  if (n < 0) return false;
  if (hasText(n, items) && slotBytes < 1) return false;
  out.reserve(n);
  for (int32_t i = 0; i < n; ++i) {
    const double* v = items + int64_t{i} * OCUVEX_OVERLAY_ITEM_VALUES;
    if (!integral(v[0], OCUVEX_OVERLAY_LINE, OCUVEX_OVERLAY_ARROW) ||
        !integral(v[10], cv::FILLED, 255))
      return false;
    Item item{static_cast<int>(v[0]), v + 1, cv::Scalar(v[7], v[8], v[9]), static_cast<int>(v[10]),
              nullptr};
    if (item.kind == OCUVEX_OVERLAY_TEXT) {
      item.text = texts + int64_t{i} * slotBytes;
      // The text must end inside its slot.
      if (!std::memchr(item.text, 0, static_cast<size_t>(slotBytes))) return false;
    }
    if (!shapeOk(item)) return false;
    out.push_back(item);
  }
  return true;
}

// The colour that stands out against the item's: the type's maximum minus each value.
cv::Scalar inverseColour(const cv::Scalar& colour, int depth) {
  const double maximum = depth == CV_8U ? 255 : depth == CV_16U ? 65535 : 1;
  return cv::Scalar::all(maximum) - colour;
}

void turnedRectangleOn(cv::Mat& canvas, const Item& item) {
  const double* g = item.g;
  cv::Point2f corners[4];
  cv::RotatedRect(cv::Point2f(static_cast<float>(g[0]), static_cast<float>(g[1])),
                  cv::Size2f(static_cast<float>(g[2]), static_cast<float>(g[3])),
                  static_cast<float>(g[4]))
      .points(corners);
  if (item.thickness == cv::FILLED) {
    cv::Point polygon[4];
    for (int k = 0; k < 4; ++k) polygon[k] = pixel(corners[k].x, corners[k].y);
    cv::fillConvexPoly(canvas, polygon, 4, item.colour, cv::LINE_8);
    return;
  }
  for (int k = 0; k < 4; ++k) {
    const cv::Point2f& a = corners[k];
    const cv::Point2f& b = corners[(k + 1) % 4];
    lineOn(canvas, a.x, a.y, b.x, b.y, item.colour, item.thickness);
  }
}

void boxedTextOn(cv::Mat& canvas, const Item& item) {
  const double* g = item.g;
  if (g[3] == OCUVEX_TEXT_BOXED) {
    int baseline = 0;
    const cv::Size size =
        cv::getTextSize(item.text, cv::FONT_HERSHEY_SIMPLEX, g[2], item.thickness, &baseline);
    const cv::Point origin = pixel(g[0], g[1]);
    cv::rectangle(canvas, origin + cv::Point(0, -size.height),
                  origin + cv::Point(size.width, baseline),
                  inverseColour(item.colour, canvas.depth()), cv::FILLED, cv::LINE_8);
  }
  textOn(canvas, item.text, g[0], g[1], g[2], item.colour, item.thickness);
}

void itemOn(cv::Mat& canvas, const Item& item) {
  const double* g = item.g;
  switch (item.kind) {
    case OCUVEX_OVERLAY_LINE:
      return lineOn(canvas, g[0], g[1], g[2], g[3], item.colour, item.thickness);
    case OCUVEX_OVERLAY_CIRCLE:
      return circleOn(canvas, g[0], g[1], g[2], item.colour, item.thickness);
    case OCUVEX_OVERLAY_RECTANGLE:
      return rectangleOn(canvas, g[0], g[1], g[2], g[3], item.colour, item.thickness);
    case OCUVEX_OVERLAY_ROTATED_RECTANGLE: return turnedRectangleOn(canvas, item);
    case OCUVEX_OVERLAY_MARKER:
      return cv::drawMarker(canvas, pixel(g[0], g[1]), item.colour, static_cast<int>(g[3]),
                            cvRound(g[2]), item.thickness, cv::LINE_8);
    case OCUVEX_OVERLAY_TEXT: return boxedTextOn(canvas, item);
    default:
      return cv::arrowedLine(canvas, pixel(g[0], g[1]), pixel(g[2], g[3]), item.colour,
                             item.thickness, cv::LINE_8, 0, g[4]);
  }
}

}  // namespace

extern "C" {

int32_t drawOverlay(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                    int32_t n, const double* items, int32_t slotBytes, const char* texts) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || (n > 0 && !items)) return kNoData;
  if (n > 0 && !texts && hasText(n, items)) return kNoData;
  if (!checkReadable("drawOverlay", image)) return kBadHandle;
  return guarded([&] {
    std::vector<Item> list;
    const bool valid = readItems(n, items, slotBytes, texts, list);
    return drawOnCopy(image, valid, [&](cv::Mat& canvas) {
      for (const Item& item : list) itemOn(canvas, item);
    });
  });
}

}  // extern "C"
