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

}  // namespace

extern "C" {

int32_t maskFromContour(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                        int32_t* points, int32_t pointCount, double* area, double* length) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !points || !area || !length) return kNoData;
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
    const std::vector<std::vector<cv::Point>> contours{polygon};
    const std::array<int32_t, 4> box = cornerBox(polygon);
    const double enclosed = cv::contourArea(polygon, false);
    const double perimeter = cv::arcLength(polygon, true);

    // Drawn straight into the new buffer, before any output is written, so that a size that
    // cannot be allocated leaves everything of the caller's as it was.
    PendingResult mask;
    const int32_t status = mask.allocate(*height, *width, CV_8UC1);
    if (status != kOk) return status;
    mask.matrix().setTo(0);
    cv::drawContours(mask.matrix(), contours, 0, cv::Scalar(255, 0, 0, 0), cv::FILLED, cv::LINE_8,
                     cv::noArray(), INT_MAX, cv::Point(0, 0));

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
