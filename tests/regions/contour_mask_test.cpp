// maskFromContour called as a host calls it: the mask against OpenCV's own drawing of the polygon,
// the measures, the bounding rectangle and the log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <random>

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

// The mask of one polygon as the host receives it.
cv::Mat maskOf(const std::vector<cv::Point>& polygon, int width, int height, int32_t* status) {
  Image image(width, height, 0);
  std::vector<int32_t> points = flat(polygon);
  double area = -1, length = -1;
  const int32_t count = static_cast<int32_t>(polygon.size());
  *status = quietly(
      [&] { return maskFromContour(HOST_REF(image), points.data(), count, &area, &length); });
  EXPECT_EQ(area, cv::contourArea(polygon));
  EXPECT_EQ(length, cv::arcLength(polygon, true));
  return image.type == 0 ? image.pixels().clone() : cv::Mat();
}

bool inside(const std::vector<cv::Point>& polygon, int width, int height) {
  return std::all_of(polygon.begin(), polygon.end(), [&](const cv::Point& p) {
    return p.x >= 0 && p.x <= width && p.y >= 0 && p.y <= height;
  });
}

void expectDrawnAsOpenCVDraws(const std::vector<cv::Point>& polygon, int width, int height) {
  int32_t status = -1;
  const cv::Mat mask = maskOf(polygon, width, height, &status);
  EXPECT_EQ(status, inside(polygon, width, height) ? 0 : 10);
  ASSERT_FALSE(mask.empty());
  const cv::Mat truth = drawn(polygon, width, height);
  EXPECT_EQ(cv::countNonZero(mask != truth), 0)
      << ::testing::PrintToString(PolygonCase{polygon, 0, 0, 0});
}

// Random polygons of 1 to 9 points, each point near the mask or anywhere within +-2^15 (or a
// wider span, where OpenCV's own drawing still takes only moments), on masks of a few sizes.
struct RandomPolygons {
  int width, height, span;
  unsigned seed;
};

void PrintTo(const RandomPolygons& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " span " << c.span << " seed " << c.seed;
}

class RegionsPolygonRandom : public ::testing::TestWithParam<RandomPolygons> {};

TEST_P(RegionsPolygonRandom, EveryPixelAsOpenCVDrawsIt) {
  const RandomPolygons c = GetParam();
  std::mt19937 random(c.seed);
  const auto near = [&](int side) {
    return std::uniform_int_distribution<int>(-side / 2, side + side / 2)(random);
  };
  const auto far = [&] { return std::uniform_int_distribution<int>(-c.span, c.span)(random); };
  const int polygons = c.span > 40000 ? 12 : 150;
  for (int n = 0; n < polygons && !HasFailure(); ++n) {
    const int count = std::uniform_int_distribution<int>(1, 9)(random);
    const int farShare = std::uniform_int_distribution<int>(0, 3)(random);
    std::vector<cv::Point> polygon;
    for (int i = 0; i < count; ++i) {
      const bool isFar = std::uniform_int_distribution<int>(0, 3)(random) < farShare;
      polygon.emplace_back(isFar ? far() : near(c.width), isFar ? far() : near(c.height));
    }
    expectDrawnAsOpenCVDraws(polygon, c.width, c.height);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, RegionsPolygonRandom,
    ::testing::Values(RandomPolygons{100, 80, 32768, 1}, RandomPolygons{7, 5, 32768, 2},
                      RandomPolygons{1, 1, 32768, 3}, RandomPolygons{640, 480, 32768, 4},
                      RandomPolygons{33, 200, 32768, 5}, RandomPolygons{64, 48, 1 << 22, 6}));

// Long thin wedges and wide triangles from inside the mask out across its border in every
// direction (one degree apart), with their far corners at several distances.
class RegionsPolygonBorder : public ::testing::TestWithParam<int> {};

TEST_P(RegionsPolygonBorder, EveryAngleAsOpenCVDrawsIt) {
  const double radius = GetParam();
  const cv::Point centre(37, 23);
  for (int degree = 0; degree < 360 && !HasFailure(); ++degree) {
    const auto at = [&](double d, double r) {
      const double a = d * CV_PI / 180;
      return cv::Point(centre.x + static_cast<int>(std::lround(r * std::cos(a))),
                       centre.y + static_cast<int>(std::lround(r * std::sin(a))));
    };
    expectDrawnAsOpenCVDraws({centre, at(degree, radius), at(degree + 0.3, radius)}, 80, 50);
    expectDrawnAsOpenCVDraws({at(degree + 180, 7), at(degree, radius), at(degree + 40, radius)}, 80,
                             50);
    expectDrawnAsOpenCVDraws({at(degree, radius), at(degree + 120, radius / 3),
                              at(degree + 200, radius), at(degree + 300, 20)},
                             80, 50);
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, RegionsPolygonBorder,
                         ::testing::Values(60, 500, 9000, 32000, 200000));

// Coordinates anywhere in the 32-bit range: the result only, as the lines far above the mask
// need not be stepped through one by one.
TEST(RegionsPolygonMask, PolygonsOverTheWholeIntegerRangeGiveTheirMasks) {
  // Each call must not stall its host: stepping through the lines above the mask one by one took
  // over 8 s for a polygon spanning the range at this size, the bounded fill about a millisecond.
  // The limit is far above the second figure's noise, also under the sanitizers on a loaded
  // machine; the Windows builds' suites run under Wine, where this drawing is about a hundred
  // times slower.
#if defined(_WIN32)
  constexpr double kLimitSeconds = 60;
#else
  constexpr double kLimitSeconds = 10;
#endif
  const auto started = std::chrono::steady_clock::now();
  int32_t status = -1;
  const std::vector<cv::Point> square{
      {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
  cv::Mat mask = maskOf(square, 1920, 1080, &status);
  EXPECT_EQ(status, 10);
  EXPECT_EQ(cv::countNonZero(mask), 1920 * 1080);

  // The diagonal side has the slope 1 exactly in fixed point: every pixel on or below it.
  const int32_t h = 1 << 30;
  const std::vector<cv::Point> triangle{{-h + 1, -h + 1}, {h - 1, h - 1}, {-h + 1, h - 1}};
  mask = maskOf(triangle, 1920, 1080, &status);
  EXPECT_EQ(status, 10);
  cv::Mat expected(1080, 1920, CV_8UC1);
  for (int y = 0; y < expected.rows; ++y)
    for (int x = 0; x < expected.cols; ++x) expected.at<uchar>(y, x) = x <= y ? 255 : 0;
  EXPECT_EQ(cv::countNonZero(mask != expected), 0);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
            kLimitSeconds)
      << "two polygons over the integer range stalled the call";

  // The same shape within +-2^20, where OpenCV's drawing is quick, gives the same pixels.
  const int32_t s = 1 << 20;
  const std::vector<cv::Point> smaller{{-s + 1, -s + 1}, {s - 1, s - 1}, {-s + 1, s - 1}};
  EXPECT_EQ(cv::countNonZero(drawn(smaller, 1920, 1080) != expected), 0);
}

}  // namespace
