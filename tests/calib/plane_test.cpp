// calibratePlane and pixelsToWorld as a host calls them: the plane of each chessboard photograph
// against OpenCV's corners and homography computed directly, with and without the camera model
// that calibrateCamera gives for the same photographs, and conversions against OpenCV's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "calib_support.h"

namespace {

using host::Image;

// Inner corners, where four squares meet: 9 along a row and 6 rows, so 54 points. The order width
// then height must hold in every call that takes the two numbers.
const cv::Size kBoard(9, 6);
// The unit of the square becomes the unit of the plane and of its rms, so bounds below are
// fractions of it: 0.05 * 25 is 1.25 mm.
constexpr double kSquare = 25.0;  // millimetres, say

// Flat row-major arrays, as calibrateCamera fills them and calibratePlane reads them. The two Mat
// functions wrap the arrays without copying, so their result must not outlive the Model; the
// const_cast is there because cv::Mat takes a non-const pointer, and callers may only read through
// it.
struct Model {
  double camera[9];
  double distortion[5];
  cv::Mat cameraMatrix() const { return cv::Mat(3, 3, CV_64F, const_cast<double*>(camera)); }
  cv::Mat coefficients() const { return cv::Mat(5, 1, CV_64F, const_cast<double*>(distortion)); }
};

// The camera model of the thirteen photographs, as calibrateCamera gives it (an automatic run
// over the image list, in a folder of its own, without a display).
const Model& photographsModel() {
  // Calibrating thirteen photographs is slow, so the function-local static runs it once per
  // process, on first use, and later tests share the result.
  static const Model model = [] {
    // These changes to the environment stay in force for the rest of the process, not just for
    // this call.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    calibtest::withoutGphotoCameras();
    // Must exist before the list is written, because "-1" and "params.xml" are relative names. Its
    // destructor returns to the former directory and deletes both.
    calibtest::WorkFolder folder;
    // The list's file name is the number passed as the camera, here -1, written as text.
    calibtest::writeImageList("-1", calibtest::chessboardImages(13));
    Model m{};
    double error = 0;
    host::Capture out;
    host::Capture err(2);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a lambda that returns a value.
    // After a failure the model is still returned, and the failure counts against whichever test
    // asked for it first.
    EXPECT_EQ(calibrateCamera(-1, "params.xml", "CHESSBOARD", 9, 6, m.camera, m.distortion, &error,
                              1, 13, 0, 0, 0, 0),
              0);
    return m;
  }();
  return model;
}

// OpenCV directly: the corners as calibratePlane finds them, optionally undistorted.
std::vector<cv::Point2d> openCvCorners(const cv::Mat& grey, const Model* model) {
  // cornerSubPix works on float points, so the corners are found as Point2f and widened to double
  // afterwards for the undistortion and the homography.
  std::vector<cv::Point2f> corners;
  EXPECT_TRUE(cv::findChessboardCorners(
      grey, kBoard, corners, cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE));
  // The half window of 11 searches 23 x 23 pixels around each corner, (-1, -1) means no excluded
  // centre, and the search ends after 30 steps or a move below 0.1 px. Other values would shift
  // the corners by far more than the 1e-9 to which the results are compared.
  cv::cornerSubPix(grey, corners, cv::Size(11, 11), cv::Size(-1, -1),
                   cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 30, 0.1));
  std::vector<cv::Point2d> pixels(corners.begin(), corners.end());
  // Without the last argument undistortPoints would return normalised coordinates; giving the
  // camera matrix again turns them back into pixels. The input is a copy so that it does not share
  // storage with the output.
  if (model)
    cv::undistortPoints(std::vector<cv::Point2d>(pixels), pixels, model->cameraMatrix(),
                        model->coefficients(), cv::noArray(), model->cameraMatrix());
  return pixels;
}

// Row by row, the order in which findChessboardCorners lists the corners, so index k = 9 * r + c
// pairs both lists. With 25 mm squares, k = 10 is (25, 25) and the last, k = 53, is (200, 125).
std::vector<cv::Point2d> planePoints(double square) {
  std::vector<cv::Point2d> plane;
  for (int r = 0; r < kBoard.height; ++r)
    for (int c = 0; c < kBoard.width; ++c) plane.emplace_back(c * square, r * square);
  return plane;
}

// Pairs points by index, so b needs at least as many as a, and a must not be empty (0 / 0 gives
// NaN). Two distances of 3 and 4 give sqrt(25 / 2), about 3.54.
double rmsDistance(const std::vector<cv::Point2d>& a, const std::vector<cv::Point2d>& b) {
  double squares = 0;
  for (size_t k = 0; k < a.size(); ++k) squares += (a[k] - b[k]).dot(a[k] - b[k]);
  return std::sqrt(squares / a.size());
}

// The rms starts as NaN, which fails every EXPECT_LT and EXPECT_NEAR, so a value that was never
// written cannot pass for a good one.
struct Plane {
  int32_t status;
  double homography[9];
  double rms = NAN;
};

// Without a model both pointers are null together, since one without the other is refused with
// status 2. The status is handed back unchecked: callers assert it before they use the homography.
Plane calibrate(Image& image, const Model* model, double square = kSquare) {
  Plane plane{};
  host::Capture quiet;
  plane.status = calibratePlane(HOST_REF(image), kBoard.width, kBoard.height, square,
                                model ? model->camera : nullptr,
                                model ? model->distortion : nullptr, plane.homography, &plane.rms);
  return plane;
}

// ---- the plane of each photograph --------------------------------------------------------------

class PlanePhotograph : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(PlanePhotograph, IsOpenCvsHomographyOfItsCorners) {
  // The parameter is an index into the list, not the number in the file name: index 9 is left11,
  // as there is no left10.
  const std::string path = calibtest::chessboardImages(13)[std::get<0>(GetParam())];
  const bool withModel = std::get<1>(GetParam());
  const Model* model = withModel ? &photographsModel() : nullptr;
  const cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
  Image image = Image::of(grey);
  const int64_t handle = image.handle;
  const Plane plane = calibrate(image, model);
  ASSERT_EQ(plane.status, 0);
  EXPECT_EQ(image.handle, handle) << "the picture is only read";

  const std::vector<cv::Point2d> corners = openCvCorners(grey, model);
  const std::vector<cv::Point2d> points = planePoints(kSquare);
  // Method 0 is a least-squares fit over all 54 corners with no outlier rejection. The direction
  // is from pixels to plane.
  const cv::Mat expected = cv::findHomography(corners, points, 0);
  const cv::Mat found(3, 3, CV_64F, const_cast<double*>(plane.homography));
  // The largest difference of an entry, relative to the largest entry expected. The matrices are
  // compared as they stand, so their common factor has to agree too.
  EXPECT_LE(cv::norm(found, expected, cv::NORM_INF), 1e-9 * cv::norm(expected, cv::NORM_INF));
  std::vector<cv::Point2d> mapped;
  cv::perspectiveTransform(corners, mapped, expected);
  // Measured on the plane after mapping, hence in millimetres and not in pixels.
  const double rms = rmsDistance(mapped, points);
  EXPECT_NEAR(plane.rms, rms, 1e-9);
  // A board's corners found to a small fraction of a square (left02's worst corner is 4 mm off
  // with the model too: OpenCV's own calibration gives that view 1.2 px, the others 0.2-0.4).
  EXPECT_LT(plane.rms, 0.05 * kSquare);
  std::printf("%s %s: rms %.4f mm (%.4f of a square)\n", path.substr(path.rfind('/') + 1).c_str(),
              withModel ? "with the camera model" : "without camera model", plane.rms,
              plane.rms / kSquare);

  // The same picture in colour gives the same plane.
  cv::Mat colour;
  // All three channels get the grey value, and converting such a picture to grey gives the
  // original pixels back, so the same tight tolerance applies.
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  Image colourImage = Image::of(colour);
  const Plane fromColour = calibrate(colourImage, model);
  ASSERT_EQ(fromColour.status, 0);
  EXPECT_LE(cv::norm(cv::Mat(3, 3, CV_64F, const_cast<double*>(fromColour.homography)), found,
                     cv::NORM_INF),
            1e-9 * cv::norm(expected, cv::NORM_INF));
}

// Thirteen photographs, each without and with the model: 26 tests.
INSTANTIATE_TEST_SUITE_P(ThirteenPhotographs, PlanePhotograph,
                         ::testing::Combine(::testing::Range(0, 13), ::testing::Bool()));

// The lens' distortion bends the board's rows: removing it brings every photograph's corners
// closer to one plane.
TEST(PlanePhotographs, AreFlatterWithTheCameraModel) {
  const Model& model = photographsModel();
  double without = 0, with = 0;
  for (const std::string& path : calibtest::chessboardImages(13)) {
    Image image = Image::of(cv::imread(path, cv::IMREAD_GRAYSCALE));
    // One Image serves both calls, which works because calibratePlane leaves the picture as it
    // was.
    const Plane bent = calibrate(image, nullptr), flat = calibrate(image, &model);
    ASSERT_EQ(bent.status, 0);
    ASSERT_EQ(flat.status, 0);
    without += bent.rms / 13;
    with += flat.rms / 13;
  }
  std::printf("mean rms over 13 photographs: %.4f mm without, %.4f mm with the camera model\n",
              without, with);
  // The bound is on the mean of the thirteen: the model has to take away more than 40 % of the
  // residual, so 1 mm without it must fall below 0.6 mm.
  EXPECT_LT(with, 0.6 * without);
}

// The half turn of the reference moves the origin to the corner OpenCV lists last.
TEST(PlanePhotographs, HalfTurnPutsTheOriginAtTheOtherEnd) {
  const cv::Mat grey = cv::imread(calibtest::chessboardImages(13)[0], cv::IMREAD_GRAYSCALE);
  Image image = Image::of(grey);
  const Plane plane = calibrate(image, nullptr);
  ASSERT_EQ(plane.status, 0);
  // Takes (x, y) to (200 - x, 125 - y), swapping the origin with the last corner. It stands on the
  // left of the product because it acts on plane coordinates, after the homography has mapped the
  // pixel.
  const cv::Matx33d turn(-1, 0, (kBoard.width - 1) * kSquare, 0, -1, (kBoard.height - 1) * kSquare,
                         0, 0, 1);
  const cv::Matx33d turned = turn * cv::Matx33d(plane.homography);
  double x = 0, y = 0;
  // With inverse 1 the plane point (0, 0) goes in and its pixel comes back in the same variables.
  ASSERT_EQ(pixelsToWorld(turned.val, nullptr, nullptr, 1, 1, &x, &y), 0);
  // These hold plane coordinates, (200, 125), until the next call overwrites them with the pixel.
  double lastX = (kBoard.width - 1) * kSquare, lastY = (kBoard.height - 1) * kSquare;
  ASSERT_EQ(pixelsToWorld(plane.homography, nullptr, nullptr, 1, 1, &lastX, &lastY), 0);
  EXPECT_NEAR(x, lastX, 1e-9);
  EXPECT_NEAR(y, lastY, 1e-9);
  const std::vector<cv::Point2d> corners = openCvCorners(grey, nullptr);
  // The homography is a fit over all corners with the lens distortion left in, so it meets a
  // single corner within a few pixels only. The first corner, more than 100 px away, shows that
  // the ends were really swapped.
  EXPECT_LT(cv::norm(cv::Point2d(x, y) - corners.back()), 3);
  EXPECT_GT(cv::norm(cv::Point2d(x, y) - corners.front()), 100);
}

TEST(PlanePhotographs, SquareSizeScalesThePlane) {
  Image image = Image::of(cv::imread(calibtest::chessboardImages(13)[3], cv::IMREAD_GRAYSCALE));
  const Plane unit = calibrate(image, nullptr, 1.0), mm = calibrate(image, nullptr, kSquare);
  ASSERT_EQ(unit.status, 0);
  ASSERT_EQ(mm.status, 0);
  // The residual is a length on the plane, so it grows with the square.
  EXPECT_NEAR(mm.rms, kSquare * unit.rms, 1e-9);
  // Homographies are defined up to a factor: compare them normalised.
  const cv::Matx33d a = cv::Matx33d(unit.homography) * (1 / unit.homography[8]);
  // A larger square multiplies the first two rows by 25 and leaves the third alone, so the loop
  // compares entries 0 to 5. The small absolute term covers entries close to zero.
  const cv::Matx33d b = cv::Matx33d(mm.homography) * (1 / mm.homography[8]);
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(b.val[k], kSquare * a.val[k], 1e-7 * std::abs(b.val[k]) + 1e-12);
}

TEST(PlanePhotographs, NoBoardIsStatusOneWithOneLine) {
  Image image = Image::of(calibtest::plainFrame());
  Plane plane{};
  // NaN marks the results as untouched, and the rms starts as NaN by its default; the checks at
  // the end use isnan because NaN never equals itself.
  std::fill(std::begin(plane.homography), std::end(plane.homography), NAN);
  std::string errors;
  {
    host::Capture out;
    host::Capture err(2);
    plane.status = calibratePlane(HOST_REF(image), 9, 6, kSquare, nullptr, nullptr,
                                  plane.homography, &plane.rms);
    // Read while the capture is still alive; the string is declared outside the block to survive
    // it.
    errors = err.text();
  }
  EXPECT_EQ(plane.status, 1);
  EXPECT_EQ(errors, "calibratePlane: no chessboard of 9 x 6 inner corners found\n");
  EXPECT_TRUE(std::isnan(plane.rms));
  for (double v : plane.homography) EXPECT_TRUE(std::isnan(v));
}

// The defaults describe a call that passes every parameter check, so a case changes just what it
// tests. With nothing changed, the call gets as far as the search and ends with status 1.
struct PlaneRefusal {
  const char* what;
  int32_t status;
  int boardWidth = 9, boardHeight = 6;
  double square = kSquare;
  bool nullCamera = false, nullDistortion = false, nullResult = false;
  int type = CV_8UC1;
  double cameraEntry = 500;  // the focal lengths
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of PlaneRefusal.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const PlaneRefusal& c, std::ostream* os) { *os << c.what; }

class PlaneRefusals : public ::testing::TestWithParam<PlaneRefusal> {};

TEST_P(PlaneRefusals, ChangeNothing) {
  const PlaneRefusal& c = GetParam();
  // A uniform 8 x 8 picture holds no board, so even the case without a faulty parameter is
  // refused.
  Image image = Image::of(cv::Mat(8, 8, c.type, cv::Scalar::all(1)));
  // Both focal lengths come from the case: NaN makes the matrix not finite, 0 makes it singular.
  // The centre (4, 4) is the middle of the picture.
  double camera[9] = {c.cameraEntry, 0, 4, 0, c.cameraEntry, 4, 0, 0, 1};
  double distortion[5] = {0.1, 0, 0, 0, 0};
  // The results are filled with -7 so that a write before or during a refusal shows up below.
  double homography[9], rms = -7;
  std::fill(std::begin(homography), std::end(homography), -7);
  const int64_t handle = image.handle;
  {
    host::Capture quiet;
    EXPECT_EQ(
        calibratePlane(HOST_REF(image), c.boardWidth, c.boardHeight, c.square,
                       c.nullCamera ? nullptr : camera, c.nullDistortion ? nullptr : distortion,
                       c.nullResult ? nullptr : homography, &rms),
        c.status)
        << c.what;
  }
  EXPECT_EQ(image.handle, handle);
  EXPECT_EQ(rms, -7);
  for (double v : homography) EXPECT_EQ(v, -7);
}

PlaneRefusal refusal(const char* what, int32_t status) { return PlaneRefusal{what, status}; }

// Applies the change to a case that already has its defaults, so each entry of the list names just
// the fields that differ.
template <class Change>
PlaneRefusal refusal(const char* what, int32_t status, Change change) {
  PlaneRefusal c{what, status};
  change(c);
  return c;
}

// Missing pointers give 2, the pixel type 22, values out of range 21, and the search itself 1.
INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, PlaneRefusals,
    ::testing::Values(
        refusal("no homography", 2, [](PlaneRefusal& c) { c.nullResult = true; }),
        refusal("camera matrix without distortion", 2,
                [](PlaneRefusal& c) { c.nullDistortion = true; }),
        refusal("distortion without camera matrix", 2,
                [](PlaneRefusal& c) { c.nullCamera = true; }),
        refusal("16-bit picture", 22, [](PlaneRefusal& c) { c.type = CV_16UC1; }),
        refusal("float picture before the board", 22,
                [](PlaneRefusal& c) {
                  // Two faults at once: status 22 and not 21 shows that the pixel type is checked
                  // before the board's size.
                  c.type = CV_32FC1;
                  c.boardWidth = 1;
                }),
        refusal("board 1 wide", 21, [](PlaneRefusal& c) { c.boardWidth = 1; }),
        refusal("board 65 high", 21, [](PlaneRefusal& c) { c.boardHeight = 65; }),
        refusal("square 0", 21, [](PlaneRefusal& c) { c.square = 0; }),
        refusal("square not a number", 21, [](PlaneRefusal& c) { c.square = NAN; }),
        refusal("square infinite", 21, [](PlaneRefusal& c) { c.square = INFINITY; }),
        refusal("camera matrix not finite", 21, [](PlaneRefusal& c) { c.cameraEntry = NAN; }),
        refusal("singular camera matrix", 21, [](PlaneRefusal& c) { c.cameraEntry = 0; }),
        refusal("no board in the picture", 1)));

TEST(PlaneRefusals, ImageWithoutBufferAfterTheParameters) {
  Image none(640, 480, 0);
  double homography[9], rms;
  // A board 1 high and a picture without buffer are both wrong here, and 21 shows that the
  // parameters are checked first. With a valid board the missing buffer gives 2 in the next call.
  EXPECT_EQ(calibratePlane(HOST_REF(none), 9, 1, kSquare, nullptr, nullptr, homography, &rms), 21);
  EXPECT_EQ(calibratePlane(HOST_REF(none), 9, 6, kSquare, nullptr, nullptr, homography, &rms), 2);
}

// ---- conversions ------------------------------------------------------------------------------

// A plane of a photograph, with and without the model, and points spread over the picture.
struct Scene {
  // The homographies are not interchangeable: bare expects pixels as photographed and goes with no
  // model, corrected expects undistorted pixels and goes with this one.
  Model model;
  double bare[9], corrected[9];
  std::vector<cv::Point2d> pixels;
};

const Scene& scene() {
  static const Scene s = [] {
    Scene s{photographsModel(), {}, {}, {}};
    Image image = Image::of(cv::imread(calibtest::chessboardImages(13)[2], cv::IMREAD_GRAYSCALE));
    const Plane bare = calibrate(image, nullptr), corrected = calibrate(image, &s.model);
    EXPECT_EQ(bare.status, 0);
    EXPECT_EQ(corrected.status, 0);
    std::copy(std::begin(bare.homography), std::end(bare.homography), s.bare);
    std::copy(std::begin(corrected.homography), std::end(corrected.homography), s.corrected);
    // A grid of 9 x 9 points, 81 in all. The fractions keep them off whole pixels, and the last
    // row and column, at 480.75 and 640.25, lie just outside a 640 x 480 frame.
    for (int r = 0; r <= 480; r += 60)
      for (int c = 0; c <= 640; c += 80) s.pixels.emplace_back(c + 0.25, r + 0.75);
    return s;
  }();
  return s;
}

std::vector<double> xsOf(const std::vector<cv::Point2d>& p) {
  std::vector<double> x;
  for (const cv::Point2d& q : p) x.push_back(q.x);
  return x;
}
std::vector<double> ysOf(const std::vector<cv::Point2d>& p) {
  std::vector<double> y;
  for (const cv::Point2d& q : p) y.push_back(q.y);
  return y;
}

// pixelsToWorld takes x and y as separate arrays and overwrites them, so it works on copies and
// the caller's points survive. Inverse 0 goes from pixels to the plane, 1 from the plane to
// pixels.
std::vector<cv::Point2d> convert(const double* h, const Model* model, int inverse,
                                 const std::vector<cv::Point2d>& points) {
  std::vector<double> x = xsOf(points), y = ysOf(points);
  EXPECT_EQ(pixelsToWorld(h, model ? model->camera : nullptr, model ? model->distortion : nullptr,
                          inverse, static_cast<int32_t>(x.size()), x.data(), y.data()),
            0);
  std::vector<cv::Point2d> out;
  for (size_t i = 0; i < x.size(); ++i) out.emplace_back(x[i], y[i]);
  return out;
}

// Compares by index, so b needs at least as many points as a; the largest distance counts, so one
// bad point cannot hide in an average.
double farthest(const std::vector<cv::Point2d>& a, const std::vector<cv::Point2d>& b) {
  double worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, cv::norm(a[i] - b[i]));
  return worst;
}

TEST(PixelsToWorld, IsOpenCvsHomographyWithoutModel) {
  const Scene& s = scene();
  const cv::Mat h(3, 3, CV_64F, const_cast<double*>(s.bare));
  std::vector<cv::Point2d> world, back;
  cv::perspectiveTransform(s.pixels, world, h);
  EXPECT_LT(farthest(convert(s.bare, nullptr, 0, s.pixels), world), 1e-9);
  // Starts from OpenCV's world points and not from those of pixelsToWorld, so an error in one
  // direction cannot cancel one in the other.
  cv::perspectiveTransform(world, back, h.inv());
  EXPECT_LT(farthest(convert(s.bare, nullptr, 1, world), back), 1e-9);
  EXPECT_LT(farthest(back, s.pixels), 1e-9) << "a round trip in doubles";
}

TEST(PixelsToWorld, UndistortsThenMapsAndBackDistortsAsProjectPoints) {
  const Scene& s = scene();
  const Model& m = s.model;
  const cv::Mat h(3, 3, CV_64F, const_cast<double*>(s.corrected));
  std::vector<cv::Point2d> undistorted, world;
  cv::undistortPoints(s.pixels, undistorted, m.cameraMatrix(), m.coefficients(), cv::noArray(),
                      m.cameraMatrix());
  cv::perspectiveTransform(undistorted, world, h);
  EXPECT_LT(farthest(convert(s.corrected, &m, 0, s.pixels), world), 1e-9);

  // Back: the inverse homography, then OpenCV's projection of the rays through those pixels.
  std::vector<cv::Point2d> ideal;
  // The inverse homography leads to undistorted pixels, so the distortion still has to be put
  // back.
  cv::perspectiveTransform(world, ideal, h.inv());
  std::vector<cv::Point3d> rays;
  // The inverse camera matrix turns a pixel into a direction from the camera; the pixel at the
  // optical centre becomes (0, 0, 1). Dividing by the third component puts the point at depth 1.
  const cv::Matx33d toRay = cv::Matx33d(m.camera).inv();
  for (const cv::Point2d& p : ideal) {
    const cv::Vec3d ray = toRay * cv::Vec3d(p.x, p.y, 1);
    rays.emplace_back(ray[0] / ray[2], ray[1] / ray[2], 1);
  }
  std::vector<cv::Point2d> projected;
  // With zero rotation and translation the points are already in the camera's frame, so
  // projectPoints just distorts them and applies the camera matrix.
  cv::projectPoints(rays, cv::Vec3d(0, 0, 0), cv::Vec3d(0, 0, 0), m.cameraMatrix(),
                    m.coefficients(), projected);
  const std::vector<cv::Point2d> back = convert(s.corrected, &m, 1, world);
  // Distorting is a direct formula, which allows 1e-9 here; undistorting is iterative, hence the
  // wider bound on the round trip below.
  EXPECT_LT(farthest(back, projected), 1e-9);
  // undistortPoints' default five iterations leave the round trip within a small fraction of a
  // pixel over the whole picture (the corners of the frame are bent most).
  const double trip = farthest(back, s.pixels);
  std::printf("pixel -> plane -> pixel with the camera model: %.3g px at worst\n", trip);
  EXPECT_LT(trip, 0.5);
}

TEST(PixelsToWorld, BoardCornersLandOnTheirSquares) {
  // The scene's plane comes from this same photograph, index 2. The corners are left distorted
  // because pixelsToWorld undistorts them itself; openCvCorners with the model would do it twice.
  const Scene& s = scene();
  const cv::Mat grey = cv::imread(calibtest::chessboardImages(13)[2], cv::IMREAD_GRAYSCALE);
  std::vector<cv::Point2f> found;
  ASSERT_TRUE(cv::findChessboardCorners(
      grey, kBoard, found, cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE));
  cv::cornerSubPix(grey, found, cv::Size(11, 11), cv::Size(-1, -1),
                   cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 30, 0.1));
  const std::vector<cv::Point2d> corners(found.begin(), found.end());
  // Every corner must lie within 0.5 mm of its place.
  EXPECT_LT(farthest(convert(s.corrected, &s.model, 0, corners), planePoints(kSquare)),
            0.02 * kSquare);
}

TEST(PixelsToWorld, RefusalsChangeNothing) {
  const Scene& s = scene();
  // Shared by nearly all the cases, so the loop checks them after each call.
  double x[2] = {10, 20}, y[2] = {30, 40};
  const double bad[9] = {1, 0, 0, 0, 1, 0, 0, 0, NAN};
  // The second row is twice the first, so the determinant is 0 and the inverse direction, which
  // the case asks for, does not exist.
  const double flat[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};  // rank 2
  const double* camera = s.model.camera;
  const double* k = s.model.distortion;
  // The bad value comes second: the first point is valid, yet must still be 10 afterwards, so a
  // refused call may not leave part of the points converted.
  double notFinitePoint[2] = {10, INFINITY};
  // The vanishing line of the homography: w = x - 100 = 0 at x = 100.
  const double horizon[9] = {1, 0, 0, 0, 1, 0, 1, 0, -100};
  // Here the first point has w = 100 - 100 = 0 and the second w = 20 - 100 = -80; one impossible
  // point refuses the whole call.
  double onHorizon[2] = {100, 20};
  struct Case {
    const char* what;
    int32_t status;
    std::function<int32_t()> call;
  };
  const Case cases[] = {
      {"no homography", 2, [&] { return pixelsToWorld(nullptr, nullptr, nullptr, 0, 2, x, y); }},
      {"model without distortion", 2,
       [&] { return pixelsToWorld(s.bare, camera, nullptr, 0, 2, x, y); }},
      {"distortion without model", 2,
       [&] { return pixelsToWorld(s.bare, nullptr, k, 0, 2, x, y); }},
      {"no x", 2, [&] { return pixelsToWorld(s.bare, nullptr, nullptr, 0, 2, nullptr, y); }},
      {"no y", 2, [&] { return pixelsToWorld(s.bare, nullptr, nullptr, 0, 2, x, nullptr); }},
      {"inverse 2", 21, [&] { return pixelsToWorld(s.bare, nullptr, nullptr, 2, 2, x, y); }},
      {"inverse -1 before n", 21,
       [&] { return pixelsToWorld(s.bare, nullptr, nullptr, -1, -1, x, y); }},
      {"n negative", 21, [&] { return pixelsToWorld(s.bare, nullptr, nullptr, 0, -1, x, y); }},
      {"homography not finite", 21,
       [&] { return pixelsToWorld(bad, nullptr, nullptr, 0, 2, x, y); }},
      {"point not finite", 21,
       [&] { return pixelsToWorld(s.bare, nullptr, nullptr, 0, 2, notFinitePoint, y); }},
      {"singular homography", 21,
       [&] { return pixelsToWorld(flat, nullptr, nullptr, 1, 2, x, y); }},
      {"point on the vanishing line", 21,
       [&] { return pixelsToWorld(horizon, nullptr, nullptr, 0, 2, onHorizon, y); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.status) << c.what;
    EXPECT_EQ(x[0], 10);
    EXPECT_EQ(x[1], 20);
    EXPECT_EQ(y[0], 30);
    EXPECT_EQ(y[1], 40);
    EXPECT_EQ(notFinitePoint[0], 10);
    EXPECT_EQ(onHorizon[0], 100);
  }
  // With n = 0 null arrays are accepted, while the cases above refuse them with 2 for n = 2.
  EXPECT_EQ(pixelsToWorld(s.bare, nullptr, nullptr, 0, 0, nullptr, nullptr), 0) << "no points";
}

}  // namespace
