// The calibration run driven through its window interface with scripted keys.
#include "calib/run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <thread>

#include "calib/computation.h"
#include "calib_support.h"

namespace {

using ocuvex::calib::CalibrationRequest;
using ocuvex::calib::CameraModelOutput;

// Answers each key wait with the next scripted key (then `afterScript`), waiting as long as
// OpenCV's waitKey would when no key comes, and keeps every frame it was shown.
class ScriptedWindow : public ocuvex::calib::CalibrationWindow {
 public:
  // The default of -1 is what OpenCV's waitKey returns when no key came, so an empty script means
  // a user who never presses anything.
  explicit ScriptedWindow(std::deque<int> keys, int afterScript = -1)
      : keys_(std::move(keys)), afterScript_(afterScript) {}

  // Counts the call even when the answer is no, so a test can tell a run that never asked for a
  // window from one that asked and was refused.
  bool prepare(bool) override {
    ++prepared;
    return available;
  }
  // The clone is needed because copying a cv::Mat shares its pixels: a caller that reuses its
  // frame buffer would otherwise change the frames stored here.
  void show(const cv::Mat& frame) override { shown.push_back(frame.clone()); }
  int waitKey(int milliseconds) override {
    waits.push_back(milliseconds);
    // For OpenCV, 0 means to wait until a key comes. Here it returns at once, so the review's zero
    // waits cannot hang a test; the value is still recorded in `waits`.
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    if (keys_.empty()) return afterScript_;
    const int key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void closeAll() override { ++closed; }

  // Set to false before the run to act as a display that cannot be opened.
  bool available = true;
  int prepared = 0;
  int closed = 0;
  std::vector<cv::Mat> shown;
  std::vector<int> waits;

 private:
  std::deque<int> keys_;
  int afterScript_;
};

// The three caller arrays, filled with NaN so that any write shows.
struct Model {
  double camera[9];
  double distortion[5];
  double error = NAN;
  Model() {
    std::fill(std::begin(camera), std::end(camera), NAN);
    std::fill(std::begin(distortion), std::end(distortion), NAN);
  }
  // Hands out pointers into this object, so the Model must outlive the run that writes through
  // them.
  CameraModelOutput output() { return {camera, distortion, &error}; }
  // Looks at the error and the first matrix element only; both start as NaN, so a run that leaves
  // either alone counts as not written.
  bool written() const { return !std::isnan(error) && !std::isnan(camera[0]); }
  cv::Mat cameraMatrix() const {
    // cv::Mat takes a non-const pointer, hence the cast; nothing is written through it. The clone
    // gives the result its own memory, independent of this Model.
    return cv::Mat(3, 3, CV_64F, const_cast<double*>(camera)).clone();
  }
  cv::Mat coefficients() const {
    return cv::Mat(5, 1, CV_64F, const_cast<double*>(distortion)).clone();
  }
};

// Fields not set here keep the defaults of CalibrationRequest; tests that need an automatic run or
// another board size change the returned request.
CalibrationRequest chessboardRequest(int camera, int frameCount, int delay) {
  CalibrationRequest request;
  request.camera = camera;
  request.outputFile = "params.xml";
  request.pattern = "CHESSBOARD";
  request.boardWidth = 9;
  request.boardHeight = 6;
  request.frameCount = frameCount;
  request.delay = delay;
  return request;
}

// Drawing `text` where the status text belongs (origin measured on `measured`) changes nothing
// when the frame already shows exactly that text there in that colour.
bool showsStatus(const cv::Mat& frame, const std::string& measured, const std::string& text,
                 const cv::Scalar& colour) {
  int baseline = 0;
  const cv::Size size = cv::getTextSize(measured, cv::FONT_HERSHEY_PLAIN, 1, 1, &baseline);
  // The origin depends on the measured text, not on the drawn one. A counter such as "1/3 Undist"
  // is therefore looked for where "100/100" would start, and its position stays the same as the
  // digits change.
  const cv::Point origin(frame.cols - 2 * size.width - 10, frame.rows - 2 * baseline - 10);
  cv::Mat redrawn = frame.clone();
  // LINE_8 draws without smoothing, so each touched pixel takes the full colour and drawing the
  // same text twice leaves the same pixels. Blended edges would change with a second drawing.
  cv::putText(redrawn, text, origin, cv::FONT_HERSHEY_PLAIN, 1, colour, 1, cv::LINE_8, false);
  return cv::norm(redrawn, frame, cv::NORM_INF) == 0;
}

const cv::Scalar kRed(0, 0, 255);
const cv::Scalar kGreen(0, 255, 0);

// Share of pixels where two frames agree exactly.
double agreement(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat same;
  cv::compare(a, b, same, cv::CMP_EQ);
  // The comparison gives 255 or 0 per channel. The grey value is a weighted mean of the three, so
  // it reaches 255 only where all channels agree; a pixel that differs in blue alone comes out
  // near 226 and is not counted.
  cv::cvtColor(same, same, cv::COLOR_BGR2GRAY);
  return cv::countNonZero(same == 255) / static_cast<double>(a.total());
}

// A number as a text stream writes it by default.
std::string streamed(double value) {
  // The default is six significant digits, so 0.123456789 gives "0.123457". The expected line must
  // be rounded the same way as the printed one.
  std::ostringstream text;
  text << value;
  return text.str();
}

// Compares whole lines, so a line that merely contains the text does not count.
bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

size_t countLines(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

std::vector<cv::Mat> boardFrames(size_t count) {
  std::vector<cv::Mat> frames;
  for (const std::string& path : calibtest::chessboardImages(count)) {
    frames.push_back(calibtest::colourImage(path));
  }
  return frames;
}

TEST(CalibrationRunBoardModel, ChessboardIsARegularGrid) {
  std::vector<cv::Point3f> points;
  ocuvex::calib::boardObjectPoints(9, 6, 225, ocuvex::calib::CHESSBOARD, points);
  ASSERT_EQ(points.size(), 54u);
  EXPECT_EQ(points[1], cv::Point3f(225, 0, 0));
  EXPECT_EQ(points[9], cv::Point3f(0, 225, 0));
  // Points run along a row first, so the last is column 8 of row 5: 8 * 225 = 1800 and 5 * 225 =
  // 1125.
  EXPECT_EQ(points.back(), cv::Point3f(1800, 1125, 0));
}

TEST(CalibrationRunBoardModel, AsymmetricCircleGridShiftsOddRows) {
  std::vector<cv::Point3f> points;
  ocuvex::calib::boardObjectPoints(4, 11, 225, ocuvex::calib::ASYMMETRIC_CIRCLES_GRID, points);
  ASSERT_EQ(points.size(), 44u);
  const std::vector<cv::Point3f> firstRows(points.begin(), points.begin() + 8);
  EXPECT_EQ(firstRows, (std::vector<cv::Point3f>{{0, 0, 0},
                                                 {450, 0, 0},
                                                 {900, 0, 0},
                                                 {1350, 0, 0},
                                                 {225, 225, 0},
                                                 {675, 225, 0},
                                                 {1125, 225, 0},
                                                 {1575, 225, 0}}));
  // Columns are two squares apart and odd rows shift by one. The last point is column 3 of row 10,
  // an even row: 2 * 3 * 225 = 1350 and 10 * 225 = 2250.
  EXPECT_EQ(points.back(), cv::Point3f(1350, 2250, 0));
}

TEST(CalibrationRunBoardModel, NoPatternHasNoPoints) {
  // Starts with a leftover point, so the test also shows that the call empties the vector instead
  // of leaving it as it was.
  std::vector<cv::Point3f> points{{1, 2, 3}};
  ocuvex::calib::boardObjectPoints(9, 6, 225, ocuvex::calib::NoPattern, points);
  EXPECT_TRUE(points.empty());
}

TEST(CalibrationRunImageList, CountsViewsCalibratesPreviewsAndReviews) {
  calibtest::WorkFolder folder;
  const std::vector<std::string> images = calibtest::chessboardImages(4);
  calibtest::writeImageList("-3", images);
  ScriptedWindow window({});
  Model model;
  host::Capture out;
  const int result =
      ocuvex::calib::runCalibration(chessboardRequest(-3, 3, 1), window, model.output());
  const std::vector<std::string> lines = out.lines();

  EXPECT_EQ(result, 0);
  ASSERT_TRUE(model.written());
  // Three frames collect a view each, the fourth is the calibrated preview, then the review
  // shows the four images again.
  ASSERT_EQ(window.shown.size(), 8u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(showsStatus(window.shown[i], "100/100", cv::format("%d/3 Undist", i + 1), kRed))
        << "frame " << i;
  }
  // Shows that the status check can fail: the first frame must not pass for the second one's
  // counter.
  EXPECT_FALSE(showsStatus(window.shown[0], "100/100", "2/3 Undist", kRed));

  // The preview is the frame undistorted with the model handed to the caller.
  const cv::Mat raw = calibtest::colourImage(images[3]);
  cv::Mat expected;
  cv::undistort(raw, expected, model.cameraMatrix(), model.coefficients());
  // The preview need not match exactly, but it must be at least four times nearer to the
  // undistorted image than to the raw one. An uncorrected frame fails, as its distance to the raw
  // image would be 0.
  EXPECT_LT(cv::norm(window.shown[3], expected, cv::NORM_L1),
            cv::norm(window.shown[3], raw, cv::NORM_L1) / 4);
  EXPECT_TRUE(
      hasLine(lines, "Calibration succeeded. avg re projection error = " + streamed(model.error)));
  EXPECT_TRUE(hasLine(lines, "3"));  // views collected when the list ran out
  // Four waits of 1 ms belong to the three views and the preview; the four zeros are the review,
  // which waits for a key at each image.
  EXPECT_EQ(window.waits, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(window.closed, 1);
}

TEST(CalibrationRunImageList, UTogglesThePreviewAndSkipsTheReview) {
  calibtest::WorkFolder folder;
  calibtest::writeImageList("-4", calibtest::chessboardImages(5));
  // The first three answers pass the collecting frames; 'u' comes at the fourth, the first
  // calibrated one, so the change shows on the fifth.
  ScriptedWindow window({-1, -1, -1, 'u'});
  Model model;
  host::Capture out;
  const int result =
      ocuvex::calib::runCalibration(chessboardRequest(-4, 3, 1), window, model.output());
  const std::vector<std::string> lines = out.lines();

  EXPECT_EQ(result, 0);
  EXPECT_TRUE(hasLine(lines, "mode change to 0"));
  ASSERT_EQ(window.shown.size(), 5u);  // no review with the preview switched off
  EXPECT_TRUE(
      showsStatus(window.shown[4], "Calibrated Press 'esc'", "Calibrated Press 'esc'", kGreen));
}

TEST(CalibrationRunImageList, AutomaticRunEndsAfterTheCalibrationWithoutWaitingForever) {
  calibtest::WorkFolder folder;
  calibtest::writeImageList("-5", calibtest::chessboardImages(5));
  ScriptedWindow window({});
  Model model;
  CalibrationRequest request = chessboardRequest(-5, 3, 0);
  request.automaticRun = true;
  host::Capture out;
  EXPECT_EQ(ocuvex::calib::runCalibration(request, window, model.output()), 0);
  EXPECT_TRUE(model.written());
  // The delay asked for is 0, which would wait for a key without end, yet the waits are 1. There
  // are three because the fourth image brings the calibration and the run ends before showing it.
  EXPECT_EQ(window.waits, (std::vector<int>{1, 1, 1}));
}

TEST(CalibrationRunImageList, EmptyListEndsWithoutCalibration) {
  calibtest::WorkFolder folder;
  calibtest::writeImageList("-6", {});
  ScriptedWindow window({});
  Model model;
  host::Capture err(2);
  host::Capture out;
  EXPECT_EQ(ocuvex::calib::runCalibration(chessboardRequest(-6, 3, 1), window, model.output()), 1);
  const std::string text = out.text();
  EXPECT_EQ(text.find("Calibration"), std::string::npos);
  // The only standard output is the number of views collected; the reason for ending goes to
  // standard error.
  EXPECT_EQ(text, "0\n");
  EXPECT_EQ(err.lines(),
            (std::vector<std::string>{
                "Calibration ended uncalibrated: the source ran out after 0 views of 0"}));
  EXPECT_FALSE(model.written());
}

TEST(CalibrationRunImageList, OpenCvErrorEndsTheRunAndClosesTheWindow) {
  calibtest::WorkFolder folder;
  calibtest::writeImageList("-7", calibtest::chessboardImages(2));
  ScriptedWindow window({});
  Model model;
  CalibrationRequest request = chessboardRequest(-7, 2, 1);
  request.boardWidth = 2;  // smaller than the chessboard detector accepts
  request.boardHeight = 2;
  host::Capture err(2);
  EXPECT_EQ(ocuvex::calib::runCalibration(request, window, model.output()), 1);
  const std::vector<std::string> errors = err.lines();
  ASSERT_EQ(errors.size(), 1u);
  // rfind with position 0 tests for a prefix. The rest of the line is OpenCV's own message, which
  // is not compared.
  EXPECT_EQ(errors[0].rfind("Calibration ended uncalibrated: OpenCV error: ", 0), 0u) << errors[0];
  EXPECT_EQ(window.closed, 1);
  EXPECT_FALSE(model.written());
}

TEST(CalibrationRunSettings, InvalidSettingsPrepareNoWindow) {
  calibtest::withoutGphotoCameras();
  calibtest::WorkFolder folder;
  ScriptedWindow window({});
  Model model;
  host::Capture err(2);
  host::Capture out;
  // A frame count of 0 is refused with -1, distinct from the 1 of a run that started but ended
  // uncalibrated.
  EXPECT_EQ(ocuvex::calib::runCalibration(chessboardRequest(-8, 0, 1), window, model.output()), -1);
  EXPECT_EQ(out.text(), "Invalid input detected. Application stopping. \n");
  EXPECT_EQ(window.prepared, 0);
  EXPECT_TRUE(window.shown.empty());
}

TEST(CalibrationRunSettings, WindowThatCannotBeShownEndsTheRunBeforeAnyFrame) {
  calibtest::WorkFolder folder;
  calibtest::writeImageList("-9", calibtest::chessboardImages(3));
  ScriptedWindow window({});
  window.available = false;
  Model model;
  EXPECT_EQ(ocuvex::calib::runCalibration(chessboardRequest(-9, 3, 1), window, model.output()), 1);
  EXPECT_TRUE(window.shown.empty());
  EXPECT_FALSE(model.written());
}

class CalibrationRunCamera : public ::testing::Test {
 protected:
  // Camera 3 delivers a frame without a board, then the first chessboard photographs.
  void SetUp() override {
    // The boardless frame comes first, so index 0 is the frame on which 'g' is pressed and the
    // boards start at index 1. Without skipped frames, `shown[i]` corresponds to `frames_[i]`.
    std::vector<cv::Mat> frames{calibtest::plainFrame()};
    for (const cv::Mat& frame : boardFrames(6)) frames.push_back(frame);
    frames_ = frames;
    calibtest::mapCamera(3, frames_);
  }

  int run(std::deque<int> keys, bool automatic = false) {
    // The window is a member so that tests can inspect its frames and waits after the run has
    // returned.
    window_ = std::make_unique<ScriptedWindow>(std::move(keys));
    CalibrationRequest request = chessboardRequest(3, 2, 0);
    request.automaticRun = automatic;
    host::Capture err(2);
    host::Capture out;
    const int result = ocuvex::calib::runCalibration(request, *window_, model_.output());
    lines_ = out.lines();
    errors_ = err.lines();
    return result;
  }

  calibtest::WorkFolder folder_;
  std::vector<cv::Mat> frames_;
  std::unique_ptr<ScriptedWindow> window_;
  Model model_;
  std::vector<std::string> lines_;
  std::vector<std::string> errors_;
};

const std::vector<std::string> kEndedByEsc{
    "Calibration ended uncalibrated: Esc was pressed before a calibration succeeded"};

TEST_F(CalibrationRunCamera, EscBeforeCalibrationEndsWithOne) {
  // 27 is the key code of Esc, pressed here on the very first frame.
  EXPECT_EQ(run({27}), 1);
  ASSERT_EQ(window_->shown.size(), 1u);
  EXPECT_TRUE(showsStatus(window_->shown[0], "Press 'g' to start", "Press 'g' to start", kRed));
  EXPECT_FALSE(model_.written());
  EXPECT_FALSE(hasLine(lines_, "starting capture"));
  EXPECT_FALSE(std::filesystem::exists("params.xml"));
  EXPECT_EQ(errors_, kEndedByEsc);
}

TEST_F(CalibrationRunCamera, GCapturesCollectedViewsBlinkAndEscAfterCalibrationEndsWithZero) {
  // 'g' is answered on frame 0, frames 1 and 2 give the two views, and Esc comes on frame 3, which
  // is already calibrated; hence the status 0.
  EXPECT_EQ(run({'g', -1, -1, 27}), 0);
  EXPECT_TRUE(hasLine(lines_, "starting capture"));
  ASSERT_EQ(window_->shown.size(), 4u);
  // Each collected view is shown inverted, with the counter drawn before the inversion.
  for (int i = 1; i <= 2; ++i) {
    cv::Mat restored;
    cv::bitwise_not(window_->shown[i], restored);
    // The threshold leaves room for the status text, which covers a small share of the pixels.
    EXPECT_GT(agreement(restored, frames_[i]), 0.9) << "frame " << i;
    EXPECT_TRUE(showsStatus(restored, "100/100", cv::format("%d/2 Undist", i), kRed));
  }
  EXPECT_GT(agreement(window_->shown[0], frames_[0]), 0.9);  // nothing collected: not inverted
  EXPECT_TRUE(model_.written());
  EXPECT_TRUE(std::filesystem::exists("params.xml"));
  EXPECT_EQ(window_->waits, (std::vector<int>{50, 50, 50, 50}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(CalibrationRunCamera, GAfterCalibrationRestartsCapturingAndEscThenEndsWithOne) {
  // calibrated on frame 3; "u" switches the preview off; "g" on frame 4 restarts capturing.
  EXPECT_EQ(run({'g', -1, -1, 'u', 'g', 27}), 1);
  EXPECT_EQ(countLines(lines_, "starting capture"), 2u);
  EXPECT_TRUE(hasLine(lines_, "mode change to 0"));
  ASSERT_EQ(window_->shown.size(), 6u);
  EXPECT_TRUE(
      showsStatus(window_->shown[4], "Calibrated Press 'esc'", "Calibrated Press 'esc'", kGreen));
  cv::Mat restored;
  cv::bitwise_not(window_->shown[5], restored);
  EXPECT_TRUE(showsStatus(restored, "100/100", "1/2", kRed));
  EXPECT_TRUE(model_.written());  // the earlier calibration stays with the caller
  EXPECT_EQ(errors_, kEndedByEsc);
}

TEST_F(CalibrationRunCamera, AutomaticRunStartsCapturingAndEndsAfterTheCalibration) {
  // No key is scripted, so capturing must start without 'g'. The three frames shown are the
  // boardless one and the two views.
  EXPECT_EQ(run({}, true), 0);
  EXPECT_TRUE(hasLine(lines_, "starting capture"));
  EXPECT_EQ(window_->shown.size(), 3u);  // the frame that brought the calibration is not shown
  EXPECT_TRUE(model_.written());
}

}  // namespace
