// The calibration run's window as the export shows it: OpenCV's highgui window "Image View".
#pragma once

#include "run.h"

namespace ocuvex::calib {

class HighguiWindow : public CalibrationWindow {
 public:
  bool prepare(bool automaticRun) override;
  void show(const cv::Mat& frame) override;
  int waitKey(int milliseconds) override;
  void closeAll() override;

 private:
  // False when the run goes on without any window (no desktop to make one on).
  bool windows_ = true;
};

}  // namespace ocuvex::calib
