// Part coordinates: points of a model's picture placed into the image by a found pose, and back.
#include <cmath>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

extern "C" {

int32_t transformPoints(const double* pose, int32_t modelWidth, int32_t modelHeight,
                        int32_t inverse, int32_t n, double* x, double* y) {
  if (n > 0 && (!pose || !x || !y)) return kNoData;
  if (modelWidth < 1 || modelHeight < 1 || n < 0 || (inverse != 0 && inverse != 1))
    return kBadParameter;
  if (pose) {
    for (int i = 0; i < 4; ++i)
      if (!finiteNumber(pose[i])) return kBadParameter;
    if (!(pose[3] > 0)) return kBadParameter;
  }
  if (n == 0) return kOk;
  for (int32_t i = 0; i < n; ++i)
    if (!finiteNumber(x[i]) || !finiteNumber(y[i])) return kBadParameter;

  // p' = c + s R(a) (p - m), R(a) = [[cos a, sin a], [-sin a, cos a]]: the turn of
  // cv::getRotationMatrix2D, counter-clockwise on the screen.
  const double centreX = (modelWidth - 1) / 2.0, centreY = (modelHeight - 1) / 2.0;
  const double a = pose[2] * CV_PI / 180, c = std::cos(a), s = std::sin(a), scale = pose[3];
  for (int32_t i = 0; i < n; ++i) {
    if (inverse == 0) {
      const double dx = x[i] - centreX, dy = y[i] - centreY;
      x[i] = pose[0] + scale * (c * dx + s * dy);
      y[i] = pose[1] + scale * (-s * dx + c * dy);
    } else {
      const double dx = (x[i] - pose[0]) / scale, dy = (y[i] - pose[1]) / scale;
      x[i] = centreX + c * dx - s * dy;
      y[i] = centreY + s * dx + c * dy;
    }
  }
  return kOk;
}

}  // extern "C"
