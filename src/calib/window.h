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
};

}  // namespace ocuvex::calib
