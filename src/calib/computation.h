// Calibration of collected board views and the calibration parameter file.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "settings.h"

namespace ocuvex::calib {

// The detected points of one board view, in the detector's order.
using View = std::vector<cv::Point2f>;

// The board model for one view (z = 0), in the order the detector returns the points.
void boardObjectPoints(int boardWidth, int boardHeight, float squareSize, BoardPattern pattern,
                       std::vector<cv::Point3f>& objectPoints);

// Calibrates from the views; replaces the camera matrix and the distortion coefficients. True
// when the result holds no NaN or infinity.
bool calibrateFromViews(const CalibrationSetup& setup, cv::Size imageSize, cv::Mat& cameraMatrix,
                        cv::Mat& distCoeffs, const std::vector<View>& views,
                        std::vector<float>& perViewErrors, double& averageError,
                        std::vector<cv::Mat>& rvecs, std::vector<cv::Mat>& tvecs);

// Per-view RMS reprojection errors; gives the RMS over all points of all views.
double viewReprojectionErrors(const std::vector<std::vector<cv::Point3f>>& objectPoints,
                              const std::vector<View>& views, const std::vector<cv::Mat>& rvecs,
                              const std::vector<cv::Mat>& tvecs, const cv::Mat& cameraMatrix,
                              const cv::Mat& distCoeffs, std::vector<float>& perViewErrors);

// Calibrates, reports, and writes the parameter file when the result is usable.
bool calibrateAndStore(const CalibrationSetup& setup, cv::Size imageSize, cv::Mat& cameraMatrix,
                       cv::Mat& distCoeffs, const std::vector<View>& views,
                       std::vector<float>& perViewErrors, double& averageError);

// Writes the calibration parameter file named by the setup.
void saveCameraParams(const CalibrationSetup& setup, cv::Size imageSize,
                      const cv::Mat& cameraMatrix, const cv::Mat& distCoeffs,
                      const std::vector<cv::Mat>& rvecs, const std::vector<cv::Mat>& tvecs,
                      const std::vector<float>& perViewErrors, const std::vector<View>& views,
                      double averageError);

}  // namespace ocuvex::calib
