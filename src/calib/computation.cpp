/*
 * Turns the point sets collected from a board into a camera model and writes that model to a
 * storage file. calibrateAndStore() drives the work: calibrateFromViews() builds the board with
 * boardObjectPoints(), lets OpenCV solve for the camera and has viewReprojectionErrors() measure
 * the fit, and saveCameraParams() then runs only for a finite result. No state is kept between
 * calls; results travel through the reference parameters. Image points and board points are paired
 * by index, so both must come in the same order.
 */
#include "computation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <opencv2/calib3d.hpp>

#include "frame/frame.h"
#include "frame/platform.h"

namespace ocuvex::calib {

namespace {

// OpenCV's calibrateCamera flags that keep the fourth and fifth radial coefficients at zero.
constexpr int kFixK4K5 = cv::CALIB_FIX_K4 | cv::CALIB_FIX_K5;

// The quiet argument makes checkRange return false for a NaN or an infinity instead of raising, so
// a failed calibration stays an ordinary false.
bool finite(const cv::Mat& matrix) {
  return cv::checkRange(matrix, true, nullptr, -DBL_MAX, DBL_MAX);
}

std::string localTimeText() {
  const std::tm local = platform::localTime(std::time(nullptr));
  char text[1023];
  const size_t length = std::strftime(text, sizeof text, "%c", &local);
  // strftime returns 0 and leaves the buffer unspecified when the text does not fit; taking the
  // returned length then gives an empty string.
  return std::string(text, length);
}

// Each set bit adds its own name: flags 6 (2 | 4) gives the fix_aspectRatio and
// fix_principal_point names, in that order.
std::string flagsComment(int flags) {
  return cv::format("flags: %s%s%s%s",
                    flags & cv::CALIB_USE_INTRINSIC_GUESS ? " +use_intrinsic_guess" : "",
                    flags & kFixAspectRatio ? " +fix_aspectRatio" : "",
                    flags & kFixPrincipalPoint ? " +fix_principal_point" : "",
                    flags & kZeroTangentDist ? " +zero_tangent_dist" : "");
}

cv::Mat extrinsicRows(const std::vector<cv::Mat>& rvecs, const std::vector<cv::Mat>& tvecs) {
  CV_Assert(rvecs[0].type() == tvecs[0].type());
  cv::Mat rows(static_cast<int>(rvecs.size()), 6, rvecs[0].type());
  for (int i = 0; i < rows.rows; ++i) {
    CV_Assert(rvecs[i].rows == 3 && rvecs[i].cols == 1);
    CV_Assert(tvecs[i].rows == 3 && tvecs[i].cols == 1);
    // This writes into rows only because size and type already match. With another type OpenCV
    // would give the temporary header a new buffer and rows would stay unfilled, which is why the
    // types and shapes are asserted first.
    rows(cv::Range(i, i + 1), cv::Range(0, 3)) = rvecs[i].t();
    rows(cv::Range(i, i + 1), cv::Range(3, 6)) = tvecs[i].t();
  }
  return rows;
}

// The width comes from the first view, so all views must hold the same number of points.
cv::Mat imagePointRows(const std::vector<View>& views) {
  cv::Mat rows(static_cast<int>(views.size()), static_cast<int>(views[0].size()), CV_32FC2);
  for (int i = 0; i < rows.rows; ++i) {
    // The vector appears as an N x 1 matrix; reshape makes it 1 x N without copying, so copyTo
    // finds a destination of the right size and fills the row in place.
    cv::Mat(views[i]).reshape(2, 1).copyTo(rows.row(i));
  }
  return rows;
}

}  // namespace

void boardObjectPoints(int boardWidth, int boardHeight, float squareSize, BoardPattern pattern,
                       std::vector<cv::Point3f>& objectPoints) {
  objectPoints.clear();
  const bool grid = pattern == CHESSBOARD || pattern == CIRCLES_GRID;
  // An unknown pattern leaves the list empty rather than raising.
  if (!grid && pattern != ASYMMETRIC_CIRCLES_GRID) return;
  for (int i = 0; i < boardHeight; ++i) {
    for (int j = 0; j < boardWidth; ++j) {
      // Odd rows of an asymmetric grid are shifted by one spacing.
      const int column = grid ? j : 2 * j + i % 2;
      // With a spacing of 225, the asymmetric point i = 1, j = 2 has column 2 * 2 + 1 = 5 and lies
      // at (1125, 225, 0); on a plain grid it lies at (450, 225, 0).
      objectPoints.emplace_back(static_cast<float>(column) * squareSize,
                                static_cast<float>(i) * squareSize, 0.0f);
    }
  }
}

bool calibrateFromViews(const CalibrationSetup& setup, cv::Size imageSize, cv::Mat& cameraMatrix,
                        cv::Mat& distCoeffs, const std::vector<View>& views,
                        std::vector<float>& perViewErrors, double& averageError,
                        std::vector<cv::Mat>& rvecs, std::vector<cv::Mat>& tvecs) {
  // With a fixed aspect ratio OpenCV keeps the fx/fy of this start matrix, 1.
  cameraMatrix = cv::Mat::eye(3, 3, CV_64F);
  distCoeffs = cv::Mat::zeros(8, 1, CV_64F);
  std::vector<cv::Point3f> board;
  boardObjectPoints(setup.boardWidth, setup.boardHeight, setup.squareSize, setup.pattern, board);
  // The same rigid board is seen in each view, so its model is repeated once per view. Its point
  // count must equal that of the view it is paired with.
  const std::vector<std::vector<cv::Point3f>> objectPoints(views.size(), board);

  // OpenCV replaces both matrices with new ones of its own (the coefficients become a 5x1
  // column), so the results are read from what it hands back.
  const double rms = cv::calibrateCamera(
      objectPoints, views, imageSize, cameraMatrix, distCoeffs, rvecs, tvecs,
      setup.calibrationFlags | kFixK4K5,
      cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, DBL_EPSILON));
  logLine("Re-projection error reported by calibrateCamera: " + numberText(rms));

  // The verdict covers the model alone. The errors below are computed either way, so the caller
  // has a figure to log for a failed calibration too.
  const bool usable = finite(cameraMatrix) && finite(distCoeffs);
  averageError = viewReprojectionErrors(objectPoints, views, rvecs, tvecs, cameraMatrix, distCoeffs,
                                        perViewErrors);
  return usable;
}

// The total is weighted by points, not averaged over views. Two views of 50 points with norms 5
// and 10 get 0.71 and 1.41, while the result is sqrt(125 / 100) = 1.12. At least one point is
// needed, or the last division is 0 / 0.
double viewReprojectionErrors(const std::vector<std::vector<cv::Point3f>>& objectPoints,
                              const std::vector<View>& views, const std::vector<cv::Mat>& rvecs,
                              const std::vector<cv::Mat>& tvecs, const cv::Mat& cameraMatrix,
                              const cv::Mat& distCoeffs, std::vector<float>& perViewErrors) {
  perViewErrors.resize(views.size());
  double total = 0;
  size_t points = 0;
  for (size_t i = 0; i < views.size(); ++i) {
    std::vector<cv::Point2f> projected;
    cv::projectPoints(objectPoints[i], rvecs[i], tvecs[i], cameraMatrix, distCoeffs, projected);
    // The L2 norm is the root of the summed squared x and y differences, so e * e is the view's
    // sum of squared distances.
    const double e = cv::norm(views[i], projected, cv::NORM_L2);
    const size_t n = objectPoints[i].size();
    perViewErrors[i] = static_cast<float>(std::sqrt(e * e / n));
    total += e * e;
    points += n;
  }
  return std::sqrt(total / points);
}

bool calibrateAndStore(const CalibrationSetup& setup, cv::Size imageSize, cv::Mat& cameraMatrix,
                       cv::Mat& distCoeffs, const std::vector<View>& views,
                       std::vector<float>& perViewErrors, double& averageError) {
  std::vector<cv::Mat> rvecs, tvecs;
  const bool usable = calibrateFromViews(setup, imageSize, cameraMatrix, distCoeffs, views,
                                         perViewErrors, averageError, rvecs, tvecs);
  logLine(std::string(usable ? "Calibration succeeded" : "Calibration failed") +
          ". avg re projection error = " + numberText(averageError));
  // A failed write does not change the return value, which speaks of the calibration alone.
  if (usable) {
    saveCameraParams(setup, imageSize, cameraMatrix, distCoeffs, rvecs, tvecs, perViewErrors, views,
                     averageError);
  }
  return usable;
}

void saveCameraParams(const CalibrationSetup& setup, cv::Size imageSize,
                      const cv::Mat& cameraMatrix, const cv::Mat& distCoeffs,
                      const std::vector<cv::Mat>& rvecs, const std::vector<cv::Mat>& tvecs,
                      const std::vector<float>& perViewErrors, const std::vector<View>& views,
                      double averageError) {
  cv::FileStorage fs;
  // A file that cannot be created must not vanish unnoticed; the calibration itself still counts.
  if (!fs.open(setup.outputFileName, cv::FileStorage::WRITE)) {
    errorLine("Could not write the calibration parameter file " + setup.outputFileName);
    return;
  }
  // These are the requested bits; the fixed K4 and K5 flags that calibrateFromViews() adds do not
  // appear in the file.
  const int flags = setup.calibrationFlags;
  fs << "calibration_Time" << localTimeText();
  if (!rvecs.empty() || !perViewErrors.empty()) {
    fs << "nrOfFrames" << static_cast<int>(std::max(rvecs.size(), perViewErrors.size()));
  }
  fs << "image_Width" << imageSize.width;
  fs << "image_Height" << imageSize.height;
  fs << "board_Width" << setup.boardWidth;
  fs << "board_Height" << setup.boardHeight;
  fs << "square_Size" << setup.squareSize;
  if (flags & kFixAspectRatio) fs << "FixAspectRatio" << setup.aspectRatio;
  if (flags != 0) fs.writeComment(flagsComment(flags), false);
  fs << "flagValue" << flags;
  fs << "Camera_Matrix" << cameraMatrix;
  fs << "Distortion_Coefficients" << distCoeffs;
  fs << "Avg_Reprojection_Error" << averageError;
  if (!perViewErrors.empty()) fs << "Per_View_Reprojection_Errors" << cv::Mat(perViewErrors);
  if (!rvecs.empty() && !tvecs.empty()) {
    fs.writeComment("a set of 6-tuples (rotation vector + translation vector) for each view",
                    false);
    fs << "Extrinsic_Parameters" << extrinsicRows(rvecs, tvecs);
  }
  if (!views.empty()) fs << "Image_points" << imagePointRows(views);
}

}  // namespace ocuvex::calib
