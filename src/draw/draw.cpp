// The single drawings: a line, circle, rectangle, polygon or text drawn onto a copy of the image,
// which is written back in its place.
#include <opencv2/imgproc.hpp>
#include <vector>

#include "draw/shapes.h"
#include "frame/frame.h"

using namespace ocuvex;
using namespace ocuvex::draw;

extern "C" {

// Each export runs the same sequence: null pointers give kNoData, then a failed handle check gives
// kBadHandle, and the rest runs inside guarded. There the geometry and stroke are tested into
// valid, but drawOnCopy reports the image's own problems first and only then answers
// kBadParameter. The drawing lambda runs only after both pass and paints a copy, so a refused call
// leaves the host's pixels as they were. Three values are read from colour.
int32_t drawLine(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, double x0,
                 double y0, double x1, double y1, const double* colour, int32_t thickness) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !colour) return kNoData;
  if (!checkReadable("drawLine", image)) return kBadHandle;
  return guarded([&] {
    const bool valid = drawable({x0, y0, x1, y1}) && strokeOk(thickness, false);
    return drawOnCopy(image, valid, [&](cv::Mat& canvas) {
      lineOn(canvas, x0, y0, x1, y1, colourOf(colour), thickness);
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
    // A NaN fails drawable, because its comparison is false. A radius of 0 passes, and cv::FILLED
    // is accepted since a circle has an inside.
    const bool valid =
        drawable({centreX, centreY, radius}) && radius >= 0 && strokeOk(thickness, true);
    return drawOnCopy(image, valid, [&](cv::Mat& canvas) {
      circleOn(canvas, centreX, centreY, radius, colourOf(colour), thickness);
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
      // Position and size are rounded separately: left 2.5 and width 10 give columns 2 to 11,
      // exactly ten.
      rectangleOn(canvas, left, top, rectangleWidth, rectangleHeight, colourOf(colour), thickness);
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
    // Two points are enough, even when filling. Testing n first also keeps a negative count away
    // from the loop and the vector below.
    bool valid = n >= 2 && strokeOk(thickness, true);
    // Stops at the first coordinate out of range, and reads none if the count or stroke already
    // failed.
    for (int32_t i = 0; valid && i < n; ++i) valid = drawable(x[i]) && drawable(y[i]);
    return drawOnCopy(image, valid, [&](cv::Mat& canvas) {
      // Safe to size by n here, as this lambda runs only when valid held, so n is at least 2.
      std::vector<cv::Point> points(n);
      for (int32_t i = 0; i < n; ++i) points[i] = pixel(x[i], y[i]);
      const std::vector<std::vector<cv::Point>> polygons{points};
      // Filling needs its own call because polylines takes no negative thickness; closed has no
      // effect on this branch.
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
    // Text has no inside, so cv::FILLED is refused. The scale must be above 0 and at most 100,
    // which also rejects NaN.
    const bool valid = drawable({x, y}) && scale > 0 && scale <= 100 && strokeOk(thickness, false);
    return drawOnCopy(image, valid, [&](cv::Mat& canvas) {
      textOn(canvas, text, x, y, scale, colourOf(colour), thickness);
    });
  });
}

}  // extern "C"
