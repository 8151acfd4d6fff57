// The regions chain as a host drives it: a polygon becomes a mask and a rectangle, the rectangle
// crops, the mask selects and measures, on a real photograph.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "calls.h"
#include "host.h"

namespace {

using host::Image;
using regions_test::quietly;

TEST(RegionsChain, PolygonMaskCropsItsBoxAndSelectsWhatStatisticsMeasures) {
  const cv::Mat colour = cv::imread(host::dataPath("regions/fruits.jpg"), cv::IMREAD_COLOR);
  ASSERT_FALSE(colour.empty());
  cv::Mat grey;
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  const std::vector<cv::Point> polygon{{120, 60}, {400, 90}, {350, 300}, {200, 410}, {90, 250}};
  std::vector<int32_t> points;
  for (const cv::Point& p : polygon) points.insert(points.end(), {p.x, p.y});

  Image mask(grey.cols, grey.rows, 0);
  double area = 0, length = 0;
  ASSERT_EQ(
      quietly([&] { return maskFromContour(HOST_REF(mask), points.data(), 5, &area, &length); }),
      0);
  const cv::Mat maskPixels = mask.pixels();
  EXPECT_EQ(area, cv::contourArea(polygon));

  // The rectangle crops exactly the box of the polygon's pixels.
  const int32_t corners[4] = {points[0], points[1], points[2], points[3]};
  Image cropped = Image::of(maskPixels);
  ASSERT_EQ(quietly([&] { return cropImage(HOST_REF(cropped), corners); }), 0);
  const cv::Rect box = cv::boundingRect(maskPixels);
  EXPECT_EQ(cv::Rect(corners[0], corners[1], cropped.width, cropped.height), box);
  EXPECT_EQ(cv::countNonZero(cropped.pixels()), cv::countNonZero(maskPixels));

  // The mask selects the pixels that statistics measures, also after ROIFromMask.
  cv::Scalar mean, deviation;
  cv::meanStdDev(grey, mean, deviation, maskPixels);
  Image image = Image::of(grey);
  double m, s, lo, hi, count;
  ASSERT_EQ(quietly([&] {
              return statistics(HOST_REF(image), HOST_REF(mask), &m, &s, &lo, &hi, &count);
            }),
            0);
  EXPECT_DOUBLE_EQ(m, mean[0]);
  EXPECT_DOUBLE_EQ(s, deviation[0]);
  EXPECT_EQ(count, cv::countNonZero(maskPixels));

  Image selected = Image::of(colour);
  ASSERT_EQ(quietly([&] { return ROIFromMask(HOST_REF(selected), HOST_REF(mask)); }), 0);
  cv::Mat kept = cv::Mat::zeros(colour.size(), CV_8UC3);
  colour.copyTo(kept, maskPixels);
  EXPECT_EQ(cv::norm(selected.pixels(), kept, cv::NORM_INF), 0.0);
}

}  // namespace
