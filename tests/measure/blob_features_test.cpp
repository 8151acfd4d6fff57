// measureBlobs called as a host calls it: each blob's features against OpenCV called directly on
// that blob's own mask (cv::connectedComponentsWithStats, cv::findContours, cv::arcLength,
// cv::moments), the same blobs as analyzeBlobs gives, shapes whose features are known, and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "host.h"

namespace {

using host::Image;

struct Features {
  explicit Features(int32_t capacity)
      : capacity(capacity), values(capacity * OCUVEX_BLOB_FEATURES, -7) {}
  const double* operator[](int i) const { return values.data() + i * OCUVEX_BLOB_FEATURES; }
  int32_t capacity;
  std::vector<double> values;
  int32_t count = -1;
};

int32_t measure(Image& image, int32_t connectivity, double minArea, double maxArea, Features& f) {
  host::Capture quiet;
  return measureBlobs(HOST_REF(image), connectivity, minArea, maxArea, f.capacity, f.values.data(),
                      &f.count);
}

// The features as OpenCV gives them for the component `label` of the image's own labelling.
std::vector<double> expectedFeatures(const cv::Mat& labels, const cv::Mat& stats,
                                     const cv::Mat& centroids, int label) {
  const cv::Mat mask = labels == label;
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  cv::findContours(mask, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
  double perimeter = 0;
  int holes = 0, outer = 0;
  for (size_t i = 0; i < contours.size(); ++i)
    if (hierarchy[i][3] < 0)
      perimeter += cv::arcLength(contours[i], true), ++outer;
    else
      ++holes;
  EXPECT_EQ(outer, 1);
  const cv::Moments m = cv::moments(mask, true);
  const double area = stats.at<int>(label, cv::CC_STAT_AREA);
  // The eigenvalues of the second moments over the area.
  cv::Mat covariance = (cv::Mat_<double>(2, 2) << m.mu20, m.mu11, m.mu11, m.mu02) / area, lambda;
  cv::eigen(covariance, lambda);
  const int left = stats.at<int>(label, cv::CC_STAT_LEFT),
            top = stats.at<int>(label, cv::CC_STAT_TOP),
            width = stats.at<int>(label, cv::CC_STAT_WIDTH),
            height = stats.at<int>(label, cv::CC_STAT_HEIGHT);
  const bool border =
      left == 0 || top == 0 || left + width == labels.cols || top + height == labels.rows;
  return {area,
          centroids.at<double>(label, 0),
          centroids.at<double>(label, 1),
          double(left),
          double(top),
          double(width),
          double(height),
          perimeter,
          perimeter > 0 ? 4 * CV_PI * area / (perimeter * perimeter) : 0,
          0.5 * std::atan2(2 * m.mu11, m.mu20 - m.mu02) * 180 / CV_PI,
          4 * std::sqrt(lambda.at<double>(0)),
          4 * std::sqrt(std::max(0.0, lambda.at<double>(1))),
          border ? 1.0 : 0.0,
          double(holes)};
}

// Filled ellipses at many angles, rings, rectangles with holes, single pixels, shapes cut by the
// border.
cv::Mat scene() {
  cv::Mat image(200, 300, CV_8UC1, cv::Scalar(0));
  cv::RNG random(35);
  for (int i = 0; i < 40; ++i)
    cv::ellipse(image, {random.uniform(0, 300), random.uniform(0, 200)},
                {random.uniform(1, 16), random.uniform(1, 10)}, random.uniform(0.0, 180.0), 0, 360,
                cv::Scalar(255), cv::FILLED);
  cv::circle(image, {150, 100}, 20, cv::Scalar(255), 5);
  cv::rectangle(image, {20, 150}, {80, 190}, cv::Scalar(255), cv::FILLED);
  cv::rectangle(image, {30, 160}, {40, 170}, cv::Scalar(0), cv::FILLED);
  cv::rectangle(image, {50, 160}, {60, 175}, cv::Scalar(0), cv::FILLED);
  for (int i = 0; i < 20; ++i)
    image.at<uint8_t>(random.uniform(0, 200), random.uniform(0, 300)) = 255;
  cv::Mat textured;
  cv::threshold(cv::imread(host::dataPath("measure/fruits.jpg"), cv::IMREAD_GRAYSCALE), textured,
                150, 255, cv::THRESH_BINARY);
  cv::Mat out = textured.clone();
  image.copyTo(out(cv::Rect(0, 0, 300, 200)));
  return out;
}

class MeasureBlobFeatures : public ::testing::TestWithParam<int32_t> {};

// Every blob: the blob analyzeBlobs gives, with the features OpenCV gives its own mask.
TEST_P(MeasureBlobFeatures, AreOpenCVsOfEachBlobsOwnMask) {
  const int32_t connectivity = GetParam();
  const cv::Mat picture = scene();
  Image image = Image::of(picture);
  Features f(4096);
  ASSERT_EQ(measure(image, connectivity, 0, 1e9, f), 0);
  cv::Mat labels, stats, centroids;
  const int n =
      cv::connectedComponentsWithStats(picture, labels, stats, centroids, connectivity, CV_32S);
  ASSERT_EQ(f.count, n - 1);
  ASSERT_LE(f.count, f.capacity);
  int holes = 0, borders = 0, dots = 0;
  for (int label = 1; label < n; ++label) {
    const std::vector<double> expected = expectedFeatures(labels, stats, centroids, label);
    const double* got = f[label - 1];
    // The moments about the bounding box's corner and about the image's differ in their last
    // bits: the minor axis of a blob one pixel thin (the root of a vanishing eigenvalue) and the
    // angle of a blob without a major axis (atan2 of two vanishing values) take those bits.
    const double major = expected[OCUVEX_BLOB_MAJOR_AXIS], minor = expected[OCUVEX_BLOB_MINOR_AXIS];
    for (int k = 0; k < OCUVEX_BLOB_FEATURES; ++k) {
      if (k == OCUVEX_BLOB_ANGLE && major - minor < 1e-6 * (1 + major)) continue;
      const double tolerance = k == OCUVEX_BLOB_MINOR_AXIS ? 1e-6 * (1 + major)
                               : k == OCUVEX_BLOB_ANGLE    ? 1e-6
                                                           : 1e-9;
      // An axis at -90 degrees is the axis at 90: a vertical blob's angle takes the sign of
      // a vanishing mu11.
      const double difference = k == OCUVEX_BLOB_ANGLE ? std::remainder(got[k] - expected[k], 180.0)
                                                       : got[k] - expected[k];
      EXPECT_NEAR(difference, 0, tolerance * (1 + std::abs(expected[k])))
          << "blob " << label << ", feature " << k << ": " << got[k] << " against " << expected[k];
    }
    holes += got[OCUVEX_BLOB_HOLES] > 0;
    borders += got[OCUVEX_BLOB_TOUCHES_BORDER] > 0;
    dots += got[OCUVEX_BLOB_AREA] == 1;
  }
  EXPECT_GT(holes, 1);
  EXPECT_GT(borders, 1);
  EXPECT_GT(dots, 1);

  // The area filter and the order are analyzeBlobs'.
  std::vector<double> area(64), cx(64), cy(64);
  std::vector<int32_t> left(64), top(64), width(64), height(64);
  int32_t count = -1;
  Features some(64);
  ASSERT_EQ(measure(image, connectivity, 30, 400, some), 0);
  {
    host::Capture quiet;
    ASSERT_EQ(analyzeBlobs(HOST_REF(image), connectivity, 30, 400, 64, area.data(), cx.data(),
                           cy.data(), left.data(), top.data(), width.data(), height.data(), &count),
              0);
  }
  ASSERT_EQ(some.count, count);
  for (int i = 0; i < std::min(count, 64); ++i) {
    EXPECT_EQ(some[i][OCUVEX_BLOB_AREA], area[i]);
    EXPECT_EQ(some[i][OCUVEX_BLOB_CENTRE_X], cx[i]);
    EXPECT_EQ(some[i][OCUVEX_BLOB_CENTRE_Y], cy[i]);
    EXPECT_EQ(some[i][OCUVEX_BLOB_LEFT], left[i]);
    EXPECT_EQ(some[i][OCUVEX_BLOB_TOP], top[i]);
    EXPECT_EQ(some[i][OCUVEX_BLOB_WIDTH], width[i]);
    EXPECT_EQ(some[i][OCUVEX_BLOB_HEIGHT], height[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Connectivities, MeasureBlobFeatures,
                         ::testing::Values(OCUVEX_CONNECTIVITY_8, OCUVEX_CONNECTIVITY_4));

// Shapes whose features are known: a 40 x 10 bar along x (angle 0, axes 4 sqrt((n^2 - 1) / 12),
// no hole), the same bar turned by 30 degrees clockwise on the screen (towards +y), a square
// frame (one hole), a single pixel (perimeter and circularity 0), a blob on the border.
TEST(MeasureBlobFeatures, KnownShapesHaveTheirAnglesAxesAndHoles) {
  cv::Mat picture(120, 160, CV_8UC1, cv::Scalar(0));
  picture(cv::Rect(10, 10, 40, 10)) = 255;
  cv::RotatedRect turned({100, 40}, {60, 12}, 30);
  cv::Point2f corners[4];
  turned.points(corners);
  std::vector<cv::Point> polygon(corners, corners + 4);
  cv::fillConvexPoly(picture, polygon, cv::Scalar(255));
  cv::rectangle(picture, {20, 70}, {60, 110}, cv::Scalar(255), 4);
  picture.at<uint8_t>(90, 100) = 255;
  picture(cv::Rect(150, 100, 10, 20)) = 255;
  Image image = Image::of(picture);
  Features f(8);
  ASSERT_EQ(measure(image, 8, 0, 1e9, f), 0);
  ASSERT_EQ(f.count, 5);
  const double* bar = f[0];
  EXPECT_EQ(bar[OCUVEX_BLOB_AREA], 400);
  EXPECT_NEAR(bar[OCUVEX_BLOB_ANGLE], 0, 1e-9);
  EXPECT_NEAR(bar[OCUVEX_BLOB_MAJOR_AXIS], 4 * std::sqrt((40 * 40 - 1) / 12.0), 1e-9);
  EXPECT_NEAR(bar[OCUVEX_BLOB_MINOR_AXIS], 4 * std::sqrt((10 * 10 - 1) / 12.0), 1e-9);
  EXPECT_EQ(bar[OCUVEX_BLOB_PERIMETER], 2 * (39 + 9));
  EXPECT_EQ(bar[OCUVEX_BLOB_HOLES], 0);
  EXPECT_EQ(bar[OCUVEX_BLOB_TOUCHES_BORDER], 0);
  const double* rotated = f[1];
  EXPECT_NEAR(rotated[OCUVEX_BLOB_ANGLE], 30, 0.5);
  // The ellipse of a rectangle's second moments: full axes 4 L / sqrt(12) of its sides L.
  EXPECT_NEAR(rotated[OCUVEX_BLOB_MAJOR_AXIS], 4 * 60 / std::sqrt(12.0), 1.5);
  EXPECT_NEAR(rotated[OCUVEX_BLOB_MINOR_AXIS], 4 * 12 / std::sqrt(12.0), 1.5);
  EXPECT_NEAR(rotated[OCUVEX_BLOB_CENTRE_X], 100, 0.5);
  const double* frame = f[2];
  EXPECT_EQ(frame[OCUVEX_BLOB_HOLES], 1);
  EXPECT_LT(frame[OCUVEX_BLOB_CIRCULARITY], 0.8);
  const double* dot = f[3];
  EXPECT_EQ(dot[OCUVEX_BLOB_AREA], 1);
  EXPECT_EQ(dot[OCUVEX_BLOB_PERIMETER], 0);
  EXPECT_EQ(dot[OCUVEX_BLOB_CIRCULARITY], 0);
  EXPECT_EQ(dot[OCUVEX_BLOB_MAJOR_AXIS], 0);
  const double* edge = f[4];
  EXPECT_EQ(edge[OCUVEX_BLOB_TOUCHES_BORDER], 1);
  EXPECT_NEAR(std::abs(edge[OCUVEX_BLOB_ANGLE]), 90, 1e-9) << "vertical: 90 or -90";
}

TEST(MeasureBlobFeatures, CapacityCutsTheListAndACallMayOnlyCount) {
  cv::Mat picture(20, 40, CV_8UC1, cv::Scalar(0));
  for (int i = 0; i < 5; ++i) picture(cv::Rect(2 + 7 * i, 5, 3, 3)) = 255;
  Image image = Image::of(picture);
  Features two(2);
  ASSERT_EQ(measure(image, 4, 0, 100, two), 0);
  EXPECT_EQ(two.count, 5);
  EXPECT_EQ(two[1][OCUVEX_BLOB_LEFT], 9);
  int32_t count = -1;
  host::Capture quiet;
  EXPECT_EQ(measureBlobs(HOST_REF(image), 8, 0, 100, 0, nullptr, &count), 0);
  EXPECT_EQ(count, 5);
}

struct BlobRefusal {
  const char* what;
  int type;
  int32_t connectivity;
  double minArea, maxArea;
  int32_t capacity, status;
};

void PrintTo(const BlobRefusal& c, std::ostream* os) { *os << c.what; }

class MeasureBlobFeaturesRefusals : public ::testing::TestWithParam<BlobRefusal> {};

TEST_P(MeasureBlobFeaturesRefusals, ChangeNothing) {
  const BlobRefusal& c = GetParam();
  Image image = Image::of(cv::Mat(10, 10, c.type, cv::Scalar::all(255)));
  Features f(2);
  {
    host::Capture quiet;
    EXPECT_EQ(measureBlobs(HOST_REF(image), c.connectivity, c.minArea, c.maxArea, c.capacity,
                           f.values.data(), &f.count),
              c.status);
  }
  EXPECT_EQ(f.count, -1);
  EXPECT_EQ(f.values, std::vector<double>(2 * OCUVEX_BLOB_FEATURES, -7));
}

INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, MeasureBlobFeaturesRefusals,
    ::testing::Values(BlobRefusal{"type 2", CV_16UC1, 5, -1, 0, -1, 22},
                      BlobRefusal{"type 16", CV_8UC3, 8, 0, 1, 1, 22},
                      BlobRefusal{"connectivity 6", CV_8UC1, 6, -1, 0, -1, 21},
                      BlobRefusal{"minArea negative", CV_8UC1, 8, -1, 0, -1, 21},
                      BlobRefusal{"maxArea below minArea", CV_8UC1, 8, 5, 4, -1, 21},
                      BlobRefusal{"maxArea not a number", CV_8UC1, 4, 0, NAN, 2, 21},
                      BlobRefusal{"capacity negative", CV_8UC1, 4, 0, 10, -1, 21}));

TEST(MeasureBlobFeatures, NullPointersAndAnImageWithoutBuffer) {
  Image image = Image::of(cv::Mat(10, 10, CV_8UC1, cv::Scalar(255)));
  int32_t count = -1;
  double features[OCUVEX_BLOB_FEATURES];
  host::Capture quiet;
  EXPECT_EQ(measureBlobs(HOST_REF(image), 8, 0, 10, 1, nullptr, &count), 2);
  EXPECT_EQ(measureBlobs(HOST_REF(image), 8, 0, 10, 1, features, nullptr), 2);
  EXPECT_EQ(count, -1);
  Image none(10, 10, 0);
  EXPECT_EQ(measureBlobs(HOST_REF(none), 8, 0, 10, 1, features, &count), 2);
}

}  // namespace
