// The settings record of one calibration run and its frame source.
#pragma once

#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

namespace ocuvex::calib {

// The numeric values are those the parameter file and the object-point model rely on.
enum BoardPattern : int32_t {
  NoPattern = 0,
  CHESSBOARD = 1,
  CIRCLES_GRID = 2,
  ASYMMETRIC_CIRCLES_GRID = 3,
};

enum FrameSourceKind : int32_t {
  NoSource = 0,
  CameraSource = 1,
  VideoFileSource = 2,
  ImageListSource = 3,
};

// OpenCV's calibration flag bits that the settings can request.
constexpr int32_t kFixAspectRatio = 2;     // CALIB_FIX_ASPECT_RATIO
constexpr int32_t kFixPrincipalPoint = 4;  // CALIB_FIX_PRINCIPAL_POINT
constexpr int32_t kZeroTangentDist = 8;    // CALIB_ZERO_TANGENT_DIST

// Lives for one calibration run; destroying it closes the capture.
struct CalibrationSetup {
  int32_t boardWidth = 0;  // points per board row
  int32_t boardHeight = 0;
  BoardPattern pattern = NoPattern;
  float squareSize = 0;
  int32_t frameCount = 0;  // views to collect; lowered to the length of an image list
  float aspectRatio = 0;
  int32_t delay = 0;  // milliseconds between samples of a live source
  bool zeroTangentDist = false;
  bool fixPrincipalPoint = false;
  std::string outputFileName;
  bool showUndistorted = true;
  std::string input;
  std::string patternName;
  int32_t cameraNumber = 0;
  std::vector<std::string> imageList;
  int32_t nextListIndex = 0;
  std::unique_ptr<cv::VideoCapture> capture;  // null without a live source
  FrameSourceKind sourceKind = NoSource;
  bool valid = false;
  int32_t calibrationFlags = 0;
};

// Checks the values, opens the frame source, derives the flags and decodes the pattern name.
// Every failed check writes its message to standard error and clears `valid`; all checks run.
void checkSettings(CalibrationSetup& setup);

// Fills `list` from an image-list storage file (first top-level node: a sequence of paths).
// False when the file is not such a storage.
bool loadImageList(const std::string& path, std::vector<std::string>& list);

// The next frame of the source, a matrix of its own; empty when the source is exhausted.
cv::Mat nextFrame(CalibrationSetup& setup);

}  // namespace ocuvex::calib
