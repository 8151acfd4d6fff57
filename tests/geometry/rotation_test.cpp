// Rotation, flips and quarter turns called as a host calls them, against cv::warpAffine with
// cv::getRotationMatrix2D, cv::flip and cv::rotate on the same data.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <tuple>

#include "../pointops/images.h"
#include "replaced.h"

namespace {

// Checks rotateImage and flipImage against OpenCV on random images whose sides differ, so that a
// swapped width and height shows. The last argument of rotateImage picks the contract: with 0 the
// result keeps the source's size and turns about the given centre, with 1 it grows or shrinks to
// hold the whole turned image. The parameterised tests build the wanted image first and let
// replaced::expectResult run the library call, while the size tests call the library directly and
// look at the status and the image's fields. Small hand-written matrices at the end fix the
// directions of the flips.
struct Rotation {
  double angle, centreX, centreY, scale;
  int32_t interpolation;
};

void PrintTo(const Rotation& r, std::ostream* os) {
  *os << r.angle << " deg about (" << r.centreX << ", " << r.centreY << ") x" << r.scale
      << " interpolation " << r.interpolation;
}

class RotateSameSize : public ::testing::TestWithParam<std::tuple<int, Rotation>> {};

TEST_P(RotateSameSize, GivesOpenCVsWarpOfTheSameSize) {
  const auto& [type, r] = GetParam();
  const cv::Mat pixels = images::random(23, 31, type);
  // OpenCV takes the centre as floats. The centres listed below, such as 15.5 and 11.25, are exact
  // in a float, so both sides turn about the same point.
  const cv::Mat turn = cv::getRotationMatrix2D(
      cv::Point2f(static_cast<float>(r.centreX), static_cast<float>(r.centreY)), r.angle, r.scale);
  cv::Mat want;
  cv::warpAffine(pixels, want, turn, pixels.size(), r.interpolation, cv::BORDER_CONSTANT, 0);
  replaced::expectResult(pixels, want, [&, r = r](host::Image& image) {
    return rotateImage(HOST_REF(image), r.angle, r.centreX, r.centreY, r.scale, r.interpolation, 0);
  });
}

// The turn about (40, -3) has its centre outside the 31 x 23 image, and OpenCV's warpAffine treats
// area interpolation as linear.
INSTANTIATE_TEST_SUITE_P(
    TypesAndTurns, RotateSameSize,
    ::testing::Combine(::testing::Values(0, 2, 5, 6, 16),
                       ::testing::Values(Rotation{30, 15, 11, 1, OCUVEX_INTER_LINEAR},
                                         Rotation{-45, 0, 0, 0.5, OCUVEX_INTER_NEAREST},
                                         Rotation{90, 15.5, 11.25, 1.5, OCUVEX_INTER_CUBIC},
                                         Rotation{12.5, 40, -3, 2, OCUVEX_INTER_AREA},
                                         Rotation{200, 7, 7, 1, OCUVEX_INTER_LANCZOS4})));

struct WholeTurn {
  int rows, cols;
  double angle, scale;
  // The sides wanted are written out by hand, not computed: 20 x 10 by 45 degrees at scale 2 is 2
  // * 30 * 0.7071 = 42.43 both ways, so 43, and at scale 1e-6 a side of 9e-6 still rounds up to 1.
  int wantWidth, wantHeight;
};

void PrintTo(const WholeTurn& t, std::ostream* os) {
  *os << t.cols << "x" << t.rows << " by " << t.angle << " x" << t.scale;
}

class RotateWholeImage : public ::testing::TestWithParam<std::tuple<int, WholeTurn>> {};

// The result holds the whole turned image: ceil(w') x ceil(h'), the image's centre on the
// result's centre.
TEST_P(RotateWholeImage, GivesTheWholeTurnedImage) {
  const auto& [type, t] = GetParam();
  const cv::Mat pixels = images::random(t.rows, t.cols, type);
  cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f((t.cols - 1) / 2.0f, (t.rows - 1) / 2.0f),
                                         t.angle, t.scale);
  // Moves the turned centre onto the result's centre. For 20 x 10 by 30 degrees into 23 x 19 this
  // adds 11 - 9.5 = 1.5 to x, and the next line adds 9 - 4.5 = 4.5 to y.
  turn.at<double>(0, 2) += (t.wantWidth - 1) / 2.0 - (t.cols - 1) / 2.0;
  turn.at<double>(1, 2) += (t.wantHeight - 1) / 2.0 - (t.rows - 1) / 2.0;
  cv::Mat want;
  cv::warpAffine(pixels, want, turn, cv::Size(t.wantWidth, t.wantHeight), cv::INTER_LINEAR,
                 cv::BORDER_CONSTANT, 0);
  replaced::expectResult(pixels, want, [&, t = t](host::Image& image) {
    // The centre given is not used.
    return rotateImage(HOST_REF(image), t.angle, 1e9, -1e9, t.scale, OCUVEX_INTER_LINEAR, 1);
  });
}

// 20 x 10 by 30 degrees: w' = 20 cos 30 + 10 sin 30 = 22.32, h' = 20 sin 30 + 10 cos 30 = 18.66.
INSTANTIATE_TEST_SUITE_P(TypesAndTurns, RotateWholeImage,
                         ::testing::Combine(::testing::Values(0, 2, 5, 6, 16),
                                            ::testing::Values(WholeTurn{10, 20, 30, 1, 23, 19},
                                                              WholeTurn{10, 20, 90, 1, 10, 20},
                                                              WholeTurn{10, 20, -90, 1, 10, 20},
                                                              WholeTurn{10, 20, 180, 1, 20, 10},
                                                              WholeTurn{10, 20, 0, 0.5, 10, 5},
                                                              WholeTurn{10, 20, 45, 2, 43, 43},
                                                              WholeTurn{7, 9, 0, 1e-6, 1, 1})));

// In doubles the cosine of 90 degrees is about 6e-17, not 0, so rounding up the raw width
// 480.00000000000006 would give 481. The test wants exactly 480.
TEST(RotateWholeImageSize, AQuarterTurnOfAPhotographSizeSwapsItsSides) {
  host::Image image = host::Image::of(images::random(480, 640, CV_8UC1));
  int32_t quarter, back;
  int32_t turnedWidth, turnedHeight;
  {
    host::Capture quiet;
    quarter = rotateImage(HOST_REF(image), 90, 0, 0, 1, OCUVEX_INTER_NEAREST, 1);
    // Kept now because the turn back overwrites the image's fields.
    turnedWidth = image.width, turnedHeight = image.height;
    back = rotateImage(HOST_REF(image), 270, 0, 0, 1, OCUVEX_INTER_NEAREST, 1);
  }
  EXPECT_EQ(quarter, 0);
  EXPECT_EQ(turnedWidth, 480);
  EXPECT_EQ(turnedHeight, 640);
  EXPECT_EQ(back, 0);
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
}

TEST(RotateWholeImageSize, BeyondTheInterfaceIsNoMemoryWithTheImageKept) {
  host::Image image = host::Image::of(images::random(4, 4, CV_8UC1));
  // Taken before both calls and compared after them, so neither failure may alter the image.
  const images::Snapshot before(image);
  int32_t side, bytes;
  {
    host::Capture quiet;
    // Four pixels at scale 1e9 make a side of 4e9, which an int32_t cannot hold.
    side = rotateImage(HOST_REF(image), 0, 0, 0, 1e9, OCUVEX_INTER_NEAREST, 1);
    // Here each side, 4e5 * (0.985 + 0.174) = 4.6e5, fits an int32_t, but the product is about
    // 2.1e11 bytes. The variable holds the status, not a byte count.
    bytes = rotateImage(HOST_REF(image), 10, 0, 0, 1e5, OCUVEX_INTER_NEAREST, 1);
  }
  EXPECT_EQ(side, 4);   // a side beyond 2^31-1
  EXPECT_EQ(bytes, 4);  // 4.6e5 x 4.6e5 pixels
  before.expectSame(image);
}

class Flip : public ::testing::TestWithParam<std::tuple<int, int32_t>> {};

TEST_P(Flip, GivesOpenCVsFlipOrTurn) {
  const auto& [type, mode] = GetParam();
  const cv::Mat pixels = images::random(5, 8, type);
  cv::Mat want;
  switch (mode) {
    case OCUVEX_FLIP_HORIZONTAL: cv::flip(pixels, want, 1); break;
    case OCUVEX_FLIP_VERTICAL: cv::flip(pixels, want, 0); break;
    // Flipping both ways moves pixels just as the half turn below does, so these two modes want
    // the same image.
    case OCUVEX_FLIP_BOTH: cv::flip(pixels, want, -1); break;
    case OCUVEX_FLIP_ROTATE_90: cv::rotate(pixels, want, cv::ROTATE_90_CLOCKWISE); break;
    case OCUVEX_FLIP_ROTATE_180: cv::rotate(pixels, want, cv::ROTATE_180); break;
    // Takes the one mode of the six without a case; FlipDirections below shows that 5 turns
    // counter-clockwise.
    default: cv::rotate(pixels, want, cv::ROTATE_90_COUNTERCLOCKWISE); break;
  }
  replaced::expectResult(
      pixels, want, [&, m = mode](host::Image& image) { return flipImage(HOST_REF(image), m); });
}

INSTANTIATE_TEST_SUITE_P(TypesAndModes, Flip,
                         ::testing::Combine(::testing::Values(0, 2, 5, 6, 16),
                                            ::testing::Range(0, 6)));

// Uses bare mode numbers and results written by hand, so the meaning of 0, 1, 3 and 5 is fixed
// without the named constants or OpenCV's flips.
TEST(FlipDirections, HorizontalSwapsLeftAndRightAndAQuarterTurnIsClockwise) {
  // 1 2 3 / 4 5 6
  const cv::Mat pixels = (cv::Mat_<uint8_t>(2, 3) << 1, 2, 3, 4, 5, 6);
  replaced::expectResult(pixels, (cv::Mat_<uint8_t>(2, 3) << 3, 2, 1, 6, 5, 4),
                         [](host::Image& i) { return flipImage(HOST_REF(i), 0); });
  replaced::expectResult(pixels, (cv::Mat_<uint8_t>(2, 3) << 4, 5, 6, 1, 2, 3),
                         [](host::Image& i) { return flipImage(HOST_REF(i), 1); });
  // Clockwise, the left column 1, 4 read upwards becomes the top row 4, 1.
  replaced::expectResult(pixels, (cv::Mat_<uint8_t>(3, 2) << 4, 1, 5, 2, 6, 3),
                         [](host::Image& i) { return flipImage(HOST_REF(i), 3); });
  // Counter-clockwise, the right column 3, 6 read downwards becomes the top row.
  replaced::expectResult(pixels, (cv::Mat_<uint8_t>(3, 2) << 3, 6, 2, 5, 1, 4),
                         [](host::Image& i) { return flipImage(HOST_REF(i), 5); });
}

}  // namespace
