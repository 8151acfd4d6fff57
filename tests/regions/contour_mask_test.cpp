// maskFromContour called as a host calls it: the mask against OpenCV's own drawing of the polygon,
// the measures, the bounding rectangle and the log lines.
#include <gtest/gtest.h>

#include <climits>
#include <opencv2/imgproc.hpp>

#include "calls.h"
#include "host.h"

namespace {

using host::Image;
using regions_test::logged;
using regions_test::quietly;

cv::Mat drawn(const std::vector<cv::Point>& polygon, int width, int height) {
  cv::Mat mask = cv::Mat::zeros(height, width, CV_8UC1);
  cv::drawContours(mask, std::vector<std::vector<cv::Point>>{polygon}, 0, cv::Scalar(255),
                   cv::FILLED, cv::LINE_8);
  return mask;
}

std::vector<int32_t> flat(const std::vector<cv::Point>& polygon) {
  std::vector<int32_t> out;
  for (const cv::Point& p : polygon) out.insert(out.end(), {p.x, p.y});
  while (out.size() < 4) out.push_back(-5);
  return out;
}

TEST(RegionsPolygonMask, SquareGivesItsMaskMeasuresRectangleAndLines) {
  Image image = Image::of(cv::Mat(100, 100, CV_8UC1, cv::Scalar(7)));
  const int64_t old = image.handle;
  std::vector<int32_t> points{10, 10, 20, 10, 20, 20, 10, 20};
  double area = -1, length = -1;
  std::vector<std::string> lines;
  ASSERT_EQ(
      logged(lines,
             [&] { return maskFromContour(HOST_REF(image), points.data(), 4, &area, &length); }),
      0);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Contour area: 100 pixel", "Contour length: 40 pixel",
                       "memory freed which was allocated at pointer " + host::handleText(old),
                       "allocated memory for 80000 bits for a type 0 image at pointer " +
                           host::handleText(image.handle),
                       "pointer to read from " + host::handleText(image.handle)}));
  EXPECT_EQ(area, 100);
  EXPECT_EQ(length, 40);
  EXPECT_EQ(points, (std::vector<int32_t>{10, 10, 21, 21, 20, 20, 10, 20}));
  EXPECT_EQ(image.width, 100);
  EXPECT_EQ(image.height, 100);
  EXPECT_EQ(image.type, 0);
  const cv::Mat mask = image.pixels();
  EXPECT_EQ(cv::countNonZero(mask), 121);
  EXPECT_EQ(cv::countNonZero(mask(cv::Rect(10, 10, 11, 11)) == 255), 121);
}

struct PolygonCase {
  std::vector<cv::Point> polygon;
  int32_t status;
  double area, length;
};

void PrintTo(const PolygonCase& c, std::ostream* os) {
  *os << "polygon";
  for (const cv::Point& p : c.polygon) *os << " (" << p.x << ", " << p.y << ")";
}

class RegionsPolygonCases : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(RegionsPolygonCases, MatchOpenCVsDrawingAndMeasures) {
  const PolygonCase c = GetParam();
  Image image = Image::of(cv::Mat::zeros(80, 100, CV_8UC3));
  std::vector<int32_t> points = flat(c.polygon);
  double area = -1, length = -1;
  const int32_t count = static_cast<int32_t>(c.polygon.size());
  EXPECT_EQ(quietly([&] {
              return maskFromContour(HOST_REF(image), points.data(), count, &area, &length);
            }),
            c.status);
  EXPECT_EQ(area, cv::contourArea(c.polygon));
  EXPECT_EQ(length, cv::arcLength(c.polygon, true));
  EXPECT_DOUBLE_EQ(area, c.area);
  EXPECT_NEAR(length, c.length, 1e-4);  // OpenCV sums the sides in single precision
  const cv::Rect box = cv::boundingRect(c.polygon);
  EXPECT_EQ(points[0], box.x);
  EXPECT_EQ(points[1], box.y);
  EXPECT_EQ(points[2], box.x + box.width);
  EXPECT_EQ(points[3], box.y + box.height);
  ASSERT_EQ(image.type, 0);
  EXPECT_EQ(image.width, 100);
  EXPECT_EQ(image.height, 80);
  EXPECT_EQ(cv::norm(image.pixels(), drawn(c.polygon, 100, 80), cv::NORM_INF), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, RegionsPolygonCases,
    ::testing::Values(
        PolygonCase{{{10, 10}, {10, 20}, {20, 20}, {20, 10}}, 0, 100, 40},  // other orientation
        PolygonCase{{{0, 0}, {30, 0}, {0, 40}}, 0, 600, 120},
        PolygonCase{{{90, 0}, {100, 0}, {100, 80}}, 0, 400, 10 + 80 + std::hypot(10.0, 80.0)},
        PolygonCase{{{90, 0}, {101, 0}, {101, 10}}, 10, 55, 11 + 10 + std::hypot(11.0, 10.0)},
        PolygonCase{{{-1, 5}, {10, 5}, {10, 81}}, 10, 418, 11 + 76 + std::hypot(11.0, 76.0)},
        PolygonCase{{{3, 4}}, 0, 0, 0}));

TEST(RegionsPolygonMask, RectangleOfPointsFarApartDoesNotWrap) {
  Image image(10, 10, 0);
  std::vector<int32_t> points{INT_MIN, -3, INT_MAX, 4, 2, INT_MAX};
  double area = -1, length = -1;
  EXPECT_EQ(
      quietly([&] { return maskFromContour(HOST_REF(image), points.data(), 3, &area, &length); }),
      10);
  EXPECT_EQ(std::vector<int32_t>(points.begin(), points.begin() + 4),
            (std::vector<int32_t>{INT_MIN, -3, INT_MAX, INT_MAX}));
}

TEST(RegionsPolygonMask, SizeOrPointCountThatDrawsNothingChangesNothing) {
  struct Case {
    int32_t width, height, count;
  };
  for (const Case c : {Case{0, 10, 4}, Case{10, -1, 4}, Case{10, 10, 0}, Case{10, 10, -3}}) {
    Image image = Image::of(cv::Mat::ones(10, 10, CV_8UC1));
    const int64_t old = image.handle;
    image.width = c.width;
    image.height = c.height;
    std::vector<int32_t> points{1, 1, 5, 1, 5, 5, 1, 5};
    double area = -1, length = -1;
    std::vector<std::string> lines;
    EXPECT_EQ(logged(lines,
                     [&] {
                       return maskFromContour(HOST_REF(image), points.data(), c.count, &area,
                                              &length);
                     }),
              2);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(image.handle, old);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(points, (std::vector<int32_t>{1, 1, 5, 1, 5, 5, 1, 5}));
    EXPECT_EQ(area, -1);
    EXPECT_EQ(length, -1);
    image.width = image.height = 10;
  }
}

TEST(RegionsPolygonMask, NullOutputsOrAnUnallocatableSizeChangeNothing) {
  Image image(10, 10, 0);
  std::vector<int32_t> points{1, 1, 5, 1, 5, 5};
  double area = -1, length = -1;
  std::vector<std::string> lines;
  const auto call = [&](int32_t* p, double* a, double* l) {
    return logged(lines, [&] { return maskFromContour(HOST_REF(image), p, 3, a, l); });
  };
  EXPECT_EQ(call(nullptr, &area, &length), 2);
  EXPECT_EQ(call(points.data(), nullptr, &length), 2);
  EXPECT_EQ(call(points.data(), &area, nullptr), 2);
  image.width = INT_MAX;  // a mask of 2^31 - 1 x 10 bytes is more than a buffer may hold
  EXPECT_EQ(call(points.data(), &area, &length), 4);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(image.handle, 0);
  EXPECT_EQ(points, (std::vector<int32_t>{1, 1, 5, 1, 5, 5}));
  EXPECT_EQ(area, -1);
  image.width = 10;
}

}  // namespace
