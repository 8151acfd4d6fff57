// findShape called as a host calls it: plates drawn with exact geometry (at 8 times the size,
// reduced with INTER_AREA), turned over the whole circle, shifted by fractions of a pixel,
// scaled, blurred, noisy and unevenly lit, found at their true pose; several in one picture, one
// partly covered, one with its contrast reversed; the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "host.h"
#include "part_scene.h"

namespace {

using host::Image;
using part_scene::Camera;
using part_scene::Placement;

constexpr double kPlateWidth = 130, kPlateHeight = 80;
const cv::Size kModelSize(150, 100);
const Placement kModelPose{74.5, 49.5, 0, 1};

struct Found {
  int32_t status = -1, count = -1;
  std::vector<double> poses;
  const double* operator[](int i) const { return &poses[OCUVEX_POSE_VALUES * i]; }
};

struct Range {
  double angleStart = 0, angleExtent = 360, scaleMin = 1, scaleMax = 1, minScore = 0.5;
  int32_t polarity = OCUVEX_SHAPE_POLARITY_SAME;
};

Found find(Image& image, Image& model, const Range& range, int32_t capacity = 8) {
  Found f;
  f.poses.assign(static_cast<size_t>(std::max(capacity, 0)) * OCUVEX_POSE_VALUES, -12345.0);
  host::Capture quiet;
  f.status = findShape(HOST_REF(image), HOST_REF(model), range.angleStart, range.angleExtent,
                       range.scaleMin, range.scaleMax, range.minScore, range.polarity, capacity,
                       f.poses.data(), &f.count);
  return f;
}

// The model: the plate at its centre, unturned, as the camera sees it without noise.
Image plateModel(double blur = 1.2) {
  return Image::of(part_scene::picture(kModelSize, {kModelPose}, kPlateWidth, kPlateHeight,
                                       Camera{blur, 0, 0, 1}));
}

double angleError(double found, double truth) {
  return std::abs(std::remainder(found - truth, 360));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct AccuracyCase {
  const char* what;
  Camera camera;
  double scaleMin, scaleMax;
};

void PrintTo(const AccuracyCase& c, std::ostream* os) { *os << c.what; }

class MeasureShapeAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

// Over the whole circle, at shifts by fractions of a pixel and scales within the range searched,
// the found pose is the drawn one: position within 0.05 px (median) and 0.2 px (worst), angle
// within 0.02 degrees and 0.1 degrees, scale within 0.1 %.
TEST_P(MeasureShapeAccuracy, PoseIsTheDrawnOne) {
  const AccuracyCase& c = GetParam();
  Image model = plateModel();
  cv::RNG rng(11);
  std::vector<double> position, angle, scale;
  for (int k = 0; k < 24; ++k) {
    const double s = c.scaleMin + (c.scaleMax - c.scaleMin) * rng.uniform(0.0, 1.0);
    const Placement truth{rng.uniform(170.0, 230.0), rng.uniform(130.0, 170.0),
                          -180 + 15 * k + rng.uniform(0.0, 15.0), s};
    Camera camera = c.camera;
    camera.seed = 100 + k;
    Image scene =
        Image::of(part_scene::picture({400, 300}, {truth}, kPlateWidth, kPlateHeight, camera));
    const Found f = find(scene, model, {-180, 360, c.scaleMin, c.scaleMax, 0.5, 0});
    ASSERT_EQ(f.status, 0);
    ASSERT_EQ(f.count, 1) << "angle " << truth.angle;
    position.push_back(std::hypot(f[0][0] - truth.x, f[0][1] - truth.y));
    angle.push_back(angleError(f[0][2], truth.angle));
    scale.push_back(std::abs(f[0][3] / truth.scale - 1));
    EXPECT_GE(f[0][2], -180);
    EXPECT_LT(f[0][2], 180);
    EXPECT_GT(f[0][4], 0.8);
    EXPECT_LE(f[0][4], 1);
  }
  EXPECT_LE(median(position), 0.05);
  EXPECT_LE(*std::max_element(position.begin(), position.end()), 0.2);
  EXPECT_LE(median(angle), 0.02);
  EXPECT_LE(*std::max_element(angle.begin(), angle.end()), 0.1);
  EXPECT_LE(*std::max_element(scale.begin(), scale.end()), 0.001);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, MeasureShapeAccuracy,
    ::testing::Values(AccuracyCase{"sharp, one scale", Camera{0, 0, 0, 1}, 1, 1},
                      AccuracyCase{"camera-like, one scale", Camera{1.2, 4, 0.4, 1}, 1, 1},
                      AccuracyCase{"camera-like, scaled", Camera{1.2, 4, 0.4, 1}, 0.9, 1.1}));

const Camera kCameraLike{1.2, 4, 0.4, 7};

// A third of the plate hidden under a dark cover lowers the score by about a third; the pose
// found from the rest is still the drawn one.
TEST(MeasureShape, FoundWithAThirdCovered) {
  Image model = plateModel();
  const Placement truth{201.3, 148.6, 33.3, 1};
  cv::Mat picture =
      part_scene::picture({400, 300}, {truth}, kPlateWidth, kPlateHeight, kCameraLike);
  // The cover: the plate's right third, in plate coordinates, and beyond it.
  std::vector<cv::Point> cover;
  for (const cv::Point2d p : {cv::Point2d(kPlateWidth / 6, -70), cv::Point2d(120, -70),
                              cv::Point2d(120, 70), cv::Point2d(kPlateWidth / 6, 70)}) {
    const cv::Point2d q = part_scene::placed(truth, p);
    cover.push_back(
        cv::Point(static_cast<int>(std::lround(q.x)), static_cast<int>(std::lround(q.y))));
  }
  cv::fillConvexPoly(picture, cover, cv::Scalar(60));
  Image scene = Image::of(picture);
  const Found f = find(scene, model, {0, 360, 1, 1, 0.4, 0});
  ASSERT_EQ(f.status, 0);
  ASSERT_EQ(f.count, 1);
  EXPECT_LT(std::hypot(f[0][0] - truth.x, f[0][1] - truth.y), 0.2);
  EXPECT_LT(angleError(f[0][2], truth.angle), 0.1);
  EXPECT_GT(f[0][4], 0.45);
  EXPECT_LT(f[0][4], 0.8);
}

// A dark plate on a light ground: polarity 0 finds nothing, polarity 1 (the whole contrast
// reversed) and 2 (each point's) find it where it is, with the full score.
TEST(MeasureShape, ReversedContrastUnderPolarity1) {
  Image model = plateModel();
  const Placement truth{188.8, 141.2, -121.7, 1};
  Image scene = Image::of(part_scene::picture({400, 300}, {truth}, kPlateWidth, kPlateHeight,
                                              kCameraLike, 200, 60, 200));
  EXPECT_EQ(find(scene, model, {0, 360, 1, 1, 0.5, OCUVEX_SHAPE_POLARITY_SAME}).count, 0);
  for (int32_t polarity : {OCUVEX_SHAPE_POLARITY_WHOLE, OCUVEX_SHAPE_POLARITY_EACH}) {
    const Found f = find(scene, model, {0, 360, 1, 1, 0.5, polarity});
    ASSERT_EQ(f.status, 0);
    ASSERT_EQ(f.count, 1) << "polarity " << polarity;
    EXPECT_LT(std::hypot(f[0][0] - truth.x, f[0][1] - truth.y), 0.2);
    EXPECT_LT(angleError(f[0][2], 360 + truth.angle), 0.1);
    EXPECT_GT(f[0][4], 0.9);
  }
}

// Four plates of different contrast (so of different scores under noise) in one picture, turned
// and scaled apart: all four found, each once, strongest first; a capacity of 2 gets the two
// strongest and the count of all.
TEST(MeasureShape, SeveralPlatesStrongestFirstEachOnce) {
  Image model = plateModel();
  const std::vector<Placement> truths = {{130.2, 110.7, 12.5, 1.05},
                                         {470.6, 120.1, 200.3, 0.93},
                                         {150.4, 360.9, -75.2, 1.0},
                                         {480.5, 350.3, 95.8, 1.08}};
  cv::Mat picture(480, 640, CV_8U, cv::Scalar(0));
  for (size_t i = 0; i < truths.size(); ++i) {
    Camera camera = kCameraLike;
    camera.seed = 50 + i;
    cv::Mat one = part_scene::picture({640, 480}, {truths[i]}, kPlateWidth, kPlateHeight, camera,
                                      40, 200 - 35.0 * i, 40);
    cv::Mat mask(480, 640, CV_8U, cv::Scalar(0));
    cv::circle(mask, cv::Point(static_cast<int>(truths[i].x), static_cast<int>(truths[i].y)), 115,
               cv::Scalar(255), -1);
    one.copyTo(picture, mask);
  }
  Image scene = Image::of(picture);
  const Found f = find(scene, model, {0, 360, 0.9, 1.1, 0.6, 0});
  ASSERT_EQ(f.status, 0);
  ASSERT_EQ(f.count, 4);
  std::vector<bool> seen(truths.size(), false);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      EXPECT_GE(f[i - 1][4], f[i][4]);
    }
    for (size_t t = 0; t < truths.size(); ++t) {
      if (std::hypot(f[i][0] - truths[t].x, f[i][1] - truths[t].y) >= 0.2) continue;
      EXPECT_FALSE(seen[t]) << "plate " << t << " found twice";
      seen[t] = true;
      EXPECT_LT(angleError(f[i][2], truths[t].angle), 0.1) << "plate " << t;
      EXPECT_NEAR(f[i][3], truths[t].scale, 0.002) << "plate " << t;
    }
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 4);

  const Found two = find(scene, model, {0, 360, 0.9, 1.1, 0.6, 0}, 2);
  EXPECT_EQ(two.count, 4);
  EXPECT_EQ(two.poses, std::vector<double>(f.poses.begin(), f.poses.begin() + 10));
  int32_t count = -1;
  host::Capture quiet;
  EXPECT_EQ(
      findShape(HOST_REF(scene), HOST_REF(model), 0, 360, 0.9, 1.1, 0.6, 0, 0, nullptr, &count), 0);
  EXPECT_EQ(count, 4);
}

// The score is a mean of cosines: the same picture at a fifth of its contrast scores the same
// (within noise), where grey-value matching would not.
TEST(MeasureShape, ScoreDoesNotDependOnTheLightsStrength) {
  Image model = plateModel();
  const Placement truth{200.4, 150.2, 47.9, 1};
  cv::Mat bright = part_scene::picture({400, 300}, {truth}, kPlateWidth, kPlateHeight,
                                       Camera{1.2, 0, 0, 1}),
          dim;
  bright.convertTo(dim, CV_8U, 0.2, 10);
  Image a = Image::of(bright), b = Image::of(dim);
  const Found fa = find(a, model, {0, 360, 1, 1, 0.5, 0}),
              fb = find(b, model, {0, 360, 1, 1, 0.5, 0});
  ASSERT_EQ(fa.count, 1);
  ASSERT_EQ(fb.count, 1);
  EXPECT_NEAR(fa[0][4], fb[0][4], 0.02);
  EXPECT_LT(std::hypot(fb[0][0] - truth.x, fb[0][1] - truth.y), 0.1);
}

// Only the angles asked for are searched, and the angle given lies within them.
TEST(MeasureShape, AnglesOutsideTheRangeAreNotFound) {
  Image model = plateModel();
  const Placement truth{200.4, 150.2, 8.4, 1};
  Image scene =
      Image::of(part_scene::picture({400, 300}, {truth}, kPlateWidth, kPlateHeight, kCameraLike));
  const Found near = find(scene, model, {-10, 20, 1, 1, 0.5, 0});
  ASSERT_EQ(near.count, 1);
  EXPECT_LT(angleError(near[0][2], truth.angle), 0.1);
  const Found whole = find(scene, model, {350, 360, 1, 1, 0.5, 0});
  ASSERT_EQ(whole.count, 1);
  EXPECT_NEAR(whole[0][2], 360 + truth.angle, 0.1) << "within [350, 710)";
  EXPECT_EQ(find(scene, model, {30, 60, 1, 1, 0.5, 0}).count, 0);
  const Found fixed = find(scene, model, {8.4, 0, 1, 1, 0.5, 0});
  ASSERT_EQ(fixed.count, 1);
  EXPECT_EQ(fixed[0][2], 8.4);
  EXPECT_EQ(fixed[0][3], 1);
}

// A colour picture and model are searched on their grey images (cv::COLOR_BGR2GRAY).
TEST(MeasureShape, ColourIsSearchedOnItsGreyImage) {
  const Placement truth{190.6, 140.3, 160.2, 1};
  cv::Mat grey = part_scene::picture({400, 300}, {truth}, kPlateWidth, kPlateHeight, kCameraLike);
  cv::Mat colour, greyAgain;
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  cv::cvtColor(colour, greyAgain, cv::COLOR_BGR2GRAY);
  cv::Mat modelGrey = part_scene::picture(kModelSize, {kModelPose}, kPlateWidth, kPlateHeight,
                                          Camera{1.2, 0, 0, 1}),
          modelColour;
  cv::cvtColor(modelGrey, modelColour, cv::COLOR_GRAY2BGR);
  Image c = Image::of(colour), g = Image::of(greyAgain), mc = Image::of(modelColour),
        mg = Image::of(modelGrey);
  const Found fc = find(c, mc, {}), fg = find(g, mg, {});
  ASSERT_EQ(fc.count, 1);
  EXPECT_EQ(fc.poses, fg.poses);
}

// Points placed on the plate's drawing land on the picture's plate: the holes' centres, mapped
// by the found pose, are the drawn ones; mapped back, they are the model's again.
TEST(MeasureShape, TransformPointsPlacesToolsOnTheFoundPlate) {
  Image model = plateModel();
  const Placement truth{212.7, 139.4, -64.6, 1.06};
  Image scene =
      Image::of(part_scene::picture({400, 300}, {truth}, kPlateWidth, kPlateHeight, kCameraLike));
  const Found f = find(scene, model, {0, 360, 0.9, 1.1, 0.5, 0});
  ASSERT_EQ(f.count, 1);
  // The holes in plate coordinates (about the plate's centre), then in the model's pixels.
  const cv::Point2d holes[2] = {{-0.27 * kPlateWidth, -0.12 * kPlateHeight},
                                {0.28 * kPlateWidth, 0.18 * kPlateHeight}};
  double x[2], y[2];
  for (int i = 0; i < 2; ++i) x[i] = kModelPose.x + holes[i].x, y[i] = kModelPose.y + holes[i].y;
  ASSERT_EQ(transformPoints(f[0], kModelSize.width, kModelSize.height, 0, 2, x, y), 0);
  for (int i = 0; i < 2; ++i) {
    const cv::Point2d drawn = part_scene::placed(truth, holes[i]);
    EXPECT_LT(std::hypot(x[i] - drawn.x, y[i] - drawn.y), 0.2) << "hole " << i;
  }
  ASSERT_EQ(transformPoints(f[0], kModelSize.width, kModelSize.height, 1, 2, x, y), 0);
  EXPECT_NEAR(x[1], kModelPose.x + holes[1].x, 1e-9);
  EXPECT_NEAR(y[1], kModelPose.y + holes[1].y, 1e-9);
}

struct Refusal {
  const char* what;
  int imageType, modelType;
  cv::Size modelSize;
  Range range;
  int32_t capacity, status;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class MeasureShapeRefusals : public ::testing::TestWithParam<Refusal> {};

cv::Mat typed(cv::Mat grey, int type) {
  if (type == CV_8UC3) cv::cvtColor(grey, grey, cv::COLOR_GRAY2BGR);
  if (type == CV_16UC1 || type == CV_32FC1) grey.convertTo(grey, type);
  return grey;
}

TEST_P(MeasureShapeRefusals, ChangeNothing) {
  const Refusal& c = GetParam();
  cv::Mat picture(60, 80, CV_8U, cv::Scalar(30));
  cv::rectangle(picture, cv::Rect(20, 15, 30, 20), cv::Scalar(200), -1);
  Image image = Image::of(typed(picture, c.imageType));
  Image model = Image::of(
      typed(picture(cv::Rect(10, 8, c.modelSize.width, c.modelSize.height)).clone(), c.modelType));
  const int64_t handle = image.handle, modelHandle = model.handle;
  const Found f = find(image, model, c.range, c.capacity);
  EXPECT_EQ(f.status, c.status) << c.what;
  EXPECT_EQ(f.count, -1);
  EXPECT_TRUE(std::all_of(f.poses.begin(), f.poses.end(), [](double v) { return v == -12345.0; }));
  EXPECT_EQ(image.handle, handle);
  EXPECT_EQ(model.handle, modelHandle);
}

constexpr Range kUsual{};
Range with(double Range::*field, double value) {
  Range r;
  r.*field = value;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, MeasureShapeRefusals,
    ::testing::Values(
        Refusal{"a 16-bit image", CV_16UC1, CV_8UC1, {40, 30}, kUsual, 1, 22},
        Refusal{"a float model, and too small", CV_8UC1, CV_32FC1, {7, 30}, kUsual, 1, 22},
        Refusal{"a model 7 wide", CV_8UC1, CV_8UC1, {7, 30}, kUsual, 1, 21},
        Refusal{"a model 7 tall", CV_8UC3, CV_8UC1, {40, 7}, kUsual, 1, 21},
        Refusal{"angleStart not a number",
                CV_8UC1,
                CV_8UC1,
                {40, 30},
                with(&Range::angleStart, NAN),
                1,
                21},
        Refusal{"angleStart infinite",
                CV_8UC1,
                CV_8UC1,
                {40, 30},
                with(&Range::angleStart, INFINITY),
                1,
                21},
        Refusal{"angleExtent negative",
                CV_8UC1,
                CV_8UC1,
                {40, 30},
                with(&Range::angleExtent, -0.1),
                1,
                21},
        Refusal{"angleExtent over 360",
                CV_8UC1,
                CV_8UC3,
                {40, 30},
                with(&Range::angleExtent, 360.5),
                1,
                21},
        Refusal{"scaleMin 0", CV_8UC1, CV_8UC1, {40, 30}, with(&Range::scaleMin, 0), 1, 21},
        Refusal{"scaleMin above scaleMax",
                CV_8UC1,
                CV_8UC1,
                {40, 30},
                with(&Range::scaleMin, 1.5),
                1,
                21},
        Refusal{
            "scaleMax above 4", CV_8UC1, CV_8UC1, {40, 30}, with(&Range::scaleMax, 4.01), 1, 21},
        Refusal{"minScore 0", CV_8UC1, CV_8UC1, {40, 30}, with(&Range::minScore, 0), 1, 21},
        Refusal{
            "minScore above 1", CV_8UC1, CV_8UC1, {40, 30}, with(&Range::minScore, 1.01), 1, 21},
        Refusal{"polarity 3", CV_8UC1, CV_8UC1, {40, 30}, Range{0, 360, 1, 1, 0.5, 3}, 1, 21},
        Refusal{"polarity -1", CV_8UC1, CV_8UC1, {40, 30}, Range{0, 360, 1, 1, 0.5, -1}, 1, 21},
        Refusal{"capacity negative", CV_8UC1, CV_8UC1, {40, 30}, kUsual, -1, 21}));

TEST(MeasureShape, LargerModelFlatModelMissingPointersAndHandles) {
  cv::Mat picture(60, 80, CV_8U, cv::Scalar(30));
  cv::rectangle(picture, cv::Rect(20, 15, 30, 20), cv::Scalar(200), -1);
  Image image = Image::of(picture), model = Image::of(picture(cv::Rect(10, 8, 40, 30)).clone());
  Image wide = Image::of(cv::Mat(30, 81, CV_8U, cv::Scalar(0)));
  EXPECT_EQ(find(image, wide, {}).status, 21) << "a model wider than the image";
  Image tall = Image::of(cv::Mat(61, 20, CV_8U, cv::Scalar(0)));
  EXPECT_EQ(find(image, tall, {}).status, 21) << "a model taller than the image";

  // A flat patch has no edge points to be found: 21 and one line on standard error.
  Image flat = Image::of(cv::Mat(30, 40, CV_8U, cv::Scalar(90)));
  int32_t count = -1;
  double poses[5];
  {
    host::Capture errors(2);
    host::Capture quiet;
    EXPECT_EQ(findShape(HOST_REF(image), HOST_REF(flat), 0, 360, 1, 1, 0.5, 0, 1, poses, &count),
              21);
    quiet.text();
    EXPECT_EQ(errors.lines().size(), 1u);
  }
  EXPECT_EQ(count, -1);

  host::Capture quiet;
  EXPECT_EQ(findShape(HOST_REF(image), HOST_REF(model), 0, 360, 1, 1, 0.5, 0, 1, poses, nullptr), 2)
      << "count null";
  EXPECT_EQ(findShape(HOST_REF(image), HOST_REF(model), 0, 360, 1, 1, 0.5, 0, 1, nullptr, &count),
            2)
      << "poses null with a capacity";
  EXPECT_EQ(findShape(nullptr, &image.width, &image.height, &image.type, HOST_REF(model), 0, 360, 1,
                      1, 0.5, 0, 1, poses, &count),
            2);
  EXPECT_EQ(findShape(HOST_REF(image), &model.handle, nullptr, &model.height, &model.type, 0, 360,
                      1, 1, 0.5, 0, 1, poses, &count),
            2);
  // Handles before the types and parameters.
  ImageHandle stale = image.handle + 8;
  EXPECT_EQ(findShape(&stale, &image.width, &image.height, &image.type, HOST_REF(model), 0, 360, 1,
                      1, 0.5, 7, 1, poses, &count),
            20);
  PixelType colour = OCUVEX_BGR8;
  EXPECT_EQ(findShape(HOST_REF(image), &model.handle, &model.width, &model.height, &colour, 0, 360,
                      1, 1, 0.5, 0, 1, poses, &count),
            20)
      << "a model whose type does not fit its buffer";
  // Types before parameters; a type outside the five is 5.
  PixelType unknown = 1;
  EXPECT_EQ(findShape(HOST_REF(image), &model.handle, &model.width, &model.height, &unknown, 0, 360,
                      0, 1, 0.5, 0, 1, poses, &count),
            5);
  // An image without buffer, after the parameter checks.
  Image none(80, 60, OCUVEX_GREY8);
  EXPECT_EQ(findShape(HOST_REF(none), HOST_REF(model), 0, 360, 1, 1, 0.5, 0, 1, poses, &count), 2);
  EXPECT_EQ(findShape(HOST_REF(none), HOST_REF(model), 0, 360, 1, 1, 0.5, 9, 1, poses, &count), 21);
  EXPECT_EQ(count, -1);
}

}  // namespace
