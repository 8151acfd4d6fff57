// The drawing exports called as a host calls them: pixel for pixel what OpenCV draws on the same
// image with the coordinates rounded, the handle replaced, and the refusals that change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <string>

#include "host.h"

namespace {

using host::Image;

// The same colour in the two forms needed, an array for the exports and a Scalar for OpenCV;
// change both together. The three values differ, so swapped channels show on CV_8UC3, while
// one-channel images take only the first, 40.
const double kColour[3] = {40, 200, 90};
const cv::Scalar kScalar(40, 200, 90);

// One shape drawn in two ways. The export gets the Image by reference because it replaces the
// handle in it.
struct Drawing {
  const char* name;
  std::function<int32_t(Image&)> call;     // through the export
  std::function<void(cv::Mat&)> expected;  // OpenCV directly
};

// Rounded, the corners are (3,4), (51,2), (62,41), (20,46) and (2,30). The halves go to the even
// neighbour in both directions: 4.5 and 2.5 go down, 61.5 and 45.5 go up.
const double kX[5] = {3.4, 50.6, 61.5, 20.2, 2.5};
const double kY[5] = {4.5, 2.2, 40.7, 45.5, 30.1};

std::vector<cv::Point> polygonPoints() {
  std::vector<cv::Point> points;
  for (int i = 0; i < 5; ++i) points.emplace_back(cvRound(kX[i]), cvRound(kY[i]));
  return points;
}

// DrawShapes picks an entry by its index, so the range in the instantiation below must grow with
// this list. The expected calls carry coordinates already rounded by hand, which keeps them
// independent of the export's own rounding.
std::vector<Drawing> drawings() {
  return {
      {"line", [](Image& i) { return drawLine(HOST_REF(i), 2.4, 3.6, 60.5, 41.5, kColour, 1); },
       [](cv::Mat& m) {
         // 60.5 becomes 60 but 41.5 becomes 42, as halves go to the even number.
         cv::line(m, {2, 4}, {60, 42}, kScalar, 1, cv::LINE_8);
       }},
      {"thick line", [](Image& i) { return drawLine(HOST_REF(i), -10, 20, 90, 25.2, kColour, 5); },
       [](cv::Mat& m) {
         // Both ends lie outside the 70 columns: such a line is clipped, not refused.
         cv::line(m, {-10, 20}, {90, 25}, kScalar, 5, cv::LINE_8);
       }},
      {"circle", [](Image& i) { return drawCircle(HOST_REF(i), 30.2, 24.8, 17.5, kColour, 2); },
       [](cv::Mat& m) {
         // The radius is rounded like the centre: 17.5 gives 18.
         cv::circle(m, {30, 25}, 18, kScalar, 2, cv::LINE_8);
       }},
      {"filled circle",
       [](Image& i) { return drawCircle(HOST_REF(i), 60, 5, 12.4, kColour, OCUVEX_FILLED); },
       [](cv::Mat& m) {
         cv::circle(m, {60, 5}, 12, kScalar, cv::FILLED, cv::LINE_8);
       }},
      {"rectangle",
       [](Image& i) { return drawRectangle(HOST_REF(i), 5.3, 6.7, 30, 20.2, kColour, 1); },
       [](cv::Mat& m) {
         // OpenCV's second corner is itself drawn, so it is the rounded corner plus the rounded
         // size minus 1: 5 + 30 - 1 = 34 and 7 + 20 - 1 = 26.
         cv::rectangle(m, cv::Point(5, 7), cv::Point(34, 26), kScalar, 1, cv::LINE_8);
       }},
      {"filled rectangle",
       [](Image& i) {
         return drawRectangle(HOST_REF(i), 40, 30, 100, 100, kColour, OCUVEX_FILLED);
       },
       [](cv::Mat& m) {
         // The far corner, 40 + 100 - 1 = 139 and 30 + 100 - 1 = 129, is past the 70 by 50 image,
         // so the fill stops at its edges.
         cv::rectangle(m, cv::Point(40, 30), cv::Point(139, 129), kScalar, cv::FILLED, cv::LINE_8);
       }},
      {"open polygon",
       [](Image& i) {
         return drawPolygon(HOST_REF(i), kX, kY, 5, OCUVEX_POLYGON_OPEN, kColour, 3);
       },
       [](cv::Mat& m) {
         cv::polylines(m, std::vector<std::vector<cv::Point>>{polygonPoints()}, false, kScalar, 3,
                       cv::LINE_8);
       }},
      {"closed polygon",
       [](Image& i) {
         return drawPolygon(HOST_REF(i), kX, kY, 5, OCUVEX_POLYGON_CLOSED, kColour, 1);
       },
       [](cv::Mat& m) {
         cv::polylines(m, std::vector<std::vector<cv::Point>>{polygonPoints()}, true, kScalar, 1,
                       cv::LINE_8);
       }},
      {"filled polygon",
       [](Image& i) { return drawPolygon(HOST_REF(i), kX, kY, 5, 0, kColour, OCUVEX_FILLED); },
       [](cv::Mat& m) {
         // fillPoly joins the last point to the first by itself, so this case does not depend on
         // an open or closed outline.
         cv::fillPoly(m, std::vector<std::vector<cv::Point>>{polygonPoints()}, kScalar, cv::LINE_8);
       }},
      {"text",
       [](Image& i) { return drawText(HOST_REF(i), "Ocuvex 25", 3.4, 30.5, 0.6, kColour, 1); },
       [](cv::Mat& m) {
         cv::putText(m, "Ocuvex 25", {3, 30}, cv::FONT_HERSHEY_SIMPLEX, 0.6, kScalar, 1,
                     cv::LINE_8);
       }},
      {"bold text", [](Image& i) { return drawText(HOST_REF(i), "A-z", -5, 45, 1.7, kColour, 3); },
       [](cv::Mat& m) {
         // The text starts 5 pixels left of the image, so its beginning is cut off.
         cv::putText(m, "A-z", {-5, 45}, cv::FONT_HERSHEY_SIMPLEX, 1.7, kScalar, 3, cv::LINE_8);
       }},
  };
}

class DrawShapes : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(DrawShapes, AreOpenCVsPixelsOnANewBuffer) {
  const int type = std::get<0>(GetParam());
  // The copy is needed: drawings() returns a temporary vector, and a reference to its element
  // would dangle after this line.
  const Drawing drawing = drawings()[std::get<1>(GetParam())];
  cv::Mat pixels(50, 70, type);
  // On a random background a stray write is very likely to change a value, which a uniform one
  // could hide.
  cv::randu(pixels, 0, 256);
  Image image = Image::of(pixels);
  const int64_t before = image.handle;
  // Declared outside the block so that the printed lines outlive the Capture.
  std::vector<std::string> lines;
  {
    host::Capture out;
    ASSERT_EQ(drawing.call(image), 0) << drawing.name;
    lines = out.lines();
  }
  EXPECT_NE(image.handle, before) << "the image is written back";
  EXPECT_EQ(image.width, 70);
  EXPECT_EQ(image.height, 50);
  EXPECT_EQ(image.type, type);
  cv::Mat expected = pixels.clone();
  drawing.expected(expected);
  // NORM_INF is the largest single difference, so 0 means that every value is equal.
  EXPECT_EQ(cv::norm(image.pixels(), expected, cv::NORM_INF), 0) << drawing.name;
  // Without this, a shape that missed the image would pass, with both pictures left as they were.
  // It needs pixels undrawn, hence the clone above.
  EXPECT_GT(cv::norm(pixels, expected, cv::NORM_INF), 0) << drawing.name << " draws something";
  ASSERT_FALSE(lines.empty());
  // The first line printed must name the handle passed in, not the one written back.
  EXPECT_EQ(lines.front(), "pointer to read from " + host::handleText(before));
}

// Five types times eleven shapes; Range leaves out its end, so the indices run from 0 to 10.
INSTANTIATE_TEST_SUITE_P(TypesAndShapes, DrawShapes,
                         ::testing::Combine(::testing::Values(CV_8UC1, CV_16UC1, CV_32FC1, CV_64FC1,
                                                              CV_8UC3),
                                            ::testing::Range(0, 11)));

struct Refusal {
  const char* what;
  std::function<int32_t(Image&)> call;
  int32_t status;
};

// GoogleTest finds this function through the namespace of Refusal, so it must stay beside the
// type. It makes a failing parameter print as its description.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class DrawRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(DrawRefusals, ChangeNothing) {
  const cv::Mat pixels(20, 30, CV_8UC1, cv::Scalar(9));
  Image image = Image::of(pixels);
  const int64_t handle = image.handle;
  {
    host::Capture quiet;
    EXPECT_EQ(GetParam().call(image), GetParam().status) << GetParam().what;
  }
  EXPECT_EQ(image.handle, handle);
  EXPECT_EQ(image.width, 30);
  EXPECT_EQ(image.height, 20);
  EXPECT_EQ(image.type, 0);
  EXPECT_EQ(cv::norm(image.pixels(), pixels, cv::NORM_INF), 0);
}

// Just past the limit: 16777216 is still accepted as a coordinate by the far circle test below.
const double kFar = 16777217;  // beyond 2^24

// Each call has one bad argument, so the status can be traced to it: 2 for a null pointer, 21 for
// a value out of range. A thickness of -1 means filled, which the line and the text refuse.
INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, DrawRefusals,
    ::testing::Values(
        Refusal{"line without colour",
                [](Image& i) { return drawLine(HOST_REF(i), 0, 0, 1, 1, nullptr, 1); }, 2},
        Refusal{"line thickness 0",
                [](Image& i) { return drawLine(HOST_REF(i), 0, 0, 1, 1, kColour, 0); }, 21},
        Refusal{"line filled",
                [](Image& i) { return drawLine(HOST_REF(i), 0, 0, 1, 1, kColour, -1); }, 21},
        Refusal{"line thickness 256",
                [](Image& i) { return drawLine(HOST_REF(i), 0, 0, 1, 1, kColour, 256); }, 21},
        Refusal{"line end not a number",
                [](Image& i) { return drawLine(HOST_REF(i), 0, NAN, 1, 1, kColour, 1); }, 21},
        Refusal{"line end far away",
                [](Image& i) { return drawLine(HOST_REF(i), 0, 0, kFar, 1, kColour, 1); }, 21},
        Refusal{"circle radius negative",
                [](Image& i) { return drawCircle(HOST_REF(i), 5, 5, -0.1, kColour, 1); }, 21},
        Refusal{"circle radius infinite",
                [](Image& i) { return drawCircle(HOST_REF(i), 5, 5, INFINITY, kColour, 1); }, 21},
        Refusal{"circle thickness -2",
                [](Image& i) { return drawCircle(HOST_REF(i), 5, 5, 3, kColour, -2); }, 21},
        Refusal{"rectangle width not a number",
                [](Image& i) { return drawRectangle(HOST_REF(i), 1, 1, NAN, 3, kColour, 1); }, 21},
        Refusal{"rectangle thickness 0",
                [](Image& i) { return drawRectangle(HOST_REF(i), 1, 1, 3, 3, kColour, 0); }, 21},
        Refusal{"polygon without points",
                [](Image& i) { return drawPolygon(HOST_REF(i), nullptr, kY, 3, 1, kColour, 1); },
                2},
        Refusal{"polygon of one point",
                [](Image& i) { return drawPolygon(HOST_REF(i), kX, kY, 1, 1, kColour, 1); }, 21},
        Refusal{"polygon of -3 points",
                [](Image& i) { return drawPolygon(HOST_REF(i), kX, kY, -3, 1, kColour, 1); }, 21},
        Refusal{"polygon thickness 0",
                [](Image& i) { return drawPolygon(HOST_REF(i), kX, kY, 3, 1, kColour, 0); }, 21},
        Refusal{"text null",
                [](Image& i) { return drawText(HOST_REF(i), nullptr, 1, 1, 1, kColour, 1); }, 2},
        Refusal{"text scale 0",
                [](Image& i) { return drawText(HOST_REF(i), "a", 1, 1, 0, kColour, 1); }, 21},
        Refusal{"text scale 101",
                [](Image& i) { return drawText(HOST_REF(i), "a", 1, 1, 101, kColour, 1); }, 21},
        Refusal{"text filled",
                [](Image& i) { return drawText(HOST_REF(i), "a", 1, 1, 1, kColour, -1); }, 21}));

TEST(DrawShapes, ImageWithoutBufferOrOfAnotherTypeIsRefused) {
  Image none(10, 10, 0);
  host::Capture quiet;
  // Two things are wrong here, the missing buffer and the thickness of -5. Getting 2 rather than
  // 21 shows which is checked first.
  EXPECT_EQ(drawCircle(HOST_REF(none), 5, 5, 3, kColour, -5), 2)
      << "no buffer before the thickness";
  EXPECT_EQ(none.handle, 0);
  Image odd = Image::of(cv::Mat(4, 4, CV_8UC1, cv::Scalar(1)));
  odd.type = CV_8SC1;  // one byte per pixel: fits its buffer
  EXPECT_EQ(drawLine(HOST_REF(odd), 0, 0, 3, 3, kColour, 1), 5);
  // Puts back the type the buffer was made with, CV_8UC1, before the Image goes out of scope.
  odd.type = 0;
}

// Each of the four values is rounded (halves to even, as cvRound), then the rectangle covers that
// many columns and rows from the rounded corner: left 0.5 -> 0, width 2.5 -> 2 gives columns 0
// and 1 (rounding the far corner 0.5 + 2.5 - 1 = 2 instead gave a third column).
struct RoundedRectangle {
  double left, top, width, height;
  cv::Rect covered;
};

class DrawRectangleRounding : public ::testing::TestWithParam<RoundedRectangle> {};

TEST_P(DrawRectangleRounding, CoversTheRoundedColumnsAndRows) {
  const RoundedRectangle& c = GetParam();
  Image image = Image::of(cv::Mat(3, 6, CV_8UC1, cv::Scalar(0)));
  const double white[3] = {255, 255, 255};
  {
    host::Capture quiet;
    ASSERT_EQ(
        drawRectangle(HOST_REF(image), c.left, c.top, c.width, c.height, white, OCUVEX_FILLED), 0);
  }
  // The expected picture is filled through a Rect, which counts columns and rows, rather than with
  // cv::rectangle, so the inclusive far corner plays no part in it. The Rect must lie within the 6
  // by 3 image.
  cv::Mat expected(3, 6, CV_8UC1, cv::Scalar(0));
  expected(c.covered).setTo(255);
  EXPECT_EQ(cv::norm(image.pixels(), expected, cv::NORM_INF), 0) << image.pixels() << "\n"
                                                                 << expected;
}

INSTANTIATE_TEST_SUITE_P(
    HalvesToEven, DrawRectangleRounding,
    ::testing::Values(RoundedRectangle{0.5, 1, 2.5, 1, cv::Rect(0, 1, 2, 1)},
                      RoundedRectangle{1.5, 0.5, 3.5, 2.5, cv::Rect(2, 0, 4, 2)},
                      RoundedRectangle{2.5, 1.4999, 1.5, 1.5001, cv::Rect(2, 1, 2, 2)},
                      RoundedRectangle{0.49, 0, 1.51, 3, cv::Rect(0, 0, 2, 3)}));

// A circle whose radius is far beyond the image is OpenCV's too, and quick.
TEST(DrawShapes, FarShapesAreOpenCVsPixels) {
  cv::Mat pixels(40, 40, CV_8UC1, cv::Scalar(0));
  Image image = Image::of(pixels);
  {
    host::Capture quiet;
    // The leftmost point is at 16777216 - 16777196 = 20, in the middle of the image. The circle is
    // so large that its arc is practically a vertical line over these 40 rows.
    ASSERT_EQ(drawCircle(HOST_REF(image), 16777216, 20, 16777196, kColour, 1), 0);
  }
  cv::Mat expected = pixels.clone();
  cv::circle(expected, {16777216, 20}, 16777196, kScalar, 1, cv::LINE_8);
  EXPECT_EQ(cv::norm(image.pixels(), expected, cv::NORM_INF), 0);
  // Two blank pictures would also be equal, so the arc must really cross the image.
  EXPECT_GT(cv::countNonZero(expected), 0);
}

}  // namespace
