// Industrial cameras' pixel formats as the library's images, on frames made here: a colour scene
// sampled through each Bayer pattern must come back as the scene (flat areas demosaic exactly),
// and packed RGB must come back blue first. The fake camera cannot show this: its Bayer frames are
// a grey ramp, and two of its patterns are swapped.
#include "io/camera_pixels.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace {

namespace px = ocuvex::camera_pixels;

// Four flat blocks of distinct colours (blue, green, red order).
cv::Mat scene() {
  cv::Mat bgr(32, 32, CV_8UC3);
  bgr(cv::Rect(0, 0, 16, 16)).setTo(cv::Scalar(20, 90, 200));
  bgr(cv::Rect(16, 0, 16, 16)).setTo(cv::Scalar(180, 40, 60));
  bgr(cv::Rect(0, 16, 16, 16)).setTo(cv::Scalar(70, 220, 30));
  bgr(cv::Rect(16, 16, 16, 16)).setTo(cv::Scalar(240, 240, 240));
  return bgr;
}

struct BayerCase {
  const char* name;
  uint32_t format;
  const char* pattern;  // colours of the 2x2 cell: top left, top right, bottom left, bottom right
};

// The scene as a sensor with `pattern` sees it: one colour per pixel.
cv::Mat mosaic(const cv::Mat& bgr, const char* pattern) {
  cv::Mat raw(bgr.size(), CV_8UC1);
  for (int y = 0; y < bgr.rows; ++y)
    for (int x = 0; x < bgr.cols; ++x) {
      const char colour = pattern[(y % 2) * 2 + x % 2];
      const int channel = colour == 'B' ? 0 : colour == 'G' ? 1 : 2;
      raw.at<uint8_t>(y, x) = bgr.at<cv::Vec3b>(y, x)[channel];
    }
  return raw;
}

class BayerFrames : public ::testing::TestWithParam<BayerCase> {};

TEST_P(BayerFrames, DemosaicToTheSceneInBlueGreenRedOrder) {
  const cv::Mat truth = scene();
  const cv::Mat raw = mosaic(truth, GetParam().pattern);
  const cv::Mat image = px::image(GetParam().format, raw.data, raw.total(), raw.cols, raw.rows);
  ASSERT_EQ(image.type(), CV_8UC3);
  ASSERT_EQ(image.size(), truth.size());
  // Away from the blocks' edges and the frame's border, every pixel is the scene's.
  for (const cv::Rect inner : {cv::Rect(3, 3, 10, 10), cv::Rect(19, 3, 10, 10),
                               cv::Rect(3, 19, 10, 10), cv::Rect(19, 19, 10, 10)})
    EXPECT_EQ(cv::norm(image(inner), truth(inner), cv::NORM_INF), 0) << inner;
}

INSTANTIATE_TEST_SUITE_P(Patterns, BayerFrames,
                         ::testing::Values(BayerCase{"RG", px::kBayerRg8, "RGGB"},
                                           BayerCase{"BG", px::kBayerBg8, "BGGR"},
                                           BayerCase{"GR", px::kBayerGr8, "GRBG"},
                                           BayerCase{"GB", px::kBayerGb8, "GBRG"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraPixels, PackedRgbComesBackBlueFirst) {
  const cv::Mat truth = scene();
  cv::Mat rgb;
  cv::cvtColor(truth, rgb, cv::COLOR_BGR2RGB);
  const cv::Mat image = px::image(px::kRgb8, rgb.data, rgb.total() * 3, rgb.cols, rgb.rows);
  ASSERT_EQ(image.type(), CV_8UC3);
  EXPECT_EQ(cv::norm(image, truth, cv::NORM_INF), 0);
}

TEST(CameraPixels, MonochromeKeepsItsValuesInEightOrSixteenBits) {
  cv::Mat eight(4, 6, CV_8UC1), sixteen(4, 6, CV_16UC1);
  cv::randu(eight, 0, 256);
  cv::randu(sixteen, 0, 4096);
  const cv::Mat mono8 = px::image(px::kMono8, eight.data, eight.total(), 6, 4);
  ASSERT_EQ(mono8.type(), CV_8UC1);
  EXPECT_EQ(cv::norm(mono8, eight, cv::NORM_INF), 0);
  for (const uint32_t format : {px::kMono10, px::kMono12, px::kMono16}) {
    const cv::Mat mono = px::image(format, sixteen.data, sixteen.total() * 2, 6, 4);
    ASSERT_EQ(mono.type(), CV_16UC1);
    EXPECT_EQ(cv::norm(mono, sixteen, cv::NORM_INF), 0);
  }
  // The image owns its pixels: the frame's buffer goes back to the camera.
  EXPECT_NE(mono8.data, eight.data);
}

TEST(CameraPixels, ShortFramesAndOtherFormatsGiveNoImage) {
  const cv::Mat raw(4, 6, CV_16UC1, cv::Scalar(1));
  EXPECT_TRUE(px::image(px::kMono16, raw.data, raw.total() * 2 - 1, 6, 4).empty());
  EXPECT_TRUE(px::image(px::kRgb8, raw.data, raw.total() * 2, 6, 4).empty());
  EXPECT_TRUE(px::image(0x010C0004u /* Mono10Packed */, raw.data, raw.total() * 2, 6, 4).empty());
  EXPECT_FALSE(px::taken(0x010C0004u));
}

}  // namespace
