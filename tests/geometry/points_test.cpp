// transformPoints called as a host calls it: the turn and scale of cv::getRotationMatrix2D about
// the model's centre, moved to the pose's place, and its inverse (cv::invertAffineTransform);
// the refusals change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "ocuvex.h"

namespace {

// A pose is x and y of the place where the model's centre lands, the turn in degrees and the
// scale.
struct PoseCase {
  double pose[4];
  int32_t modelWidth, modelHeight;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case with it when a
// test fails, instead of the raw bytes.
void PrintTo(const PoseCase& c, std::ostream* os) {
  *os << "pose " << c.pose[0] << ", " << c.pose[1] << ", " << c.pose[2] << " deg, scale "
      << c.pose[3] << ", model " << c.modelWidth << " x " << c.modelHeight;
}

class GeometryTransformPoints : public ::testing::TestWithParam<PoseCase> {};

// OpenCV's matrix of the same turn: getRotationMatrix2D about the model's centre m, then moved
// by c - m.
cv::Matx23d openCVPose(const PoseCase& c) {
  // The centre lies midway between the first and last pixel: 150 x 100 gives (74.5, 49.5), 151 x
  // 99 gives (75, 49). Such halves are exact in float.
  const cv::Point2f m((c.modelWidth - 1) / 2.0f, (c.modelHeight - 1) / 2.0f);
  cv::Matx23d turn = cv::getRotationMatrix2D(m, c.pose[2], c.pose[3]);
  // OpenCV's matrix leaves m where it is, so adding c - m to the last column sends m to c. For the
  // pose at (100, 50) and a 150 x 100 model that adds 25.5 and 0.5.
  turn(0, 2) += c.pose[0] - m.x;
  turn(1, 2) += c.pose[1] - m.y;
  return turn;
}

TEST_P(GeometryTransformPoints, AreOpenCVsTurnAndItsInverse) {
  const PoseCase& c = GetParam();
  // Points outside the model count too: the mapping is not clipped to its size.
  const std::vector<cv::Point2d> points = {
      {0, 0}, {c.modelWidth - 1.0, 0}, {12.25, -7.5}, {-300.4, 1e4}, {c.modelWidth / 2.0, 3}};
  std::vector<double> x, y;
  for (const cv::Point2d& p : points) x.push_back(p.x), y.push_back(p.y);
  const int32_t n = static_cast<int32_t>(points.size());
  // The call overwrites x and y, so the expected values are worked out from the untouched points.
  ASSERT_EQ(transformPoints(c.pose, c.modelWidth, c.modelHeight, 0, n, x.data(), y.data()), 0);
  std::vector<cv::Point2d> expected;
  cv::transform(points, expected, openCVPose(c));
  for (int i = 0; i < n; ++i) {
    // The tolerance grows with the coordinates: 1e-6 at the origin, about 0.01 for (-300.4, 1e4).
    const double tolerance = 1e-6 * (1 + std::abs(points[i].x) + std::abs(points[i].y));
    EXPECT_NEAR(x[i], expected[i].x, tolerance) << "point " << i;
    EXPECT_NEAR(y[i], expected[i].y, tolerance) << "point " << i;
  }
  // Back: OpenCV's inverse of the same matrix.
  cv::Matx23d inverse;
  cv::invertAffineTransform(openCVPose(c), inverse);
  // OpenCV's way back starts from its own forward result, while transformPoints gets what it wrote
  // itself, so the two round trips stay independent.
  std::vector<cv::Point2d> image = expected, back;
  cv::transform(image, back, inverse);
  ASSERT_EQ(transformPoints(c.pose, c.modelWidth, c.modelHeight, 1, n, x.data(), y.data()), 0);
  for (int i = 0; i < n; ++i) {
    const double tolerance = 1e-6 * (1 + std::abs(points[i].x) + std::abs(points[i].y));
    EXPECT_NEAR(x[i], back[i].x, tolerance) << "point " << i;
    EXPECT_NEAR(y[i], back[i].y, tolerance) << "point " << i;
    EXPECT_NEAR(x[i], points[i].x, tolerance) << "point " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Poses, GeometryTransformPoints,
                         ::testing::Values(PoseCase{{100, 50, 0, 1}, 150, 100},
                                           PoseCase{{312.7, 88.1, 30, 1}, 151, 99},
                                           PoseCase{{-20.5, 400.25, -117.3, 0.85}, 300, 200},
                                           PoseCase{{1000, 1000, 270, 2.5}, 8, 8},
                                           PoseCase{{0, 0, 1e4 + 0.5, 0.01}, 1, 1},
                                           PoseCase{{7.5, 2.5, 180, 4}, 64, 33}));

// The model's centre goes to the pose's place, and a point right of it goes up the screen when
// the pose turns by +90 degrees (counter-clockwise, y pointing down).
TEST(GeometryTransformPointsTurn, CounterClockwiseOnTheScreen) {
  // A 10 x 7 model has its centre at (4.5, 3), the first point. The second lies 1 to its right,
  // which scale 2 and the turn make 2 upwards: y = 40 - 2 = 38.
  const double pose[4] = {50, 40, 90, 2};
  double x[2] = {4.5, 5.5}, y[2] = {3, 3};
  ASSERT_EQ(transformPoints(pose, 10, 7, 0, 2, x, y), 0);
  EXPECT_NEAR(x[0], 50, 1e-12);
  EXPECT_NEAR(y[0], 40, 1e-12);
  EXPECT_NEAR(x[1], 50, 1e-12);
  EXPECT_NEAR(y[1], 38, 1e-12);
}

// The null flags replace a pointer at the call, and point becomes the last x.
struct Refusal {
  const char* what;
  double pose[4];
  int32_t modelWidth, modelHeight, inverse, n;
  double point;
  bool nullPose, nullX;
  int32_t status;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class GeometryTransformPointsRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(GeometryTransformPointsRefusals, ChangeNothing) {
  const Refusal& c = GetParam();
  // The bad value comes last, so a loop that checked and wrote point by point would already have
  // changed the first two.
  double x[3] = {1, 2, c.point}, y[3] = {4, 5, 6};
  EXPECT_EQ(transformPoints(c.nullPose ? nullptr : c.pose, c.modelWidth, c.modelHeight, c.inverse,
                            c.n, c.nullX ? nullptr : x, y),
            c.status);
  // Exact comparison is right for untouched values; the pose {1, 2, 3, 1} on a 10 x 10 model would
  // move this x from 1 to about -2.5.
  EXPECT_EQ(x[0], 1);
  EXPECT_EQ(x[1], 2);
  EXPECT_EQ(y[0], 4);
  EXPECT_EQ(y[2], 6);
}

// Rows with two faults pin the order: a negative n wins over null pointers (21), a null x over
// width 0 (2). With n = 0 null pointers are accepted, yet a given pose with scale 0 is still
// refused.
INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, GeometryTransformPointsRefusals,
    ::testing::Values(
        Refusal{"pose null", {1, 2, 3, 1}, 10, 10, 0, 3, 3, true, false, 2},
        Refusal{"x null, and width 0", {1, 2, 3, 1}, 0, 10, 0, 3, 3, false, true, 2},
        Refusal{"width 0", {1, 2, 3, 1}, 0, 10, 0, 3, 3, false, false, 21},
        Refusal{"height -1", {1, 2, 3, 1}, 10, -1, 0, 3, 3, false, false, 21},
        Refusal{"n negative, pointers null", {1, 2, 3, 1}, 10, 10, 0, -1, 3, true, true, 21},
        Refusal{"inverse 2", {1, 2, 3, 1}, 10, 10, 2, 3, 3, false, false, 21},
        Refusal{"x of the pose not a number", {NAN, 2, 3, 1}, 10, 10, 0, 3, 3, false, false, 21},
        Refusal{"angle infinite", {1, 2, INFINITY, 1}, 10, 10, 1, 3, 3, false, false, 21},
        Refusal{"scale 0", {1, 2, 3, 0}, 10, 10, 0, 3, 3, false, false, 21},
        Refusal{"scale negative", {1, 2, 3, -1}, 10, 10, 1, 3, 3, false, false, 21},
        Refusal{"scale 0, no points", {1, 2, 3, 0}, 10, 10, 0, 0, 3, false, false, 21},
        Refusal{"the last point infinite", {1, 2, 3, 1}, 10, 10, 0, 3, -INFINITY, false, false, 21},
        Refusal{"no points, nothing given", {1, 2, 3, 1}, 10, 10, 0, 0, 3, true, true, 0}));

}  // namespace
