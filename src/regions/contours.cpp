// Contour extraction: outlines of all foreground regions with their nesting, as a 16-bit table.
#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"

using namespace ocuvex;

namespace {

using Contour = std::vector<cv::Point>;

// Every cell keeps the low 16 bits of its value, so a link of -1 (none) reads 65535.
uint16_t cell(int value) { return static_cast<uint16_t>(value); }

// Contour i fills lines 2i (count, next, first child, x values) and 2i + 1 (0, previous, parent,
// y values); the rest of both lines stays 0.
void fillTable(const std::vector<Contour>& contours, const std::vector<cv::Vec4i>& links,
               cv::Mat& table) {
  table.setTo(0);
  for (size_t i = 0; i < contours.size(); ++i) {
    const Contour& contour = contours[i];
    const cv::Vec4i& link = links[i];  // next, previous, first child, parent
    uint16_t* xs = table.ptr<uint16_t>(2 * static_cast<int>(i));
    uint16_t* ys = table.ptr<uint16_t>(2 * static_cast<int>(i) + 1);
    xs[0] = cell(static_cast<int>(contour.size()));
    xs[1] = cell(link[0]);
    ys[1] = cell(link[1]);
    xs[2] = cell(link[2]);
    ys[2] = cell(link[3]);
    for (size_t k = 0; k < contour.size(); ++k) {
      xs[3 + k] = cell(contour[k].x);
      ys[3 + k] = cell(contour[k].y);
    }
  }
}

}  // namespace

extern "C" {

int32_t calculateContours(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                          ImageHandle* tableHandle, int32_t* tableWidth, int32_t* tableHeight,
                          PixelType* tableType) {
  const ImageRef image{handle, width, height, type};
  const ImageRef table{tableHandle, tableWidth, tableHeight, tableType};
  if (!image.complete() || !table.complete()) return kNoData;
  if (!checkReadable("calculateContours", image) ||
      !checkReplaceable("calculateContours", table.handle))
    return kBadHandle;
  return guarded([&] {
    // The contour search leaves its input alone, so it runs on the view itself.
    const cv::Mat view = wrapImage(image);
    if (view.channels() > 1) return int32_t{kMultiChannel};
    if (view.type() != CV_8UC1) return int32_t{kNotType0};
    if (view.empty()) return int32_t{kNoData};
    std::vector<Contour> contours;
    std::vector<cv::Vec4i> links;
    cv::findContours(view, contours, links, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE,
                     cv::Point(0, 0));
    if (contours.empty()) return int32_t{kNoContour};
    size_t longest = 0;
    for (const Contour& contour : contours) longest = std::max(longest, contour.size());
    // The table is filled straight in the new buffer.
    return computeResult(table, 2 * static_cast<int>(contours.size()),
                         3 + static_cast<int>(longest), CV_16UC1,
                         [&](cv::Mat& cells) { fillTable(contours, links, cells); });
  });
}

}  // extern "C"
