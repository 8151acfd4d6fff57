/*
 * Checks the settings of a calibration, works out what the input string refers to, and delivers
 * frames from it. checkSettings must run first: it opens the capture or loads the image list and
 * resets the list position that nextFrame then advances. It collects every complaint instead of
 * stopping at the first, and leaves its verdict in setup.valid. A null capture in the setup is
 * what marks frames as coming from the list.
 */
#include "settings.h"

#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <sstream>

#include "frame/frame.h"
#include "frame/platform.h"

namespace ocuvex::calib {

namespace {

// The messages go out as one piece, in their order; the " Inexistent input: " message has no
// line end of its own, so the piece may end without one.
void writeSettingsMessages(const std::string& text) {
  if (text.empty()) return;
  // Text without a final line end occurs when the input is missing but the pattern is known; it
  // then goes out raw, so that none is added.
  if (text.back() == '\n') {
    errorLine(std::string_view(text).substr(0, text.size() - 1));
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

FrameSourceKind decideSource(CalibrationSetup& setup) {
  const std::string& input = setup.input;
  if (input.empty()) return NoSource;
  // The first character decides: an input that starts with a digit is taken as a camera number and
  // is never tried as a file.
  if (input[0] >= '0' && input[0] <= '9') {
    std::istringstream(input) >> setup.cameraNumber;
    return CameraSource;
  }
  if (loadImageList(input, setup.imageList)) {
    // A list cannot give more views than it has images: a request for 20 with 12 images becomes
    // 12. This runs after the check of the frame count, so an empty list lowers it to 0 without a
    // message.
    setup.frameCount = std::min<int64_t>(setup.frameCount, setup.imageList.size());
    return ImageListSource;
  }
  return VideoFileSource;
}

void openSource(CalibrationSetup& setup) {
  if (setup.sourceKind == CameraSource) setup.capture = platform::openCamera(setup.cameraNumber);
  if (setup.sourceKind == VideoFileSource) {
    setup.capture = std::make_unique<cv::VideoCapture>();
    if (!platform::openSource(*setup.capture, setup.input)) setup.capture.reset();
  }
  // A source that does not open is dropped and becomes NoSource, which checkSettings reports as a
  // missing input.
  if (setup.capture && !setup.capture->isOpened()) setup.capture.reset();
  if (setup.sourceKind != ImageListSource && !setup.capture) setup.sourceKind = NoSource;
}

// Names must match exactly, including upper case.
BoardPattern decodePattern(const std::string& name) {
  if (name == "CHESSBOARD") return CHESSBOARD;
  if (name == "CIRCLES_GRID") return CIRCLES_GRID;
  if (name == "ASYMMETRIC_CIRCLES_GRID") return ASYMMETRIC_CIRCLES_GRID;
  return NoPattern;
}

}  // namespace

void checkSettings(CalibrationSetup& setup) {
  std::ostringstream messages;
  setup.valid = true;
  if (setup.boardWidth <= 0 || setup.boardHeight <= 0) {
    messages << "Invalid Board size: " << setup.boardWidth << " " << setup.boardHeight << '\n';
    setup.valid = false;
  }
  if (setup.squareSize <= 1e-5f) {
    messages << "Invalid square size " << setup.squareSize << '\n';
    setup.valid = false;
  }
  if (setup.frameCount <= 0) {
    messages << "Invalid number of frames " << setup.frameCount << '\n';
    setup.valid = false;
  }
  setup.sourceKind = decideSource(setup);
  openSource(setup);
  if (setup.sourceKind == NoSource) {
    messages << " Inexistent input: " << setup.input;
    setup.valid = false;
  }
  setup.calibrationFlags = 0;
  if (setup.fixPrincipalPoint) setup.calibrationFlags |= kFixPrincipalPoint;
  if (setup.zeroTangentDist) setup.calibrationFlags |= kZeroTangentDist;
  // A ratio of 0 means that the aspect ratio is left free.
  if (setup.aspectRatio != 0) setup.calibrationFlags |= kFixAspectRatio;
  setup.pattern = decodePattern(setup.patternName);
  if (setup.pattern == NoPattern) {
    messages << " Inexistent camera calibration mode: " << setup.patternName << '\n';
    setup.valid = false;
  }
  setup.nextListIndex = 0;
  writeSettingsMessages(messages.str());
}

// The first top-level node must be a sequence. On failure the list is left empty.
bool loadImageList(const std::string& path, std::vector<std::string>& list) {
  list.clear();
  cv::FileStorage storage;
  // A file that is no storage at all (a video, say) makes OpenCV raise an error; it is simply not
  // an image list, so the input can still be tried as a video file.
  try {
    if (!storage.open(path, cv::FileStorage::READ)) return false;
  } catch (const cv::Exception&) {
    return false;
  }
  const cv::FileNode sequence = storage.getFirstTopLevelNode();
  if (sequence.empty() || !sequence.isSeq()) return false;
  // An entry that is not a string keeps its place as an empty path, so it still counts towards the
  // size of the list.
  for (const cv::FileNode& entry : sequence) list.push_back(entry.isString() ? entry.string() : "");
  return true;
}

cv::Mat nextFrame(CalibrationSetup& setup) {
  if (setup.capture) {
    cv::Mat frame;
    *setup.capture >> frame;
    // The clone gives the caller pixels of its own to draw on, apart from any buffer of the
    // capture.
    return frame.clone();
  }
  if (setup.nextListIndex < static_cast<int64_t>(setup.imageList.size())) {
    // An image that cannot be read comes back empty, just like the end of the list, and Run::pass
    // ends the loop on either.
    return cv::imread(setup.imageList[setup.nextListIndex++], cv::IMREAD_COLOR);
  }
  return cv::Mat();
}

}  // namespace ocuvex::calib
