// The interactive calibration run: modes, keys, status text, sampling and the calibrated preview.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>

namespace ocuvex::calib {

// What the run needs of its window. The export uses OpenCV's highgui window; the run owns the
// modes, keys and timing either way.
class CalibrationWindow {
 public:
  virtual ~CalibrationWindow() = default;
  // Called once after the settings were accepted, before the first frame; false when no window
  // can be shown (the run then ends without one).
  virtual bool prepare(bool automaticRun) = 0;
  // Shows a frame in "Image View".
  virtual void show(const cv::Mat& frame) = 0;
  // Waits for a key as OpenCV's waitKey does (0 or less: no time limit); -1 when none came.
  virtual int waitKey(int milliseconds) = 0;
  // Closes every window.
  virtual void closeAll() = 0;
};

enum CalibrationMode { Detecting = 0, Capturing = 1, Calibrated = 2 };

// The arguments of one calibration, as the export receives them.
struct CalibrationRequest {
  int32_t camera = 0;
  std::string outputFile;
  std::string pattern;
  int32_t boardWidth = 0;
  int32_t boardHeight = 0;
  bool automaticRun = false;
  int32_t frameCount = 0;
  int32_t delay = 0;
  bool zeroTangentDist = false;
  bool fixPrincipalPoint = false;
  int32_t aspectRatio = 0;
};

// Where the camera model goes after every successful calibration: 9, 5 and 1 values.
struct CameraModelOutput {
  double* cameraMatrix;
  double* distortionCoefficients;
  double* averageError;
};

// Runs one calibration: 0 ended calibrated, 1 ended otherwise (also after an OpenCV error),
// -1 invalid settings (no window was prepared).
int runCalibration(const CalibrationRequest& request, CalibrationWindow& window,
                   const CameraModelOutput& output);

}  // namespace ocuvex::calib
