// What the drawing exports share: the ranges of their values, the rounding to pixels, each
// shape drawn as its single export draws it, and the drawing onto one copy that replaces the
// host's image. The overlay draws its items with the same functions, so its pixels are those of
// the single exports applied in turn.
#pragma once

#include <cmath>
#include <initializer_list>
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/results.h"

namespace ocuvex::draw {

// Far beyond any image, and within the integers of OpenCV's fixed-point drawing; a circle's
// outline also costs OpenCV time in proportion to its radius.
constexpr double kFarthest = 1 << 24;

inline bool drawable(double value) { return std::abs(value) <= kFarthest; }

inline bool drawable(std::initializer_list<double> values) {
  for (double value : values)
    if (!drawable(value)) return false;
  return true;
}

inline bool strokeOk(int32_t thickness, bool hasInside) {
  return (thickness >= 1 && thickness <= 255) || (hasInside && thickness == cv::FILLED);
}

inline cv::Point pixel(double x, double y) { return cv::Point(cvRound(x), cvRound(y)); }

inline cv::Scalar colourOf(const double* colour) {
  return cv::Scalar(colour[0], colour[1], colour[2]);
}

// ---- the shapes, each as its single export and the overlay draw it ----------------------------

inline void lineOn(cv::Mat& canvas, double x0, double y0, double x1, double y1,
                   const cv::Scalar& colour, int thickness) {
  cv::line(canvas, pixel(x0, y0), pixel(x1, y1), colour, thickness, cv::LINE_8);
}

inline void circleOn(cv::Mat& canvas, double centreX, double centreY, double radius,
                     const cv::Scalar& colour, int thickness) {
  cv::circle(canvas, pixel(centreX, centreY), cvRound(radius), colour, thickness, cv::LINE_8);
}

// Each of the four values rounded (halves to even, as cvRound does), then that many columns and
// rows from the rounded corner: rounding the far corner instead would let a half-pixel left edge
// widen the rectangle by a column.
inline void rectangleOn(cv::Mat& canvas, double left, double top, double width, double height,
                        const cv::Scalar& colour, int thickness) {
  const cv::Point corner = pixel(left, top);
  const cv::Point extent(cvRound(width) - 1, cvRound(height) - 1);
  cv::rectangle(canvas, corner, corner + extent, colour, thickness, cv::LINE_8);
}

inline void textOn(cv::Mat& canvas, const char* text, double x, double y, double scale,
                   const cv::Scalar& colour, int thickness) {
  cv::putText(canvas, text, pixel(x, y), cv::FONT_HERSHEY_SIMPLEX, scale, colour, thickness,
              cv::LINE_8);
}

// The checks every drawing makes on its image once its pointers and handle passed, then the
// drawing onto a copy that replaces the host's image. valid: the drawing's own parameters.
template <class Draw>
inline int32_t drawOnCopy(const ImageRef& image, bool valid, Draw&& draw) {
  const cv::Mat view = wrapImage(image);
  if (const int32_t status = viewUsable(view, image); status != kOk) return status;
  if (!valid) return kBadParameter;
  // Copied straight into the new buffer and drawn there: the host's image changes only whole.
  return computeResult(image, view.rows, view.cols, view.type(), [&](cv::Mat& canvas) {
    view.copyTo(canvas);
    draw(canvas);
  });
}

}  // namespace ocuvex::draw
