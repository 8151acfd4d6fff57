/*
 * Drives one calibration from request to exit status. runCalibration turns the request into a
 * setup, has checkSettings validate it and open the source, prepares the window and then lets Run
 * take one frame per pass. The mode decides what a pass does: points found while Capturing become
 * views, and enough views trigger a calibration whose model goes to the caller's arrays. The mode
 * left at the end decides the status. Exceptions end as one error line and kError, with the window
 * closed if it had been prepared.
 */
#include "run.h"

#include <algorithm>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "computation.h"
#include "frame/frame.h"
#include "frame/platform.h"
#include "settings.h"

namespace ocuvex::calib {

namespace {

constexpr const char* kDefaultParameterFile = "CameraCalibration.xml";
// The request carries no square size, so every run uses this one. It sets the scale of the board's
// coordinates; the focal lengths, in pixels, do not depend on it.
constexpr float kSquareSize = 225.0f;
constexpr int kEsc = 27;
// With a live source every pass waits this long for a key.
constexpr int kLiveKeyWait = 50;

// Colours are in BGR order, as OpenCV draws them.
const cv::Scalar kRed(0, 0, 255);
const cv::Scalar kGreen(0, 255, 0);

// The camera number travels as text because the setup has one input string for cameras, lists and
// videos. Camera 0 becomes "0", which decideSource reads back as a number. The source kind,
// pattern and flags are left for checkSettings to derive.
void fillSetup(const CalibrationRequest& request, CalibrationSetup& setup) {
  setup.input = std::to_string(static_cast<int64_t>(request.camera));
  setup.outputFileName = request.outputFile.empty() ? kDefaultParameterFile : request.outputFile;
  setup.patternName = request.pattern;
  setup.boardWidth = request.boardWidth;
  setup.boardHeight = request.boardHeight;
  setup.squareSize = kSquareSize;
  setup.frameCount = request.frameCount;
  setup.delay = request.delay;
  setup.zeroTangentDist = request.zeroTangentDist;
  setup.fixPrincipalPoint = request.fixPrincipalPoint;
  setup.aspectRatio = static_cast<float>(request.aspectRatio);
  setup.showUndistorted = true;
}

// An empty camera matrix means that no calibration has produced a model yet.
bool finiteModel(const cv::Mat& cameraMatrix, const cv::Mat& distCoeffs) {
  return !cameraMatrix.empty() && cv::checkRange(cameraMatrix) && cv::checkRange(distCoeffs);
}

// A single-channel frame is returned as it is, sharing its pixels, so the result must not be drawn
// on.
cv::Mat grey(const cv::Mat& frame) {
  if (frame.channels() == 1) return frame;
  cv::Mat out;
  cv::cvtColor(frame, out, cv::COLOR_BGR2GRAY);
  return out;
}

class Run {
 public:
  // Needs a setup that checkSettings has already filled, since the source kind picks the first
  // mode. An image list starts Capturing at once, because react starts a capture only for live
  // sources. The arguments are held by reference and must outlive the run.
  Run(const CalibrationRequest& request, CalibrationWindow& window, const CameraModelOutput& output,
      CalibrationSetup& setup)
      : request_(request), window_(window), output_(output), setup_(setup) {
    mode_ = setup.sourceKind == ImageListSource ? Capturing : Detecting;
  }

  CalibrationMode mode() const { return mode_; }

  // Why the loop ended, as the one line a run that ends uncalibrated writes to standard error.
  const std::string& ending() const { return ending_; }

  void loop() {
    while (pass()) {
    }
  }

  // Shows every image of the list undistorted, until a key ends the review. It needs a usable
  // model: without one (no view was ever collected, or the last calibration failed) it is skipped.
  void review() {
    if (!finiteModel(cameraMatrix_, distCoeffs_)) return;
    // Alpha 1 keeps all source pixels in view, at the price of black areas at the edges. The maps
    // are computed once, for the size of the last frame read, and serve the whole list.
    const cv::Mat newCamera =
        cv::getOptimalNewCameraMatrix(cameraMatrix_, distCoeffs_, imageSize_, 1, imageSize_);
    cv::Mat map1, map2;
    cv::initUndistortRectifyMap(cameraMatrix_, distCoeffs_, cv::Mat(), newCamera, imageSize_,
                                CV_16SC2, map1, map2);
    for (const std::string& path : setup_.imageList) {
      const cv::Mat view = cv::imread(path, cv::IMREAD_COLOR);
      if (view.empty()) continue;
      cv::Mat remapped;
      cv::remap(view, remapped, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
      window_.show(remapped);
      const int key = window_.waitKey(0) & 0xff;
      if (key == kEsc || key == 'q' || key == 'Q') break;
    }
  }

 private:
  // A video file counts as live too: it has a capture, so it waits for a start and is sampled by
  // the delay like a camera.
  bool live() const { return setup_.capture != nullptr; }

  // One frame: calibrate when enough views are in, detect, collect, draw, show, react to a key.
  // False ends the loop.
  bool pass() {
    bool blink = false;
    cv::Mat frame = nextFrame(setup_);
    // This comes before the test for an empty frame, so that the last image of a list can still
    // complete the set. With 10 images, all detected, the tenth view is added in pass 10 and pass
    // 11 calibrates, although its frame is empty. imageSize_ still holds the size of an earlier
    // frame here.
    if (mode_ == Capturing && enoughViews()) {
      if (calibrate()) {
        mode_ = Calibrated;
        storeModel();
        if (request_.automaticRun) return false;
      } else {
        // The collected views stay until react starts a new capture and clears them.
        mode_ = Detecting;
      }
    }
    if (frame.empty()) {
      // A source that runs out early still gets a calibration from the views at hand, and review
      // can use that model. Neither the mode nor the caller's arrays change, so a run that was not
      // Calibrated still ends with kError.
      if (!views_.empty()) calibrate();
      logLine(std::to_string(views_.size()));
      ending_ = "Calibration ended uncalibrated: the source ran out after " +
                std::to_string(views_.size()) + " views of " + std::to_string(setup_.frameCount);
      return false;
    }
    imageSize_ = frame.size();
    std::vector<cv::Point2f> points;
    if (detect(frame, points)) {
      // Detection and refinement must come before anything is drawn, or the overlay would disturb
      // the corners.
      if (setup_.pattern == CHESSBOARD) refine(frame, points);
      // From a list every detected image is taken; from a live source only one per delay, so that
      // the board can be moved between samples.
      if (mode_ == Capturing && (!live() || sampleDue())) {
        views_.push_back(points);
        lastSample_ = platform::monotonicMilliseconds();
        blink = live();
      }
      cv::drawChessboardCorners(frame, boardSize(), points, true);
    }
    drawStatus(frame);
    // Inverting the picture for one frame shows the user that a view was taken.
    if (blink) cv::bitwise_not(frame, frame);
    const CalibrationMode shown = mode_;
    if (mode_ == Calibrated && setup_.showUndistorted) undistortPreview(frame);
    window_.show(frame);
    // The mask keeps the low byte, dropping any modifier bits. No key, -1, becomes 255, which
    // matches none of the keys.
    return react(window_.waitKey(keyWait()) & 0xff, shown);
  }

  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned number.
  bool enoughViews() const {
    // An empty image list lowers the frame count to 0: never calibrate without views.
    return !views_.empty() && views_.size() >= static_cast<size_t>(std::max(setup_.frameCount, 0));
  }

  bool calibrate() {
    return calibrateAndStore(setup_, imageSize_, cameraMatrix_, distCoeffs_, views_, perViewErrors_,
                             averageError_);
  }

  // Must follow a successful calibrate. The nine matrix values are copied as one block, row by
  // row, which needs a continuous matrix of doubles.
  void storeModel() {
    std::copy_n(cameraMatrix_.ptr<double>(), 9, output_.cameraMatrix);
    for (int i = 0; i < 5; ++i) output_.distortionCoefficients[i] = distCoeffs_.at<double>(i);
    *output_.averageError = averageError_;
  }

  cv::Size boardSize() const { return cv::Size(setup_.boardWidth, setup_.boardHeight); }

  bool detect(const cv::Mat& frame, std::vector<cv::Point2f>& points) const {
    switch (setup_.pattern) {
      case CHESSBOARD:
        // The fast check gives up quickly on frames without a board, which keeps the live picture
        // fluent.
        return cv::findChessboardCorners(
            frame, boardSize(), points,
            cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE | cv::CALIB_CB_FAST_CHECK);
      case CIRCLES_GRID:
        return cv::findCirclesGrid(frame, boardSize(), points, cv::CALIB_CB_SYMMETRIC_GRID,
                                   cv::SimpleBlobDetector::create());
      case ASYMMETRIC_CIRCLES_GRID:
        return cv::findCirclesGrid(frame, boardSize(), points, cv::CALIB_CB_ASYMMETRIC_GRID,
                                   cv::SimpleBlobDetector::create());
      default: return false;
    }
  }

  static void refine(const cv::Mat& frame, std::vector<cv::Point2f>& points) {
    cv::cornerSubPix(grey(frame), points, cv::Size(11, 11), cv::Size(-1, -1),
                     cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, 0.1));
  }

  // Measured on the monotonic clock: "more than delay milliseconds since the last sample".
  bool sampleDue() const {
    // The comparison is strict: with a delay of 100, a view is refused after 100 ms and taken
    // after 101.
    const int64_t elapsed = platform::monotonicMilliseconds() - lastSample_;
    return static_cast<double>(elapsed) > static_cast<double>(setup_.delay);
  }

  void drawStatus(cv::Mat& frame) const {
    const char* probe = mode_ == Capturing    ? "100/100"
                        : mode_ == Calibrated ? "Calibrated Press 'esc'"
                                              : "Press 'g' to start";
    int baseline = 0;
    const cv::Size text = cv::getTextSize(probe, cv::FONT_HERSHEY_PLAIN, 1, 1, &baseline);
    // The capture counter keeps the place measured on its widest form.
    const cv::Point origin(frame.cols - 2 * text.width - 10, frame.rows - 2 * baseline - 10);
    std::string message = probe;
    if (mode_ == Capturing) {
      message = cv::format(setup_.showUndistorted ? "%d/%d Undist" : "%d/%d",
                           static_cast<int>(views_.size()), setup_.frameCount);
    }
    cv::putText(frame, message, origin, cv::FONT_HERSHEY_PLAIN, 1,
                mode_ == Calibrated ? kGreen : kRed, 1, cv::LINE_8, false);
  }

  void undistortPreview(cv::Mat& frame) const {
    // cv::undistort cannot work in place, so it reads from a copy. The status text is already
    // drawn and is warped along with the picture.
    const cv::Mat source = frame.clone();
    cv::undistort(source, frame, cameraMatrix_, distCoeffs_);
    logLine("cameraMatrix from calibrate: " + matrixText(cameraMatrix_));
    logLine("distCoeffs from calibrate: " + matrixText(distCoeffs_));
  }

  int keyWait() const {
    if (live()) return kLiveKeyWait;
    // A wait of 0 would block on every image of a list, and an automatic run needs no key.
    return request_.automaticRun ? std::max(setup_.delay, 1) : setup_.delay;
  }

  // Escape ends the run in any mode; its ending text is reported only if the run is not
  // Calibrated. An automatic live run starts capturing here after its first frame, without 'g'.
  // Starting again drops the old views.
  bool react(int key, CalibrationMode shown) {
    if (key == kEsc) {
      ending_ = "Calibration ended uncalibrated: Esc was pressed before a calibration succeeded";
      return false;
    }
    if (key == 'u' && shown == Calibrated) {
      setup_.showUndistorted = !setup_.showUndistorted;
      logLine(std::string("mode change to ") + (setup_.showUndistorted ? "1" : "0"));
    }
    if (live() && shown != Capturing && (key == 'g' || request_.automaticRun)) {
      mode_ = Capturing;
      views_.clear();
      logLine("starting capture");
    }
    return true;
  }

  const CalibrationRequest& request_;
  CalibrationWindow& window_;
  const CameraModelOutput& output_;
  CalibrationSetup& setup_;

  CalibrationMode mode_;
  std::vector<View> views_;
  std::vector<float> perViewErrors_;
  double averageError_ = 0;
  cv::Mat cameraMatrix_, distCoeffs_;
  cv::Size imageSize_;
  int64_t lastSample_ = 0;
  std::string ending_ = "Calibration ended uncalibrated";
};

// A message of several lines as one.
std::string oneLine(std::string text) {
  // Line breaks become spaces and trailing spaces go: "bad\nsize\n" becomes "bad size".
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Used inside the catch blocks, where a second exception would otherwise escape runCalibration.
void closeQuietly(CalibrationWindow& window) {
  try {
    window.closeAll();
  } catch (...) {
  }
}

}  // namespace

int runCalibration(const CalibrationRequest& request, CalibrationWindow& window,
                   const CameraModelOutput& output) {
  CalibrationSetup setup;
  bool prepared = false;
  try {
    fillSetup(request, setup);
    // This also opens the source, so a camera that cannot be opened is refused before any window
    // appears.
    checkSettings(setup);
    if (!setup.valid) {
      logLine("Invalid input detected. Application stopping. ");
      return kInvalidSettings;
    }
    if (!window.prepare(request.automaticRun)) return kError;
    prepared = true;
    Run run(request, window, output, setup);
    run.loop();
    // An automatic run promises to end right after its calibration, without any key.
    if (setup.sourceKind == ImageListSource && setup.showUndistorted && !request.automaticRun) {
      run.review();
    }
    window.closeAll();
    // Releases the camera or video before the result is reported.
    setup.capture.reset();
    if (run.mode() == Calibrated) return kOk;
    errorLine(run.ending());
    return kError;
  } catch (const cv::Exception& error) {
    // OpenCV refuses some boards, image lists and calibrations by raising.
    if (prepared) closeQuietly(window);
    errorLine("Calibration ended uncalibrated: OpenCV error: " + oneLine(error.err));
  } catch (const std::exception& error) {
    if (prepared) closeQuietly(window);
    errorLine(std::string("Calibration ended uncalibrated: ") + oneLine(error.what()));
  } catch (...) {
    if (prepared) closeQuietly(window);
    errorLine("Calibration ended uncalibrated: an unknown error");
  }
  return kError;
}

}  // namespace ocuvex::calib
