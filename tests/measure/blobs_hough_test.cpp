// analyzeBlobs, houghLines and houghCircles called as a host calls them, against OpenCV called
// directly on the same image; their refusals.
#include <gtest/gtest.h>

#include <limits>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "host.h"
#include "results.h"

namespace {

using host::Image;
using measure_test::Results;

// Runs blob, line and circle detection through the library and directly through OpenCV on the same
// pixels, then demands the same results in the same order. Result arrays and counts start at -1,
// so a test can tell what a call wrote from what it left alone. The count reports how many results
// were found, even when the caller's capacity holds fewer. The refusal tables feed one bad
// argument, or several at once where the order of the checks matters, and expect a status with
// untouched outputs.
cv::Mat fruitsGrey() {
  return cv::imread(host::dataPath("measure/fruits.jpg"), cv::IMREAD_GRAYSCALE);
}

// Strictly greater counts: a grey level of 150 becomes 0 and 151 becomes 255.
cv::Mat thresholded() {
  cv::Mat binary;
  cv::threshold(fruitsGrey(), binary, 150, 255, cv::THRESH_BINARY);
  return binary;
}

// One slot per blob in each array. The -1 fill works as a marker because no area, position or size
// of a real blob is negative.
struct BlobArrays {
  explicit BlobArrays(int32_t capacity)
      : capacity(capacity),
        area(capacity, -1),
        cx(capacity, -1),
        cy(capacity, -1),
        left(capacity, -1),
        top(capacity, -1),
        width(capacity, -1),
        height(capacity, -1) {}
  int32_t capacity;
  std::vector<double> area, cx, cy;
  std::vector<int32_t> left, top, width, height;
  int32_t count = -1;
};

// Passes the arrays' true length as capacity, so it suits calls that should succeed; the refusal
// test needs a false capacity and calls the library itself.
int32_t blobs(Image& image, int32_t connectivity, double minArea, double maxArea, BlobArrays& b) {
  host::Capture quiet;
  return analyzeBlobs(HOST_REF(image), connectivity, minArea, maxArea, b.capacity, b.area.data(),
                      b.cx.data(), b.cy.data(), b.left.data(), b.top.data(), b.width.data(),
                      b.height.data(), &b.count);
}

struct BlobCase {
  int32_t connectivity;
  // Both limits are inclusive, so 1 to 1 keeps exactly the single-pixel blobs.
  double minArea, maxArea;
};

void PrintTo(const BlobCase& c, std::ostream* os) {
  *os << "connectivity " << c.connectivity << ", areas " << c.minArea << " to " << c.maxArea;
}

class MeasureBlobs : public ::testing::TestWithParam<BlobCase> {};

TEST_P(MeasureBlobs, AreOpenCVsComponentsInTheAreaRangeInLabelOrder) {
  const BlobCase& c = GetParam();
  const cv::Mat binary = thresholded();
  cv::Mat labels, stats, centroids;
  const int n =
      cv::connectedComponentsWithStats(binary, labels, stats, centroids, c.connectivity, CV_32S);
  std::vector<int> expected;
  // Label 0 is the background, and n counts it too, so the blobs are labels 1 to n - 1.
  for (int label = 1; label < n; ++label) {
    const int area = stats.at<int>(label, cv::CC_STAT_AREA);
    if (area >= c.minArea && area <= c.maxArea) expected.push_back(label);
  }
  // At least three blobs are needed, or the call with room for two at the end would cut nothing
  // off.
  ASSERT_GT(expected.size(), 2u);
  Image image = Image::of(binary);
  // One slot more than needed, to see below that nothing is written past the last blob.
  BlobArrays b(static_cast<int32_t>(expected.size()) + 1);
  ASSERT_EQ(blobs(image, c.connectivity, c.minArea, c.maxArea, b), 0);
  ASSERT_EQ(b.count, static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const int label = expected[i];
    // Exact equality is meant, also for the centroids: the results should be OpenCV's own numbers,
    // not a fresh calculation.
    EXPECT_EQ(b.area[i], stats.at<int>(label, cv::CC_STAT_AREA));
    EXPECT_EQ(b.cx[i], centroids.at<double>(label, 0));
    EXPECT_EQ(b.cy[i], centroids.at<double>(label, 1));
    EXPECT_EQ(b.left[i], stats.at<int>(label, cv::CC_STAT_LEFT));
    EXPECT_EQ(b.top[i], stats.at<int>(label, cv::CC_STAT_TOP));
    EXPECT_EQ(b.width[i], stats.at<int>(label, cv::CC_STAT_WIDTH));
    EXPECT_EQ(b.height[i], stats.at<int>(label, cv::CC_STAT_HEIGHT));
  }
  EXPECT_EQ(b.area.back(), -1);

  // With too little room the call still succeeds, fills the slots there are and reports the full
  // count.
  BlobArrays two(2);
  ASSERT_EQ(blobs(image, c.connectivity, c.minArea, c.maxArea, two), 0);
  EXPECT_EQ(two.count, b.count);
  EXPECT_EQ(two.area[1], b.area[1]);
}

INSTANTIATE_TEST_SUITE_P(ConnectivityAndAreas, MeasureBlobs,
                         ::testing::Values(BlobCase{8, 0, 1e12}, BlobCase{4, 0, 1e12},
                                           BlobCase{8, 50, 5000}, BlobCase{4, 1, 1}));

TEST(MeasureBlobs, SquaresGiveTheirSizesAndCentres) {
  cv::Mat image(20, 30, CV_8UC1, cv::Scalar(0));
  // The shapes use the values 1, 255 and 9 because any nonzero pixel belongs to a blob. This one
  // covers columns 2 to 5 and rows 3 to 7, hence the centre (3.5, 5).
  image(cv::Rect(2, 3, 4, 5)) = 1;      // 20 pixels, centre (3.5, 5)
  image(cv::Rect(20, 10, 3, 3)) = 255;  // 9 pixels, centre (21, 11)
  image.at<uint8_t>(13, 23) = 9;        // touches the second by a corner only
  Image host = Image::of(image);
  BlobArrays eight(4), four(4), counted(0);
  ASSERT_EQ(blobs(host, 8, 0, 1000, eight), 0);
  ASSERT_EQ(eight.count, 2);
  EXPECT_EQ(eight.area[0], 20);
  EXPECT_EQ(eight.cx[0], 3.5);
  EXPECT_EQ(eight.cy[0], 5);
  // With 8-connectivity the corner pixel joins the 3 x 3 square: 9 + 1 = 10.
  EXPECT_EQ(eight.area[1], 10);
  ASSERT_EQ(blobs(host, 4, 0, 1000, four), 0);
  // With 4-connectivity a corner does not connect, so the pixel becomes a third blob of area 1.
  EXPECT_EQ(four.count, 3);
  EXPECT_EQ(four.area[2], 1);
  EXPECT_EQ(four.left[2], 23);
  // Room for nothing is allowed and only counts; the empty vectors may even pass null pointers.
  // The minimum area of 2 drops the single pixel, leaving two.
  ASSERT_EQ(blobs(host, 4, 2, 1000, counted), 0);
  EXPECT_EQ(counted.count, 2);
  Image empty = Image::of(cv::Mat(5, 5, CV_8UC1, cv::Scalar(0)));
  // Reuses arrays that hold an earlier result, so the count must be overwritten with 0, not left
  // at 2.
  ASSERT_EQ(blobs(empty, 8, 0, 10, eight), 0);
  EXPECT_EQ(eight.count, 0) << "finding nothing is a success";
}

struct BlobRefusal {
  const char* what;
  int type;
  int32_t connectivity;
  double minArea, maxArea;
  int32_t capacity, status;
};

void PrintTo(const BlobRefusal& c, std::ostream* os) { *os << c.what; }

class MeasureBlobsRefusals : public ::testing::TestWithParam<BlobRefusal> {};

// The arrays really hold two slots whatever capacity the case claims, and their markers must all
// survive.
TEST_P(MeasureBlobsRefusals, ChangeNothing) {
  const BlobRefusal& c = GetParam();
  Image image = Image::of(cv::Mat(10, 10, c.type, cv::Scalar::all(1)));
  BlobArrays b(2);
  {
    host::Capture quiet;
    EXPECT_EQ(analyzeBlobs(HOST_REF(image), c.connectivity, c.minArea, c.maxArea, c.capacity,
                           b.area.data(), b.cx.data(), b.cy.data(), b.left.data(), b.top.data(),
                           b.width.data(), b.height.data(), &b.count),
              c.status)
        << c.what;
  }
  EXPECT_EQ(b.count, -1);
  EXPECT_EQ(b.area, std::vector<double>(2, -1));
  EXPECT_EQ(b.height, std::vector<int32_t>(2, -1));
}

// The first case is wrong in type, connectivity, areas and capacity together and expects 22, so
// the type is checked before the rest. NaN needs its own case: comparisons with it are false, so a
// plain test for maxArea < minArea would let it through.
INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, MeasureBlobsRefusals,
    ::testing::Values(BlobRefusal{"type 2", CV_16UC1, 3, -1, -2, -1, 22},
                      BlobRefusal{"type 16", CV_8UC3, 8, 0, 1, 2, 22},
                      BlobRefusal{"connectivity 6", CV_8UC1, 6, 0, 1, 2, 21},
                      BlobRefusal{"minArea negative", CV_8UC1, 8, -1, 1, 2, 21},
                      BlobRefusal{"maxArea below minArea", CV_8UC1, 4, 5, 4, 2, 21},
                      BlobRefusal{"maxArea not a number", CV_8UC1, 4, 0, NAN, 2, 21},
                      BlobRefusal{"capacity negative", CV_8UC1, 4, 0, 1, -1, 21}));

// ---- Hough ----------------------------------------------------------------------------------

struct LineCase {
  // Steps of the vote grid: rho in pixels, theta in radians.
  double rho, theta;
  int32_t threshold;
  double minLength, maxGap;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << "rho " << c.rho << ", theta " << c.theta << ", threshold " << c.threshold;
}

class MeasureHoughLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(MeasureHoughLines, AreOpenCVsSegmentsInItsOrder) {
  const LineCase& c = GetParam();
  cv::Mat edges;
  cv::Canny(fruitsGrey(), edges, 80, 200);
  std::vector<cv::Vec4i> expected;
  cv::HoughLinesP(edges, expected, c.rho, c.theta, c.threshold, c.minLength, c.maxGap);
  // With a single segment the order could not be tested.
  ASSERT_GT(expected.size(), 1u);
  Image image = Image::of(edges);
  // Room for exactly the expected segments, with one array per coordinate: x1, y1, x2, y2.
  Results r(static_cast<int32_t>(expected.size()), 4);
  {
    host::Capture quiet;
    ASSERT_EQ(houghLines(HOST_REF(image), c.rho, c.theta, c.threshold, c.minLength, c.maxGap,
                         r.capacity, r[0], r[1], r[2], r[3], &r.count),
              0);
  }
  ASSERT_EQ(r.count, static_cast<int32_t>(expected.size()));
  // The library fills one array per coordinate while OpenCV returns one vector per segment, so the
  // indices are swapped between the two sides.
  for (size_t i = 0; i < expected.size(); ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k][i], expected[i][k]) << i;
}

// The theta steps are 1, 2 and 0.5 degrees; half a turn then has 180, 90 and 360 directions.
INSTANTIATE_TEST_SUITE_P(Settings, MeasureHoughLines,
                         ::testing::Values(LineCase{1, CV_PI / 180, 60, 30, 5},
                                           LineCase{2, CV_PI / 90, 40, 10, 0},
                                           LineCase{0.5, CV_PI / 360, 30, 25, 10}));

// Drawn rings of known centre and radius, found where OpenCV finds them and close to the truth.
TEST(MeasureHoughCircles, AreOpenCVsCirclesInItsOrder) {
  cv::Mat image(200, 260, CV_8UC1, cv::Scalar(30));
  cv::circle(image, {70, 80}, 40, cv::Scalar(220), cv::FILLED);
  cv::circle(image, {190, 120}, 25, cv::Scalar(180), cv::FILLED);
  // The kernel size {0, 0} lets OpenCV derive it from sigma. The blur softens the stair-stepped
  // outline, which gives steadier gradient directions for the centre votes.
  cv::GaussianBlur(image, image, {0, 0}, 1.5);
  std::vector<cv::Vec3f> expected;
  // The radius range of 10 to 60 covers both discs, and their centres lie about 126 pixels apart,
  // far more than the minimum distance of 30, so neither suppresses the other.
  cv::HoughCircles(image, expected, cv::HOUGH_GRADIENT, 1, 30, 100, 20, 10, 60);
  ASSERT_GE(expected.size(), 2u);
  Image host = Image::of(image);
  Results r(8, 3);
  {
    host::Capture quiet;
    ASSERT_EQ(houghCircles(HOST_REF(host), 1, 30, 100, 20, 10, 60, r.capacity, r[0], r[1], r[2],
                           &r.count),
              0);
  }
  ASSERT_EQ(r.count, static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r[k][i], expected[i][k]) << i;
  // Equality with OpenCV alone would also pass if both were wrong. These flags require each drawn
  // disc to be found within 2 pixels in centre and radius, at whatever position in the list.
  bool first = false, second = false;
  for (size_t i = 0; i < expected.size(); ++i) {
    first = first || (std::hypot(r[0][i] - 70, r[1][i] - 80) < 2 && std::abs(r[2][i] - 40) < 2);
    second = second || (std::hypot(r[0][i] - 190, r[1][i] - 120) < 2 && std::abs(r[2][i] - 25) < 2);
  }
  EXPECT_TRUE(first && second);
}

// OpenCV's memory grows with maxRadius: beyond the image's diagonal nothing more is found, so a
// far larger radius gives what OpenCV gives for a radius just beyond the diagonal, at no cost.
TEST(MeasureHoughCircles, RadiiBeyondTheDiagonalFindWhatOpenCVFinds) {
  // An 80 x 60 image has a diagonal of exactly 100 pixels, the bound that the radii below are
  // chosen around.
  cv::Mat image(60, 80, CV_8UC1, cv::Scalar(0));
  cv::circle(image, {40, 30}, 15, cv::Scalar(255), cv::FILLED);
  std::vector<cv::Vec3f> expected;
  cv::HoughCircles(image, expected, cv::HOUGH_GRADIENT, 1, 1, 100, 10, 0, 400);
  ASSERT_FALSE(expected.empty());
  Image host = Image::of(image);
  // The last value is the largest 32-bit integer, where even adding 1 to the radius would
  // overflow.
  for (int32_t maxRadius : {400, 100000000, std::numeric_limits<int32_t>::max()}) {
    Results r(64, 3);
    host::Capture quiet;
    ASSERT_EQ(houghCircles(HOST_REF(host), 1, 1, 100, 10, 0, maxRadius, r.capacity, r[0], r[1],
                           r[2], &r.count),
              0);
    ASSERT_EQ(r.count, static_cast<int32_t>(expected.size())) << maxRadius;
    // The count may exceed the 64 slots, so only the stored results are compared.
    for (size_t i = 0; i < std::min<size_t>(expected.size(), 64); ++i)
      EXPECT_EQ(r[2][i], expected[i][2]) << maxRadius;
  }
  Results none(4, 3);
  host::Capture quiet;
  // The smallest radius allowed, 101, is already longer than the diagonal. That is a search
  // without results and not a bad argument, so the status is 0.
  ASSERT_EQ(houghCircles(HOST_REF(host), 1, 1, 100, 10, 101, 200, none.capacity, none[0], none[1],
                         none[2], &none.count),
            0);
  EXPECT_EQ(none.count, 0) << "no circle beyond the diagonal";
}

struct HoughRefusal {
  const char* what;
  bool circles;
  int type;
  // The two functions share these slots to fit one table, so a value's meaning depends on the
  // circles flag.
  double a, b, c, d;  // lines: rho, theta, minLength, maxGap; circles: dp, minDistance, thresholds
  int32_t e, f;       // lines: threshold, unused; circles: minRadius, maxRadius
  int32_t capacity, status;
};

void PrintTo(const HoughRefusal& c, std::ostream* os) { *os << c.what; }

class MeasureHoughRefusals : public ::testing::TestWithParam<HoughRefusal> {};

TEST_P(MeasureHoughRefusals, ChangeNothing) {
  const HoughRefusal& c = GetParam();
  Image image = Image::of(cv::Mat(40, 50, c.type, cv::Scalar::all(255)));
  Results r(2, 4);
  host::Capture quiet;
  // The line call takes its threshold from e before the two lengths in c and d, so the arguments
  // do not follow the field order. The capacity comes from the case, while the arrays hold two
  // slots.
  const int32_t status = c.circles ? houghCircles(HOST_REF(image), c.a, c.b, c.c, c.d, c.e, c.f,
                                                  c.capacity, r[0], r[1], r[2], &r.count)
                                   : houghLines(HOST_REF(image), c.a, c.b, c.e, c.c, c.d,
                                                c.capacity, r[0], r[1], r[2], r[3], &r.count);
  EXPECT_EQ(status, c.status) << c.what;
  EXPECT_EQ(r.count, -1);
  // Not a single slot may have been written, starting from the first.
  EXPECT_TRUE(r.unwrittenFrom(0));
}

// The first line case is wrong in everything at once and the first circle case also has dp 0; both
// expect 22, so the type comes first. A theta of 1e-9 would need about 3.1 billion directions for
// half a turn, too many for a signed 32-bit count, and a rho of 1000 far exceeds the 50 x 40
// image's diagonal of about 64.
INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, MeasureHoughRefusals,
    ::testing::Values(
        HoughRefusal{"lines on type 5", false, CV_32FC1, 0, 0, -1, -1, 0, 0, -1, 22},
        HoughRefusal{"rho 0", false, CV_8UC1, 0, 0.1, 0, 0, 1, 0, 2, 21},
        HoughRefusal{"theta negative", false, CV_8UC1, 1, -0.1, 0, 0, 1, 0, 2, 21},
        HoughRefusal{"theta too fine", false, CV_8UC1, 1, 1e-9, 0, 0, 1, 0, 2, 21},
        HoughRefusal{"rho wider than the image", false, CV_8UC1, 1000, 0.1, 0, 0, 1, 0, 2, 21},
        HoughRefusal{"threshold 0", false, CV_8UC1, 1, 0.1, 0, 0, 0, 0, 2, 21},
        HoughRefusal{"minLength negative", false, CV_8UC1, 1, 0.1, -1, 0, 1, 0, 2, 21},
        HoughRefusal{"maxGap not a number", false, CV_8UC1, 1, 0.1, 0, NAN, 1, 0, 2, 21},
        HoughRefusal{"lines, capacity negative", false, CV_8UC1, 1, 0.1, 0, 0, 1, 0, -1, 21},
        HoughRefusal{"circles on type 16", true, CV_8UC3, 0, 1, 1, 1, 0, 0, 2, 22},
        HoughRefusal{"dp 0", true, CV_8UC1, 0, 1, 1, 1, 0, 0, 2, 21},
        HoughRefusal{"minDistance 0", true, CV_8UC1, 1, 0, 1, 1, 0, 0, 2, 21},
        HoughRefusal{"edgeThreshold 0", true, CV_8UC1, 1, 1, 0, 1, 0, 0, 2, 21},
        HoughRefusal{"centreThreshold negative", true, CV_8UC1, 1, 1, 1, -1, 0, 0, 2, 21},
        HoughRefusal{"minRadius negative", true, CV_8UC1, 1, 1, 1, 1, -1, 0, 2, 21},
        HoughRefusal{"maxRadius below minRadius", true, CV_8UC1, 1, 1, 1, 1, 5, 4, 2, 21},
        HoughRefusal{"maxRadius negative", true, CV_8UC1, 1, 1, 1, 1, 0, -1, 2, 21},
        HoughRefusal{"circles, capacity negative", true, CV_8UC1, 1, 1, 1, 1, 0, 0, -1, 21}));

}  // namespace
