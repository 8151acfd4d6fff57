// The measuring plane: a homography from pixels to a chessboard's plane, from one picture of the
// board lying on it, and the conversion of points between pixels and that plane.
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

namespace {

// The camera model calibrateCamera writes, or none (both pointers null).
struct CameraModel {
  // Both matrices are empty when no model was passed. given() tests only the camera matrix because
  // modelOf fills both or neither.
  cv::Mat camera, distortion;
  bool given() const { return !camera.empty(); }
};

// A cv::Mat built over a pointer does not own the values, so both are cloned: nine matrix values
// row by row and five coefficients. Only cameraMatrix is tested here, so callers must first refuse
// one pointer without the other.
CameraModel modelOf(const double* cameraMatrix, const double* distortion) {
  if (!cameraMatrix) return {};
  return {cv::Mat(3, 3, CV_64F, const_cast<double*>(cameraMatrix)).clone(),
          cv::Mat(5, 1, CV_64F, const_cast<double*>(distortion)).clone()};
}

// OpenCV computes garbage for a model with non-finite values or a camera matrix without inverse.
bool usableModel(const CameraModel& model) {
  // Having no model counts as usable, since undistorted and distorted then leave the points as
  // they are. The finite checks run first, so the determinant is taken of finite values.
  return !model.given() || (cv::checkRange(model.camera) && cv::checkRange(model.distortion) &&
                            cv::determinant(model.camera) != 0);
}

// A homography without inverse: its singular values spread beyond what doubles resolve.
bool singular(const cv::Matx33d& homography) {
  cv::Mat values;
  cv::SVD::compute(cv::Mat(homography), values, cv::SVD::NO_UV);
  // Singular values come in descending order, so this compares the smallest with the largest. The
  // negated test also catches NaN and an all-zero matrix, where 0 > 0 is false.
  return !(values.at<double>(2) > 1e-13 * values.at<double>(0));
}

// p -> H p, in doubles; false for a point sent to infinity.
bool mapped(const cv::Matx33d& h, cv::Point2d& p) {
  // With a bottom row of (0, 0.5, -1), a point at y = 2 gives w = 0; the division then yields
  // infinity or NaN, and p keeps its old value.
  const double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
  const cv::Point2d q((h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2)) / w,
                      (h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2)) / w);
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  p = q;
  return true;
}

// Pixels of the picture -> undistorted pixels of the same camera matrix.
void undistorted(std::vector<cv::Point2d>& points, const CameraModel& model) {
  if (!model.given() || points.empty()) return;
  // The input is a copy because the result goes into the same vector. Passing the camera matrix
  // again as the last argument turns the normalized coordinates back into pixels; without it they
  // would stay in units of focal length.
  cv::undistortPoints(std::vector<cv::Point2d>(points), points, model.camera, model.distortion,
                      cv::noArray(), model.camera);
}

// Undistorted pixels -> pixels of the picture, the lens' distortion applied as cv::projectPoints
// applies it to the rays through them.
void distorted(std::vector<cv::Point2d>& points, const CameraModel& model) {
  if (!model.given() || points.empty()) return;
  // projectPoints starts from 3D points, so each pixel first becomes a ray scaled to z = 1. The
  // zero rotation and translation keep the rays in the camera's own frame, which leaves just the
  // lens and the camera matrix to act on them.
  const cv::Matx33d toRay = cv::Matx33d(model.camera).inv();
  std::vector<cv::Point3d> rays;
  for (const cv::Point2d& p : points) {
    const cv::Vec3d ray = toRay * cv::Vec3d(p.x, p.y, 1);
    rays.emplace_back(ray[0] / ray[2], ray[1] / ray[2], 1);
  }
  cv::projectPoints(rays, cv::Vec3d(0, 0, 0), cv::Vec3d(0, 0, 0), model.camera, model.distortion,
                    points);
}

// With n = 0 this is true and the pointer is not read, so pixelsToWorld may pass null arrays for
// zero points.
bool allFinite(const double* values, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// Sides count inner corners, not squares: a board of 10 by 7 squares has 9 by 6.
bool boardSide(int32_t corners) { return within(corners, 2, 64); }

}  // namespace

extern "C" {

int32_t calibratePlane(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                       int32_t boardWidth, int32_t boardHeight, double squareSize,
                       const double* cameraMatrix, const double* distortion, double* homography,
                       double* rmsError) {
  const ImageRef image{handle, width, height, type};
  // The camera matrix and the distortion come together or not at all; modelOf relies on this.
  if (!image.complete() || !homography || !rmsError || !cameraMatrix != !distortion) return kNoData;
  if (!checkReadable("calibratePlane", image)) return kBadHandle;
  return guarded([&] {
    if (const int32_t status = typeRefusal(*type, {OCUVEX_GREY8, OCUVEX_BGR8}); status != kOk)
      return status;
    if (!boardSide(boardWidth) || !boardSide(boardHeight)) return int32_t{kBadParameter};
    if (!(squareSize > 0) || !std::isfinite(squareSize)) return int32_t{kBadParameter};
    const CameraModel model = modelOf(cameraMatrix, distortion);
    if (!usableModel(model)) return int32_t{kBadParameter};
    if (!hasPixels(image)) return int32_t{kNoData};

    const cv::Mat view = wrapImage(image);
    // A grey picture is used in place, sharing its pixels with view; a colour one is converted,
    // because cornerSubPix takes a single channel.
    cv::Mat grey = view;
    if (view.channels() == 3) cv::cvtColor(view, grey, cv::COLOR_BGR2GRAY);
    const cv::Size board(boardWidth, boardHeight);
    std::vector<cv::Point2f> found;
    if (!cv::findChessboardCorners(grey, board, found,
                                   cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE)) {
      errorLine("calibratePlane: no chessboard of " + std::to_string(boardWidth) + " x " +
                std::to_string(boardHeight) + " inner corners found");
      return int32_t{kError};
    }
    // Refines the corners to fractions of a pixel in a 23 x 23 window (11 to each side), until a
    // step moves less than 0.1 pixel or 30 steps are done.
    cv::cornerSubPix(grey, found, cv::Size(11, 11), cv::Size(-1, -1),
                     cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 30, 0.1));

    std::vector<cv::Point2d> pixels(found.begin(), found.end()), plane;
    // The homography is fitted to undistorted pixels, since a lens bends straight lines and no
    // homography can express that. Whoever uses the result must therefore pass the same model to
    // pixelsToWorld.
    undistorted(pixels, model);
    // Builds the plane points in the detector's order, row by row, so that plane[k] belongs to
    // pixels[k]. With boardWidth 9 and squareSize 25, corner 11 is row 1, column 2, at (50, 25).
    for (int row = 0; row < boardHeight; ++row)
      for (int column = 0; column < boardWidth; ++column)
        plane.emplace_back(column * squareSize, row * squareSize);
    // Method 0 is a least-squares fit over all the corners, with no outlier rejection.
    const cv::Mat fitted = cv::findHomography(pixels, plane, 0);
    if (fitted.empty()) return int32_t{kError};
    const cv::Matx33d h(fitted);

    // Residuals are measured on the plane, so the error is in the unit of squareSize. If 54
    // corners are each 0.5 off, squares is 13.5 and the RMS is 0.5.
    double squares = 0;
    for (size_t k = 0; k < pixels.size(); ++k) {
      cv::Point2d p = pixels[k];
      if (!mapped(h, p)) return int32_t{kError};
      const cv::Point2d d = p - plane[k];
      squares += d.dot(d);
    }
    // The outputs are written only after every corner has mapped, so a failed call leaves the
    // caller's values untouched.
    for (int k = 0; k < 9; ++k) homography[k] = h.val[k];
    *rmsError = std::sqrt(squares / pixels.size());
    return int32_t{kOk};
  });
}

int32_t pixelsToWorld(const double* homography, const double* cameraMatrix,
                      const double* distortion, int32_t inverse, int32_t n, double* x, double* y) {
  // Null coordinate arrays are accepted when there are no points to read.
  if (!homography || !cameraMatrix != !distortion || (n > 0 && (!x || !y))) return kNoData;
  return guarded([&] {
    if (inverse != 0 && inverse != 1) return int32_t{kBadParameter};
    if (n < 0) return int32_t{kBadParameter};
    if (!allFinite(homography, 9) || (cameraMatrix && !allFinite(cameraMatrix, 9)) ||
        (distortion && !allFinite(distortion, 5)) || !allFinite(x, n) || !allFinite(y, n))
      return int32_t{kBadParameter};
    const cv::Matx33d h(homography);
    const CameraModel model = modelOf(cameraMatrix, distortion);
    if (singular(h) || !usableModel(model)) return int32_t{kBadParameter};

    std::vector<cv::Point2d> points(n);
    for (int32_t i = 0; i < n; ++i) points[i] = cv::Point2d(x[i], y[i]);
    // The lens step sits on the picture side of the homography: forward it comes before the
    // mapping, in the inverse direction after it. Swapping the order would apply the lens model to
    // plane coordinates.
    if (inverse == 0) undistorted(points, model);
    const cv::Matx33d toward = inverse == 0 ? h : h.inv();
    for (cv::Point2d& p : points)
      if (!mapped(toward, p)) return int32_t{kBadParameter};
    if (inverse == 1) distorted(points, model);
    for (const cv::Point2d& p : points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return int32_t{kBadParameter};
    // x and y are both input and output. They are overwritten only once all points have proved
    // finite, so one bad point changes none of them.
    for (int32_t i = 0; i < n; ++i) {
      x[i] = points[i].x;
      y[i] = points[i].y;
    }
    return int32_t{kOk};
  });
}

}  // extern "C"
