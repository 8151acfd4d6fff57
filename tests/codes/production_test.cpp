// readCodes as a production line uses it: a label cut from the camera picture reads as the whole
// picture did, a code is given once however many scans read it, and the codes makeCode writes at
// its largest modules and symbols are read back.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "codes.h"

namespace {

using codes_test::made;
using codes_test::readAll;
using codes_test::Reading;

// A picture with noise of the given sigma added (rounded and saturated as OpenCV converts).
cv::Mat noisy(const cv::Mat& picture, double sigma, uint64_t seed) {
  cv::Mat noise(picture.size(), CV_32F), values, out;
  cv::RNG rng(seed);
  rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
  picture.convertTo(values, CV_32F);
  values += noise;
  values.convertTo(out, CV_8U);
  return out;
}

// ---- one code given once --------------------------------------------------------------------

// A short Code 128 with modules of two pixels on a white noisy picture: the turned scans read it
// again on a line or two, which used to come back as a second result at a point near its end.
TEST(CodesOnce, ACodeReadByManyScansIsGivenOnce) {
  const cv::Mat code = made(OCUVEX_CODE_CODE_128, "T3", 2, 10);
  ASSERT_FALSE(code.empty());
  int twice = 0;
  for (uint64_t seed = 0; seed < 40; ++seed) {
    cv::Mat white(480, 640, CV_8UC1, cv::Scalar(255));
    code.copyTo(white(cv::Rect(cv::Point(200, 200), code.size())));
    const Reading r = readAll(noisy(white, 8, seed));
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(r.count, 1) << "picture " << seed;
    twice += r.count > 1;
  }
  EXPECT_EQ(twice, 0) << "pictures with the code given more than once";
}

// The same code at two places is two results, each with its own outline.
TEST(CodesOnce, TheSameCodeAtTwoPlacesIsTwoCodes) {
  const struct {
    int32_t format;
    const char* text;
    int32_t module, quiet;
  } cases[] = {{OCUVEX_CODE_CODE_128, "T3", 2, 10},
               {OCUVEX_CODE_EAN_13, "4006381333931", 2, 11},
               {OCUVEX_CODE_QR, "twice", 3, 4},
               {OCUVEX_CODE_DATA_MATRIX, "twice", 4, 2}};
  for (const auto& c : cases) {
    const cv::Mat code = made(c.format, c.text, c.module, c.quiet);
    ASSERT_FALSE(code.empty());
    cv::Mat white(code.rows + 40, 2 * code.cols + 40, CV_8UC1, cv::Scalar(255));
    code.copyTo(white(cv::Rect(cv::Point(0, 0), code.size())));
    code.copyTo(white(cv::Rect(cv::Point(code.cols + 40, 40), code.size())));
    const Reading r = readAll(noisy(white, 4, 7));
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.count, 2) << c.text;
    for (const auto& f : r.codes) EXPECT_EQ(f.text, c.text);
    // Left to right within each half of the picture.
    const double middle = code.cols + 20;
    EXPECT_NE(r.codes[0].corners[0] < middle, r.codes[1].corners[0] < middle) << c.text;
  }
}

// ---- the outline of a one-dimensional code ----------------------------------------------------

// The corners of a barcode laid turned onto a white picture enclose every one of its bars'
// pixels, and lie no more than a module and a pixel beyond the bars.
TEST(CodesOutline, ABarcodesCornersAreARectangleAroundItsBars) {
  for (int32_t format : {OCUVEX_CODE_CODE_128, OCUVEX_CODE_EAN_13}) {
    const char* text = format == OCUVEX_CODE_EAN_13 ? "5901234123457" : "LOT-2026-12-25";
    const int32_t module = 3;
    const cv::Mat code = made(format, text, module, 11);
    for (double angle : {0.0, 7.0, 30.0, 90.0, 148.0, 200.0, 333.0}) {
      cv::Mat turn = cv::getRotationMatrix2D(
          cv::Point2f((code.cols - 1) / 2.0f, (code.rows - 1) / 2.0f), angle, 1);
      turn.at<double>(0, 2) += 700 - code.cols / 2.0;
      turn.at<double>(1, 2) += 600 - code.rows / 2.0;
      cv::Mat picture;
      cv::warpAffine(code, picture, turn, cv::Size(1400, 1200), cv::INTER_LINEAR,
                     cv::BORDER_CONSTANT, cv::Scalar(255));
      const Reading r = readAll(picture, format);
      ASSERT_EQ(r.status, 0);
      ASSERT_EQ(r.count, 1) << text << " turned " << angle;
      std::vector<cv::Point2f> outline;
      for (int i = 0; i < 4; ++i)
        outline.emplace_back(static_cast<float>(r.codes[0].corners[2 * i]),
                             static_cast<float>(r.codes[0].corners[2 * i + 1]));
      // Clockwise on the screen (y down), a rectangle.
      EXPECT_GT(cv::contourArea(outline, true), 0) << angle;
      const cv::Point2f side0 = outline[1] - outline[0], side1 = outline[2] - outline[1];
      EXPECT_NEAR(side0.dot(side1) / (cv::norm(side0) * cv::norm(side1)), 0, 1e-6) << angle;
      // The bars' pixels (those clearly dark) all inside, up to half a pixel.
      std::vector<cv::Point> dark;
      cv::findNonZero(picture < 100, dark);
      double outside = 0;
      for (const cv::Point& p : dark)
        outside = std::min(outside, cv::pointPolygonTest(outline, p, true));
      EXPECT_GE(outside, -0.75) << text << " turned " << angle;
      // And the outline tight around them: its area at most that of the bars' rectangle grown
      // by a module and a pixel each way.
      const cv::RotatedRect bars = cv::minAreaRect(dark);
      const double grown =
          (bars.size.width + 2 * (module + 1)) * (bars.size.height + 2 * (module + 1));
      EXPECT_LE(cv::contourArea(outline), grown) << text << " turned " << angle;
    }
  }
}

// ---- a label cut from the picture -------------------------------------------------------------

// A code laid turned, small and noisy onto the photograph, and the label around it cut out as a
// host cuts it: what the whole picture gives, the cut-out gives too, at the same place.
struct Label {
  int32_t format;
  const char* text;
  double module, angle, noise;
};

void PrintTo(const Label& c, std::ostream* os) {
  *os << c.text << " module " << c.module << " turned " << c.angle << " noise " << c.noise;
}

class CodesCutOut : public ::testing::TestWithParam<Label> {};

TEST_P(CodesCutOut, ReadsAsTheWholePictureDid) {
  const Label& c = GetParam();
  const int32_t quiet = codes_test::standardQuietZone(c.format);
  const cv::Mat code = made(c.format, c.text, 8, quiet);
  ASSERT_FALSE(code.empty());
  cv::Mat photo = cv::imread(host::dataPath("measure/fruits.jpg"), cv::IMREAD_GRAYSCALE), whole;
  cv::resize(photo, whole, cv::Size(1280, 960), 0, 0, cv::INTER_LINEAR);
  const double scale = c.module / 8;
  cv::Mat turn = cv::getRotationMatrix2D(
      cv::Point2f((code.cols - 1) / 2.0f, (code.rows - 1) / 2.0f), c.angle, scale);
  turn.at<double>(0, 2) += 640 - (code.cols - 1) / 2.0;
  turn.at<double>(1, 2) += 480 - (code.rows - 1) / 2.0;
  cv::Mat smooth;
  cv::GaussianBlur(code, smooth, cv::Size(), 0.35 / scale);
  cv::warpAffine(smooth, whole, turn, whole.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
  whole = noisy(whole, c.noise, 11);
  // The label: the code's picture with its quiet zone and a few pixels more.
  std::vector<cv::Point2f> corners = {{0, 0},
                                      {static_cast<float>(code.cols), 0},
                                      {static_cast<float>(code.cols),
                                       static_cast<float>(code.rows)},
                                      {0, static_cast<float>(code.rows)}},
                           placed;
  cv::transform(corners, placed, turn);
  const cv::Rect label =
      (cv::boundingRect(placed) + cv::Size(8, 8) - cv::Point(4, 4)) & cv::Rect(0, 0, 1280, 960);
  ASSERT_LT(std::max(label.width, label.height), 512) << "a label smaller than the read side";

  const Reading all = readAll(whole, c.format);
  ASSERT_EQ(all.status, 0);
  ASSERT_EQ(all.count, 1) << "the whole picture reads it";
  const Reading cut = readAll(whole(label).clone(), c.format);
  ASSERT_EQ(cut.status, 0);
  ASSERT_EQ(cut.count, 1);
  EXPECT_EQ(cut.codes[0].text, all.codes[0].text);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(cut.codes[0].corners[2 * i] + label.x, all.codes[0].corners[2 * i], 1.5) << i;
    EXPECT_NEAR(cut.codes[0].corners[2 * i + 1] + label.y, all.codes[0].corners[2 * i + 1], 1.5)
        << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    TurnedSmallNoisy, CodesCutOut,
    ::testing::Values(Label{OCUVEX_CODE_CODE_128, "LOT-2026-12-25", 2, 0, 8},
                      Label{OCUVEX_CODE_CODE_128, "LOT-2026-12-25", 2, 9, 8},
                      Label{OCUVEX_CODE_CODE_128, "LOT-2026-12-25", 2, 31, 6},
                      Label{OCUVEX_CODE_CODE_128, "SN 0042-7731", 2, 58, 8},
                      Label{OCUVEX_CODE_CODE_128, "SN 0042-7731", 2.5, 122, 10},
                      Label{OCUVEX_CODE_EAN_13, "4006381333931", 2, 17, 8},
                      Label{OCUVEX_CODE_EAN_13, "4006381333931", 2.5, 200, 6},
                      Label{OCUVEX_CODE_QR, "https://ocuvex.example/part/4711", 3, 25, 8},
                      Label{OCUVEX_CODE_DATA_MATRIX, "PCB-0815-REV-C", 3, 40, 8},
                      Label{OCUVEX_CODE_DATA_MATRIX, "PCB-0815-REV-C", 4, 100, 10}));

// ---- the largest modules and symbols makeCode writes --------------------------------------------

struct Written {
  const char* what;
  std::string text;
  int32_t module, quiet;
};

void PrintTo(const Written& c, std::ostream* os) { *os << c.what; }

class CodesDataMatrixReadBack : public ::testing::TestWithParam<Written> {};

TEST_P(CodesDataMatrixReadBack, ReadsTheTextItWasWrittenWith) {
  const Written& c = GetParam();
  const cv::Mat code = made(OCUVEX_CODE_DATA_MATRIX, c.text, c.module, c.quiet);
  ASSERT_FALSE(code.empty());
  host::Image image = host::Image::of(code);
  std::vector<char> text(4096, 'x');
  int32_t kind = -1, count = -1;
  double corners[8];
  {
    host::Capture quiet;
    ASSERT_EQ(readCodes(HOST_REF(image), 0, 1, 4096, text.data(), &kind, corners, &count), 0);
  }
  ASSERT_EQ(count, 1);
  EXPECT_EQ(kind, OCUVEX_CODE_DATA_MATRIX);
  EXPECT_EQ(std::string(text.data()), c.text);
  const double q = c.quiet * c.module - 0.5, far = code.cols - 0.5 - c.quiet * c.module;
  const double expected[8] = {q, q, far, q, far, far, q, far};
  // Large modules are searched with pixels skipped: the corners come within a module.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(corners[i], expected[i], c.module) << i;
}

std::string digits(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    LargestModulesAndSymbols, CodesDataMatrixReadBack,
    ::testing::Values(Written{"module 64, quiet zone 1", "PCB-0815-REV-C", 64, 1},
                      Written{"module 40, quiet zone 2", "PCB-0815-REV-C", 40, 2},
                      Written{"144 x 144 symbol, module 8", digits(3116), 8, 1},
                      Written{"144 x 144 symbol, module 3", digits(3116), 3, 1}));

}  // namespace
