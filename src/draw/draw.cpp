// Overlays: a line, circle, rectangle, polygon or text drawn onto a copy of the image, which is
// written back in its place.
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"
#include "frame/results.h"

using namespace ocuvex;

namespace {

// Far beyond any image, and within the integers of OpenCV's fixed-point drawing; a circle's
// outline also costs OpenCV time in proportion to its radius.
constexpr double kFarthest = 1 << 24;

// The comparison is false for NaN and for infinities, so this one test refuses them along with
// values beyond the limit; the limit itself passes.
bool drawable(double value) { return std::abs(value) <= kFarthest; }

// One bad value refuses the whole list; an empty list would pass.
bool drawable(std::initializer_list<double> values) {
  for (double value : values)
    if (!drawable(value)) return false;
  return true;
}

// cv::FILLED is -1 and passes only for shapes that enclose an area, so 0, other negative widths
// and anything above 255 are refused for every shape.
bool strokeOk(int32_t thickness, bool hasInside) {
  return (thickness >= 1 && thickness <= 255) || (hasInside && thickness == cv::FILLED);
}

// Converts to int, so coordinates have to pass drawable first: the drawing functions call this
// only inside the lambda that drawOnCopy runs after its check of valid.
cv::Point pixel(double x, double y) { return cv::Point(cvRound(x), cvRound(y)); }

// Reads three doubles whatever the image's channels, so the caller's array must hold three even
// for a grey image, where only the first has an effect.
cv::Scalar colourOf(const double* colour) { return cv::Scalar(colour[0], colour[1], colour[2]); }

// The checks every drawing makes on its image once its pointers and handle passed, then the
// drawing onto a copy that replaces the host's image. valid: the drawing's own parameters.
template <class Draw>
int32_t drawOnCopy(const ImageRef& image, bool valid, Draw&& draw) {
  const cv::Mat view = wrapImage(image);
  // The image's own status comes before the parameters: an unusable image with a bad thickness
  // reports the image.
  if (const int32_t status = viewUsable(view, image); status != kOk) return status;
  if (!valid) return kBadParameter;
  // Copied straight into the new buffer and drawn there: the host's image changes only whole.
  return computeResult(image, view.rows, view.cols, view.type(), [&](cv::Mat& canvas) {
    // The canvas is requested with the view's size and type because copyTo allocates other memory
    // for a matrix that differs, and the drawing would then miss the new buffer.
    view.copyTo(canvas);
    draw(canvas);
  });
}

}  // namespace

extern "C" {

int32_t drawLine(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, double x0,
                 double y0, double x1, double y1, const double* colour, int32_t thickness) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !colour) return kNoData;
  if (!checkReadable("drawLine", image)) return kBadHandle;
  return guarded([&] {
    // A line has no inside, so cv::FILLED is refused here.
    const bool valid = drawable({x0, y0, x1, y1}) && strokeOk(thickness, false);
    return drawOnCopy(image, valid, [&](cv::Mat& canvas) {
      cv::line(canvas, pixel(x0, y0), pixel(x1, y1), colourOf(colour), thickness, cv::LINE_8);
    });
  });
}

int32_t drawCircle(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                   double centreX, double centreY, double radius, const double* colour,
                   int32_t thickness) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !colour) return kNoData;
  if (!checkReadable("drawCircle", image)) return kBadHandle;
  return guarded([&] {
    // drawable looks at the absolute value, so a negative radius passes it and needs the test of
    // its own.
    const bool valid =
        drawable({centreX, centreY, radius}) && radius >= 0 && strokeOk(thickness, true);
    return drawOnCopy(image, valid, [&](cv::Mat& canvas) {
      cv::circle(canvas, pixel(centreX, centreY), cvRound(radius), colourOf(colour), thickness,
                 cv::LINE_8);
    });
  });
}

int32_t drawRectangle(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                      double left, double top, double rectangleWidth, double rectangleHeight,
                      const double* colour, int32_t thickness) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !colour) return kNoData;
  if (!checkReadable("drawRectangle", image)) return kBadHandle;
  return guarded([&] {
    const bool valid =
        drawable({left, top, rectangleWidth, rectangleHeight}) && strokeOk(thickness, true);
    return drawOnCopy(image, valid, [&](cv::Mat& canvas) {
      // cv::rectangle includes both corners, hence the -1: left 10 and width 5 cover columns 10 to
      // 14. Rounding follows the sum, so left 10.4 and width 5.3 end at 14.7, which is column 15.
      cv::rectangle(canvas, pixel(left, top),
                    pixel(left + rectangleWidth - 1, top + rectangleHeight - 1), colourOf(colour),
                    thickness, cv::LINE_8);
    });
  });
}

int32_t drawPolygon(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                    const double* x, const double* y, int32_t n, int32_t closed,
                    const double* colour, int32_t thickness) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !x || !y || !colour) return kNoData;
  if (!checkReadable("drawPolygon", image)) return kBadHandle;
  return guarded([&] {
    bool valid = n >= 2 && strokeOk(thickness, true);
    // With valid in the loop condition, x and y are not read after a bad count or thickness, and
    // reading stops at the first bad coordinate.
    for (int32_t i = 0; valid && i < n; ++i) valid = drawable(x[i]) && drawable(y[i]);
    return drawOnCopy(image, valid, [&](cv::Mat& canvas) {
      // n is at least 2 here, since the lambda runs only for valid parameters; a negative n would
      // become a huge size.
      std::vector<cv::Point> points(n);
      for (int32_t i = 0; i < n; ++i) points[i] = pixel(x[i], y[i]);
      const std::vector<std::vector<cv::Point>> polygons{points};
      // cv::polylines takes no negative thickness, so filling needs its own call. It ignores
      // closed, as a filled area always joins its last point to the first.
      if (thickness == cv::FILLED)
        cv::fillPoly(canvas, polygons, colourOf(colour), cv::LINE_8);
      else
        cv::polylines(canvas, polygons, closed != 0, colourOf(colour), thickness, cv::LINE_8);
    });
  });
}

int32_t drawText(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                 const char* text, double x, double y, double scale, const double* colour,
                 int32_t thickness) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !text || !colour) return kNoData;
  if (!checkReadable("drawText", image)) return kBadHandle;
  return guarded([&] {
    // The scale has its own range instead of drawable's; NaN fails it too. Letters are drawn as
    // strokes, so cv::FILLED is refused.
    const bool valid = drawable({x, y}) && scale > 0 && scale <= 100 && strokeOk(thickness, false);
    return drawOnCopy(image, valid, [&](cv::Mat& canvas) {
      // The point is the left end of the text's baseline, not its top left corner, so y = 0 puts
      // most of the text above the image. Characters the font lacks appear as question marks.
      cv::putText(canvas, text, pixel(x, y), cv::FONT_HERSHEY_SIMPLEX, scale, colourOf(colour),
                  thickness, cv::LINE_8);
    });
  });
}

}  // extern "C"
