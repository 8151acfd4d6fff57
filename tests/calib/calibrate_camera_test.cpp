// calibrateCamera as a host calls it: settings, a real calibration, its parameter file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <sstream>

#include "calib_support.h"

namespace {

// The three caller arrays, filled with NaN so that any write shows.
struct Model {
  // The 3 x 3 camera matrix line by line: the focal lengths at 0 and 4, the principal point at 2
  // and 5, and 1 at 8.
  double camera[9];
  // In OpenCV's order k1, k2, p1, p2, k3, so elements 2 and 3 are the tangential part.
  double distortion[5];
  double error = NAN;
  // The two arrays have no initializer of their own, so they would hold arbitrary values without
  // this fill.
  Model() {
    std::fill(std::begin(camera), std::end(camera), NAN);
    std::fill(std::begin(distortion), std::end(distortion), NAN);
  }
  // True only while all 15 values (9 + 5 + 1) are still NaN. A single written number makes it
  // false, so a false result proves that something was written, not that everything was.
  bool untouched() const {
    return std::all_of(std::begin(camera), std::end(camera),
                       [](double v) { return std::isnan(v); }) &&
           std::all_of(std::begin(distortion), std::end(distortion),
                       [](double v) { return std::isnan(v); }) &&
           std::isnan(error);
  }
  // A matrix built on a pointer only refers to the array, so the clone gives the caller a copy
  // that neither depends on the Model's lifetime nor writes back into it. The const_cast is there
  // because the constructor takes a non-const pointer.
  cv::Mat cameraMatrix() const {
    return cv::Mat(3, 3, CV_64F, const_cast<double*>(camera)).clone();
  }
  // One column of five, the shape the parameter file stores, because cv::norm compares only
  // matrices of equal size and type.
  cv::Mat coefficients() const {
    return cv::Mat(5, 1, CV_64F, const_cast<double*>(distortion)).clone();
  }
};

// The defaults describe an automatic run over three frames with no flags set; a test changes just
// the settings it is about.
struct Options {
  bool automatic = true;
  int frameCount = 3;
  int delay = 0;
  bool zeroTangentDist = false;
  bool fixPrincipalPoint = false;
  // 0 leaves the ratio of the focal lengths free, and the file then has no FixAspectRatio entry.
  int aspectRatio = 0;
};

// Takes the texts as std::string, so a null pointer cannot pass through here; the null test calls
// calibrateCamera directly.
int32_t calibrate(int camera, const std::string& file, const std::string& pattern, int width,
                  int height, Model& model, const Options& o) {
  return calibrateCamera(camera, file.c_str(), pattern.c_str(), width, height, model.camera,
                         model.distortion, &model.error, o.automatic, o.frameCount, o.delay,
                         o.zeroTangentDist, o.fixPrincipalPoint, o.aspectRatio);
}

// A file that cannot be opened gives an empty text, which then fails the searches made in it.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Without a display an automatic run works on Qt's offscreen platform; the tests never depend on
// the display of whoever runs them.
class CalibrateCameraTest : public ::testing::Test {
 protected:
  // Runs after folder_ is constructed, so the working directory is already the fresh folder. The
  // platform variable is removed too, or a value set by whoever runs the tests would decide which
  // Qt platform is used.
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    calibtest::withoutGphotoCameras();
  }
  // Relative names such as "params.xml" or an image list called "-1" land in this folder.
  // GoogleTest builds a new fixture for each test, so no test finds the files of another.
  calibtest::WorkFolder folder_;
};

// ---- settings -----------------------------------------------------------------------------

struct SettingsCase {
  // Becomes the end of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  int camera;
  const char* pattern;
  int width, height, frameCount;
  bool writeList;  // the camera number's text names an image list
  // The exact end of what is expected on the error stream, including whether a line break closes
  // it.
  const char* messages;
};

class CalibrateCameraSettings : public CalibrateCameraTest,
                                public ::testing::WithParamInterface<SettingsCase> {};

// Bad settings give -1 and leave both the model and the disk alone. The messages are compared as
// one text, so their order and spacing count as well.
TEST_P(CalibrateCameraSettings, StopsWithItsMessagesInOrderAndNoWindow) {
  const SettingsCase& c = GetParam();
  if (c.writeList)
    calibtest::writeImageList(std::to_string(c.camera), calibtest::chessboardImages(3));
  Model model;
  Options options;
  options.automatic = false;  // a window would need a display: none is opened
  options.frameCount = c.frameCount;
  host::Capture err(2);
  host::Capture out;
  EXPECT_EQ(calibrate(c.camera, "params.xml", c.pattern, c.width, c.height, model, options), -1);
  EXPECT_EQ(out.text(), "Invalid input detected. Application stopping. \n");
  const std::string errors = err.text();
  // OpenCV may report its own failed attempts to open the input first.
  const std::string expected = c.messages;
  // Has to stop the test: with a shorter text the unsigned subtraction below would wrap and substr
  // would throw.
  ASSERT_GE(errors.size(), expected.size()) << errors;
  EXPECT_EQ(errors.substr(errors.size() - expected.size()), expected) << errors;
  // The run is interactive and has no display, so the absence of this message shows that the
  // settings are rejected before the display is looked for.
  EXPECT_EQ(errors.find("No display"), std::string::npos);
  EXPECT_TRUE(model.untouched());
  EXPECT_FALSE(std::filesystem::exists("params.xml"));
}

// Several faults in one call are all reported: width 0 with 0 frames gives the board line and then
// the frames line. The message about a missing input ends without a line break, so in
// NoInputAndNoPattern the pattern message follows on the same line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalibrateCameraSettings,
    ::testing::Values(
        SettingsCase{"BoardWidthZero", -31, "CHESSBOARD", 0, 6, 3, true,
                     "Invalid Board size: 0 6\n"},
        SettingsCase{"BoardThenFrames", -32, "CHESSBOARD", 0, 6, 0, true,
                     "Invalid Board size: 0 6\nInvalid number of frames 0\n"},
        SettingsCase{"NegativeFrames", -33, "CHESSBOARD", 9, 6, -2, true,
                     "Invalid number of frames -2\n"},
        SettingsCase{"LowerCasePattern", -34, "chessboard", 9, 6, 3, true,
                     " Inexistent camera calibration mode: chessboard\n"},
        SettingsCase{"NoListNoVideo", -35, "CHESSBOARD", 9, 6, 3, false, " Inexistent input: -35"},
        SettingsCase{"NoInputAndNoPattern", -36, "RINGS", 9, 6, 3, false,
                     " Inexistent input: -36 Inexistent camera calibration mode: RINGS\n"},
        SettingsCase{"CameraThatDoesNotOpen", 97, "CHESSBOARD", 9, 6, 3, false,
                     " Inexistent input: 97"}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

// Each call passes null for one of the five pointers and valid addresses for the rest, so the 2
// can be traced to that pointer. No list named "-1" exists here, which alone would give -1; the
// pointers are therefore checked before the input.
TEST_F(CalibrateCameraTest, NullPointerArgumentsReturnTwoAndChangeNothing) {
  Model model;
  double camera[9], distortion[5], error;
  EXPECT_EQ(calibrateCamera(-1, nullptr, "CHESSBOARD", 9, 6, camera, distortion, &error, 1, 3, 0, 0,
                            0, 0),
            2);
  EXPECT_EQ(calibrateCamera(-1, "", nullptr, 9, 6, camera, distortion, &error, 1, 3, 0, 0, 0, 0),
            2);
  EXPECT_EQ(
      calibrateCamera(-1, "", "CHESSBOARD", 9, 6, nullptr, distortion, &error, 1, 3, 0, 0, 0, 0),
      2);
  EXPECT_EQ(calibrateCamera(-1, "", "CHESSBOARD", 9, 6, camera, nullptr, &error, 1, 3, 0, 0, 0, 0),
            2);
  EXPECT_EQ(
      calibrateCamera(-1, "", "CHESSBOARD", 9, 6, camera, distortion, nullptr, 1, 3, 0, 0, 0, 0),
      2);
}

// List, board and frame count are all valid, so the missing display is the one reason left to
// stop. The result is 1, distinct from the -1 of bad settings.
TEST_F(CalibrateCameraTest, WithoutDisplayAnInteractiveRunEndsBeforeAnyWindow) {
  calibtest::writeImageList("-40", calibtest::chessboardImages(3));
  Model model;
  Options options;
  options.automatic = false;
  host::Capture err(2);
  EXPECT_EQ(calibrate(-40, "params.xml", "CHESSBOARD", 9, 6, model, options), 1);
  EXPECT_NE(err.text().find("No display available"), std::string::npos);
  EXPECT_TRUE(model.untouched());
  EXPECT_FALSE(std::filesystem::exists("params.xml"));
}

// ---- a real calibration ---------------------------------------------------------------------

// OpenCV's own calibration of the same photographs, with the board detected as OpenCV's
// calibration sample does.
struct Reference {
  // The refined corners of each photograph, in the order of the list.
  std::vector<std::vector<cv::Point2f>> views;
  cv::Mat camera, distortion;
};

Reference referenceCalibration(const std::vector<std::string>& images) {
  Reference r;
  std::vector<std::vector<cv::Point3f>> board;
  for (const std::string& path : images) {
    const cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
    std::vector<cv::Point2f> corners;
    // EXPECT rather than ASSERT, because GoogleTest's fatal checks return without a value and so
    // cannot stand in a function that returns one.
    EXPECT_TRUE(cv::findChessboardCorners(
        grey, cv::Size(9, 6), corners,
        cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE | cv::CALIB_CB_FAST_CHECK));
    // Searches 11 pixels to each side of a corner with no excluded centre, and stops after 30
    // rounds or once a corner moves by less than 0.1 pixel.
    cv::cornerSubPix(grey, corners, cv::Size(11, 11), cv::Size(-1, -1),
                     cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, 0.1));
    r.views.push_back(corners);
    std::vector<cv::Point3f> points;
    // Board points must come in the order of the detected corners: line by line, nine to a line,
    // 225 units apart, in the plane z = 0. For i = 1 and j = 2 this is point 11 at (450, 225, 0).
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 9; ++j) points.emplace_back(j * 225.f, i * 225.f, 0.f);
    board.push_back(points);
  }
  std::vector<cv::Mat> rvecs, tvecs;
  cv::calibrateCamera(board, r.views, cv::Size(640, 480), r.camera, r.distortion, rvecs, tvecs);
  return r;
}

// Compares the returned model with the reference first, then the file with the returned model, and
// last recomputes the errors from the file's own contents.
TEST_F(CalibrateCameraTest, ThirteenPhotographsGiveOpenCvsModelAndAConsistentParameterFile) {
  const std::vector<std::string> images = calibtest::chessboardImages(13);
  calibtest::writeImageList("-1", images);
  Model model;
  Options options;
  // As many as the list holds, so that the reference, which uses every photograph, works from the
  // same views.
  options.frameCount = 13;
  host::Capture out;
  ASSERT_EQ(calibrate(-1, "params.xml", "CHESSBOARD", 9, 6, model, options), 0);
  const std::string log = out.text();
  const Reference reference = referenceCalibration(images);

  const cv::Mat camera = model.cameraMatrix();
  // Both focal lengths and both principal point coordinates, each within half a percent of the
  // reference value.
  for (int i : {0, 2, 4, 5}) {
    EXPECT_NEAR(camera.at<double>(i), reference.camera.at<double>(i),
                5e-3 * std::abs(reference.camera.at<double>(i)))
        << "camera matrix element " << i;
  }
  EXPECT_EQ(camera.at<double>(8), 1.0);
  EXPECT_NE(log.find("Calibration succeeded. avg re projection error = "), std::string::npos);

  cv::FileStorage file("params.xml", cv::FileStorage::READ);
  ASSERT_TRUE(file.isOpened());
  EXPECT_TRUE(file["calibration_Time"].isString());
  EXPECT_FALSE(file["calibration_Time"].string().empty());
  const std::pair<const char*, int> integers[] = {{"nrOfFrames", 13},    {"image_Width", 640},
                                                  {"image_Height", 480}, {"board_Width", 9},
                                                  {"board_Height", 6},   {"flagValue", 0}};
  for (const auto& [key, value] : integers) {
    EXPECT_TRUE(file[key].isInt()) << key;
    EXPECT_EQ(static_cast<int>(file[key]), value) << key;
  }
  EXPECT_TRUE(file["square_Size"].isReal());
  EXPECT_EQ(static_cast<float>(file["square_Size"]), 225.f);
  // A key that is not in the file reads as an empty node, which is how an unset ratio shows.
  EXPECT_TRUE(file["FixAspectRatio"].empty());
  EXPECT_TRUE(file["Avg_Reprojection_Error"].isReal());
  // Compared exactly: the number must survive being written as text and read back without losing a
  // digit.
  EXPECT_EQ(static_cast<double>(file["Avg_Reprojection_Error"]), model.error);

  cv::Mat fileCamera, fileDistortion, perView, extrinsics, imagePoints;
  file["Camera_Matrix"] >> fileCamera;
  file["Distortion_Coefficients"] >> fileDistortion;
  file["Per_View_Reprojection_Errors"] >> perView;
  file["Extrinsic_Parameters"] >> extrinsics;
  file["Image_points"] >> imagePoints;
  // Fatal, because the norm below throws when the types differ.
  ASSERT_EQ(fileCamera.type(), CV_64F);
  // The largest absolute difference being 0 means that every element is identical.
  EXPECT_EQ(cv::norm(fileCamera, camera, cv::NORM_INF), 0);
  ASSERT_EQ(fileDistortion.size(), cv::Size(1, 5));
  EXPECT_EQ(fileDistortion.type(), CV_64F);
  EXPECT_EQ(cv::norm(fileDistortion, model.coefficients(), cv::NORM_INF), 0);
  ASSERT_EQ(perView.size(), cv::Size(1, 13));
  EXPECT_EQ(perView.type(), CV_32F);
  // cv::Size names columns first: 13 lines, one per view, with six columns each.
  ASSERT_EQ(extrinsics.size(), cv::Size(6, 13));
  EXPECT_EQ(extrinsics.type(), CV_64F);
  // One line per view and one two-channel element for each of the 9 x 6 = 54 corners.
  ASSERT_EQ(imagePoints.size(), cv::Size(54, 13));
  EXPECT_EQ(imagePoints.type(), CV_32FC2);

  // The file is one consistent whole: each view's error is that of its own extrinsics, and the
  // average is the root mean square over all points.
  std::vector<cv::Point3f> board;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 9; ++j) board.emplace_back(j * 225.f, i * 225.f, 0.f);
  double squares = 0;
  for (int v = 0; v < 13; ++v) {
    // Turns the view's line of 54 points into a column of 54, the layout a vector of points has as
    // a matrix, so that the norms can compare them.
    const cv::Mat detected = imagePoints.row(v).reshape(2, 54);
    EXPECT_LT(cv::norm(detected, cv::Mat(reference.views[v]), cv::NORM_INF), 1e-3) << "view " << v;
    std::vector<cv::Point2f> projected;
    // Columns 0 to 2 hold the view's rotation vector and columns 3 to 5 its translation.
    cv::projectPoints(board, extrinsics.row(v).colRange(0, 3), extrinsics.row(v).colRange(3, 6),
                      fileCamera, fileDistortion, projected);
    // The root of the summed squared distances over all 54 corners. If every corner were 0.5 pixel
    // off, e * e would be 54 * 0.25 = 13.5, and the view's error the root of 13.5 / 54, which is
    // 0.5.
    const double e = cv::norm(detected, cv::Mat(projected), cv::NORM_L2);
    EXPECT_NEAR(perView.at<float>(v), std::sqrt(e * e / 54), 1e-4) << "view " << v;
    squares += perView.at<float>(v) * perView.at<float>(v);
  }
  // Each view has the same number of corners, so the mean of the 13 squared view errors equals the
  // mean over all points. The small tolerance covers the view errors being stored as 32-bit
  // floats.
  EXPECT_NEAR(model.error, std::sqrt(squares / 13), 1e-6);
}

struct FlagsCase {
  const char* name;
  bool zeroTangentDist, fixPrincipalPoint;
  int aspectRatio;
  // The sum of OpenCV's flag bits: 2 for the aspect ratio, 4 for the principal point, 8 for no
  // tangential distortion. All three together give 14.
  int flags;
  const char* comment;  // nullptr: no flags comment
};

class CalibrateCameraFlags : public CalibrateCameraTest,
                             public ::testing::WithParamInterface<FlagsCase> {};

// Checks each flag twice: as recorded in the file, by number and by comment, and by its effect on
// the returned model.
TEST_P(CalibrateCameraFlags, AreAppliedAndRecorded) {
  const FlagsCase& c = GetParam();
  calibtest::writeImageList("-2", calibtest::chessboardImages(4));
  Model model;
  Options options;
  options.frameCount = 4;
  options.zeroTangentDist = c.zeroTangentDist;
  options.fixPrincipalPoint = c.fixPrincipalPoint;
  options.aspectRatio = c.aspectRatio;
  host::Capture out;
  ASSERT_EQ(calibrate(-2, "params.xml", "CHESSBOARD", 9, 6, model, options), 0);
  out.text();

  cv::FileStorage file("params.xml", cv::FileStorage::READ);
  EXPECT_EQ(static_cast<int>(file["flagValue"]), c.flags);
  EXPECT_EQ(file["FixAspectRatio"].empty(), c.aspectRatio == 0);
  if (c.aspectRatio != 0) {
    EXPECT_EQ(static_cast<float>(file["FixAspectRatio"]), c.aspectRatio);
  }
  const std::string text = fileText("params.xml");
  if (c.comment) {
    const size_t comment = text.find(c.comment);
    ASSERT_NE(comment, std::string::npos) << text;
    // The comment has to stand ahead of the value it explains.
    EXPECT_LT(comment, text.find("flagValue"));
  } else {
    // The key flagValue does not contain this text, so only a flags comment could match.
    EXPECT_EQ(text.find("flags:"), std::string::npos);
  }
  if (c.aspectRatio != 0) {
    EXPECT_DOUBLE_EQ(model.camera[0], model.camera[4]);  // fx / fy kept at 1
  }
  if (c.zeroTangentDist) {
    // Exactly 0, not merely small: with this flag OpenCV holds both tangential coefficients at
    // zero instead of estimating them.
    EXPECT_EQ(model.distortion[2], 0);
    EXPECT_EQ(model.distortion[3], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalibrateCameraFlags,
    ::testing::Values(FlagsCase{"None", false, false, 0, 0, nullptr},
                      FlagsCase{"AspectRatio", false, false, 1, 2, "flags:  +fix_aspectRatio"},
                      FlagsCase{"PrincipalPointAndTangent", true, true, 0, 12,
                                "flags:  +fix_principal_point +zero_tangent_dist"},
                      FlagsCase{
                          "All", true, true, 1, 14,
                          "flags:  +fix_aspectRatio +fix_principal_point +zero_tangent_dist"}),
    [](const ::testing::TestParamInfo<FlagsCase>& info) { return info.param.name; });

// Ten frames are asked for but the list names four; the run succeeds with those four and the file
// records 4, not 10.
TEST_F(CalibrateCameraTest, ShortImageListLowersTheFrameCount) {
  calibtest::writeImageList("-3", calibtest::chessboardImages(4));
  Model model;
  Options options;
  options.frameCount = 10;
  host::Capture out;
  EXPECT_EQ(calibrate(-3, "params.xml", "CHESSBOARD", 9, 6, model, options), 0);
  out.text();
  cv::FileStorage file("params.xml", cv::FileStorage::READ);
  EXPECT_EQ(static_cast<int>(file["nrOfFrames"]), 4);
}

TEST_F(CalibrateCameraTest, EmptyFileNameWritesTheDefaultParameterFile) {
  calibtest::writeImageList("-4", calibtest::chessboardImages(3));
  Model model;
  host::Capture out;
  EXPECT_EQ(calibrate(-4, "", "CHESSBOARD", 9, 6, model, Options()), 0);
  out.text();
  EXPECT_TRUE(std::filesystem::exists("CameraCalibration.xml"));
}

// The folder in the path is never created, so opening the file for writing fails. That costs only
// the file: the call still returns 0 with a model, and the error text names the path.
TEST_F(CalibrateCameraTest, ParameterFileThatCannotBeCreatedIsReportedAndTheModelStillReturned) {
  calibtest::writeImageList("-5", calibtest::chessboardImages(3));
  Model model;
  const std::string unwritable = (folder_.path() / "missing-folder" / "params.xml").string();
  host::Capture err(2);
  host::Capture out;
  EXPECT_EQ(calibrate(-5, unwritable, "CHESSBOARD", 9, 6, model, Options()), 0);
  out.text();
  EXPECT_NE(err.text().find(unwritable), std::string::npos);
  EXPECT_FALSE(model.untouched());
  EXPECT_FALSE(std::isnan(model.error));
}

// A 2 x 2 board passes the settings check, or the result would be -1, but OpenCV's board search
// demands more than two corners each way and throws. The exception must come back as 1 with its
// text on the error stream.
TEST_F(CalibrateCameraTest, OpenCvRefusingTheBoardEndsWithOne) {
  calibtest::writeImageList("-6", calibtest::chessboardImages(3));
  Model model;
  host::Capture err(2);
  host::Capture out;
  EXPECT_EQ(calibrate(-6, "params.xml", "CHESSBOARD", 2, 2, model, Options()), 1);
  EXPECT_TRUE(model.untouched());
  const std::string errors = err.text();
  EXPECT_NE(errors.find("Calibration ended uncalibrated: OpenCV error: "), std::string::npos)
      << errors;
}

TEST_F(CalibrateCameraTest, ImagesWithoutABoardEndWithOneAndTheLineSayingWhy) {
  // Three pictures that are no chessboard: the list runs out without a view.
  std::vector<std::string> plain;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "plain" + std::to_string(i) + ".png";
    cv::imwrite(name, calibtest::plainFrame());
    // Listed with its full path, although the picture was written relative to the working
    // directory.
    plain.push_back((folder_.path() / name).string());
  }
  calibtest::writeImageList("-8", plain);
  Model model;
  host::Capture err(2);
  host::Capture out;
  EXPECT_EQ(calibrate(-8, "params.xml", "CHESSBOARD", 9, 6, model, Options()), 1);
  out.text();
  // Qt's offscreen platform may say a word of its own first.
  const std::vector<std::string> errors = err.lines();
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), "Calibration ended uncalibrated: the source ran out after 0 views of 3");
  EXPECT_TRUE(model.untouched());
}

TEST_F(CalibrateCameraTest, CameraNumberMappedToFramesCalibratesAutomatically) {
  std::vector<cv::Mat> frames;
  for (const std::string& path : calibtest::chessboardImages(5)) {
    frames.push_back(calibtest::colourImage(path));
  }
  calibtest::mapCamera(4, frames);
  Model model;
  Options options;
  // Fewer than the five frames the camera delivers, so the run can finish before they are used up.
  options.frameCount = 3;
  host::Capture out;
  EXPECT_EQ(calibrate(4, "params.xml", "CHESSBOARD", 9, 6, model, options), 0);
  EXPECT_NE(out.text().find("starting capture"), std::string::npos);
  EXPECT_FALSE(model.untouched());
}

// The input is opened by the text of its number, here a file called "-7". The video is compressed
// with loss, so the test asks only that a model comes back, not for particular values.
TEST_F(CalibrateCameraTest, NegativeNumberNamingAVideoFileCalibratesFromIt) {
  {
    // Written as .avi first because the extension selects the container. The enclosing block ends
    // the writer's life, which completes the file before it is renamed.
    cv::VideoWriter video("clip.avi", cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                          cv::Size(640, 480));
    ASSERT_TRUE(video.isOpened());
    for (const std::string& path : calibtest::chessboardImages(5)) {
      video << calibtest::colourImage(path);
    }
  }
  std::filesystem::rename("clip.avi", "-7");
  Model model;
  host::Capture out;
  EXPECT_EQ(calibrate(-7, "params.xml", "CHESSBOARD", 9, 6, model, Options()), 0);
  out.text();
  EXPECT_FALSE(model.untouched());
}

}  // namespace
