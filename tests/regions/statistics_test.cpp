// statistics called as a host calls it, checked against OpenCV's measures on the same data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "calls.h"
#include "host.h"

namespace {

using host::Image;
using regions_test::logged;
using regions_test::quietly;

// Runs statistics on small and random images, with and without a mask, and compares the five
// measures with hand-worked values or with minMaxLoc and meanStdDev. The outputs land in a
// Measures whose fields start at -1, so a refused call can be shown to have written nothing. The
// measure helpers make the call and either hand back the logged lines or drop them. A mask without
// a buffer means the whole image, but its claimed size must still match.
struct Measures {
  double mean = -1, deviation = -1, minimum = -1, maximum = -1, count = -1;
  // Meaningful after a refused call; a successful one could in principle yield -1 for a measure.
  bool untouched() const {
    return mean == -1 && deviation == -1 && minimum == -1 && maximum == -1 && count == -1;
  }
};

int32_t measure(Image& image, Image& mask, Measures& m, std::vector<std::string>& lines) {
  return logged(lines, [&] {
    // The outputs go in the order mean, deviation, minimum, maximum, count, all as doubles, so a
    // swapped pair would compile without complaint.
    return statistics(HOST_REF(image), HOST_REF(mask), &m.mean, &m.deviation, &m.minimum,
                      &m.maximum, &m.count);
  });
}

int32_t measure(Image& image, Image& mask, Measures& m) {
  std::vector<std::string> lines;
  return measure(image, mask, m, lines);
}

TEST(RegionsStatistics, WholeImageGivesItsMeasuresAndLines) {
  Image image = Image::of((cv::Mat_<uint8_t>(2, 2) << 10, 20, 30, 40));
  Image none(2, 2, 0);
  Measures m;
  std::vector<std::string> lines;
  ASSERT_EQ(measure(image, none, m, lines), 0);
  // A missing mask is still logged as a view of pointer 0 and as a conversion from type 0 to type
  // 0.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "pointer to read from " + host::handleText(image.handle),
                       "pointer to read from 0", "Starting conversion from type 0 to type 0",
                       "Min: 10", "Max: 40", "Mean: 25", "StdDev: 11.1803"}));
  EXPECT_EQ(m.minimum, 10);
  EXPECT_EQ(m.maximum, 40);
  EXPECT_EQ(m.mean, 25);
  // The squared distances from 25 are 225, 25, 25 and 225, and their sum 500 is divided by 4, not
  // by 3: this is the population deviation.
  EXPECT_NEAR(m.deviation, std::sqrt(125.0), 1e-12);
  EXPECT_EQ(m.count, 4);
}

TEST(RegionsStatistics, MaskSelectsThePixelsMeasured) {
  Image image = Image::of((cv::Mat_<uint8_t>(2, 2) << 10, 20, 30, 40));
  // 1 and 200 must count alike. The mean of 30 and 40 is then 35, while weighting by the mask
  // would pull it close to 40.
  Image mask = Image::of((cv::Mat_<uint8_t>(2, 2) << 0, 0, 1, 200));
  const int64_t maskHandle = mask.handle;
  Measures m;
  ASSERT_EQ(measure(image, mask, m), 0);
  EXPECT_EQ(m.minimum, 30);
  EXPECT_EQ(m.maximum, 40);
  EXPECT_EQ(m.mean, 35);
  EXPECT_EQ(m.deviation, 5);
  EXPECT_EQ(m.count, 2);
  EXPECT_EQ(mask.handle, maskHandle);
}

class RegionsStatisticsTypes : public ::testing::TestWithParam<int> {};

TEST_P(RegionsStatisticsTypes, MeasuresRawValuesAsOpenCVDoes) {
  cv::Mat pixels(30, 40, GetParam());
  cv::randu(pixels, -1000, 60000);  // saturated into the integer types' ranges
  cv::Mat selection(30, 40, CV_8UC1);
  // The upper bound is exclusive, so the mask holds 0 and 1 and selects about half of the pixels.
  cv::randu(selection, 0, 2);
  double minimum, maximum;
  cv::minMaxLoc(pixels, &minimum, &maximum, nullptr, nullptr, selection);
  cv::Scalar mean, deviation;
  cv::meanStdDev(pixels, mean, deviation, selection);

  Image image = Image::of(pixels);
  Image mask = Image::of(selection);
  Measures m;
  ASSERT_EQ(measure(image, mask, m), 0);
  EXPECT_EQ(m.minimum, minimum);
  EXPECT_EQ(m.maximum, maximum);
  // Allows a few units in the last place, unlike the bitwise comparison used for whole images
  // below.
  EXPECT_DOUBLE_EQ(m.mean, mean[0]);
  EXPECT_DOUBLE_EQ(m.deviation, deviation[0]);
  EXPECT_EQ(m.count, cv::countNonZero(selection));
  // Measuring must leave the image's pixels as they were.
  EXPECT_EQ(cv::norm(image.pixels(), pixels, cv::NORM_INF), 0.0);
}

INSTANTIATE_TEST_SUITE_P(OneChannelTypes, RegionsStatisticsTypes,
                         ::testing::Values(CV_8UC1, CV_16UC1, CV_32FC1, CV_64FC1));

// Without a mask the whole image is measured as under OpenCV's mask of ones, bit for bit, also
// where OpenCV's search for the extremes finds no pixel below infinity.
struct WholeCase {
  int type;
  bool random;         // random pixels, else every pixel fill
  double fill, other;  // and one pixel in the middle other
};

void PrintTo(const WholeCase& c, std::ostream* os) {
  *os << "type " << c.type << (c.random ? " random" : " filled with ") << c.fill << " and one "
      << c.other;
}

class RegionsStatisticsWhole : public ::testing::TestWithParam<WholeCase> {};

TEST_P(RegionsStatisticsWhole, EqualsOpenCVUnderAMaskOfOnes) {
  const WholeCase c = GetParam();
  // 300 rows by 200 columns give the 60000 pixels expected in the count.
  cv::Mat pixels(300, 200, c.type);
  if (c.random)
    cv::randu(pixels, -1e6, 1e6);
  else
    pixels.setTo(c.fill);
  // The 1 x 1 matrix converts the value to the pixel type. Its size and type match the view at
  // column 100, row 150, so copyTo writes through into pixels instead of allocating.
  cv::Mat(1, 1, c.type, cv::Scalar(c.other)).copyTo(pixels(cv::Rect(100, 150, 1, 1)));
  const cv::Mat ones = cv::Mat::ones(pixels.size(), CV_8UC1);
  double minimum, maximum;
  cv::minMaxLoc(pixels, &minimum, &maximum, nullptr, nullptr, ones);
  cv::Scalar mean, deviation;
  cv::meanStdDev(pixels, mean, deviation, ones);

  Image image = Image::of(pixels);
  // Width comes first here, so 200, 300 agrees with the 300 x 200 matrix and passes the size test.
  Image none(200, 300, 0);
  Measures m;
  ASSERT_EQ(measure(image, none, m), 0);
  // Compares bits because == would call two NaNs different and 0.0 and -0.0 equal.
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  EXPECT_TRUE(same(m.minimum, minimum)) << m.minimum << " against " << minimum;
  EXPECT_TRUE(same(m.maximum, maximum)) << m.maximum << " against " << maximum;
  EXPECT_TRUE(same(m.mean, mean[0])) << m.mean << " against " << mean[0];
  EXPECT_TRUE(same(m.deviation, deviation[0])) << m.deviation << " against " << deviation[0];
  // NaN and infinite pixels are counted too.
  EXPECT_EQ(m.count, 60000);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The fill is ignored in the random cases. 1e300 squared exceeds the range of a double, so the sum
// of squares overflows and must do so just as in OpenCV. The filled cases cover images with no
// finite pixel, or with a single ordinary value among NaNs.
INSTANTIATE_TEST_SUITE_P(
    Values, RegionsStatisticsWhole,
    ::testing::Values(WholeCase{CV_8UC1, true, 0, 7}, WholeCase{CV_16UC1, true, 0, 65535},
                      WholeCase{CV_32FC1, true, 0, -3e38}, WholeCase{CV_64FC1, true, 0, 1e300},
                      WholeCase{CV_32FC1, true, 0, kNaN}, WholeCase{CV_64FC1, false, 1.5, kNaN},
                      WholeCase{CV_32FC1, false, kNaN, kNaN}, WholeCase{CV_64FC1, false, kNaN, 2},
                      WholeCase{CV_32FC1, false, kInf, kInf},
                      WholeCase{CV_64FC1, false, kInf, kNaN},
                      WholeCase{CV_64FC1, false, -kInf, kInf}));

TEST(RegionsStatistics, ColourMaskIsMeasuredThroughItsGreyValue) {
  Image image = Image::of((cv::Mat_<float>(1, 3) << 0.5f, -2.0f, 8.0f));
  cv::Mat colour(1, 3, CV_8UC3, cv::Scalar(0, 0, 1));  // grey 0: not measured
  // Green 90 becomes grey 53 and red 90 becomes grey 27, so the second and third pixels are
  // measured: (-2 + 8) / 2 is 3.
  colour.at<cv::Vec3b>(0, 1) = cv::Vec3b(0, 90, 0);
  colour.at<cv::Vec3b>(0, 2) = cv::Vec3b(0, 0, 90);
  Image mask = Image::of(colour);
  Measures m;
  std::vector<std::string> lines;
  ASSERT_EQ(measure(image, mask, m, lines), 0);
  // Must stop the test on failure, because lines[2] is read next.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Starting conversion from type 16 to type 0");
  EXPECT_EQ(m.minimum, -2);
  EXPECT_EQ(m.maximum, 8);
  EXPECT_EQ(m.mean, 3);
  EXPECT_EQ(m.count, 2);
}

struct RefusalCase {
  int imageType;
  cv::Size imageSize;
  int maskType;  // -1: no mask buffer
  cv::Size maskSize;
  int32_t status;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << "image type " << c.imageType << " " << c.imageSize << ", mask type " << c.maskType << " "
      << c.maskSize;
}

class RegionsStatisticsRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RegionsStatisticsRefusal, WritesNoOutput) {
  const RefusalCase c = GetParam();
  Image image = Image::of(cv::Mat::zeros(c.imageSize, c.imageType));
  // Without a buffer the mask still claims a size, which is what the size test sees.
  Image mask = c.maskType < 0 ? Image(c.maskSize.width, c.maskSize.height, 0)
                              : Image::of(cv::Mat::ones(c.maskSize, CV_8UC1));
  // The buffer is made as 8-bit and only relabelled, so the mask's size and memory stay valid and
  // just its type is foreign.
  if (c.maskType > 0) mask.type = c.maskType;  // a type the conversion does not handle
  Measures m;
  std::vector<std::string> lines;
  EXPECT_EQ(measure(image, mask, m, lines), c.status);
  EXPECT_TRUE(m.untouched());
  // Other lines may be logged before a refusal, but no result line may be.
  for (const std::string& line : lines) EXPECT_EQ(line.find("Min: "), std::string::npos);
}

// Sizes are width, then height: 4 x 4 differs from 5 x 4 in width and 5 x 3 in height. A colour
// image is refused with 14 whether or not a mask is given. In the last case the sizes agree, yet
// the unconverted mask type gives 8, where ROIFromMask would select all pixels.
INSTANTIATE_TEST_SUITE_P(
    Checks, RegionsStatisticsRefusal,
    ::testing::Values(RefusalCase{CV_8UC1, {5, 4}, 0, {4, 4}, 8},
                      RefusalCase{CV_8UC1, {5, 4}, 0, {5, 3}, 8},
                      RefusalCase{CV_8UC3, {5, 4}, 0, {4, 4}, 8},  // size is tested first
                      RefusalCase{CV_8UC3, {5, 4}, 0, {5, 4}, 14},
                      RefusalCase{CV_8UC3, {5, 4}, -1, {5, 4}, 14},
                      RefusalCase{CV_8UC1, {100, 100}, 1, {100, 100}, 8}));

TEST(RegionsStatistics, ImageWithoutBufferWritesNoOutput) {
  Image image(6, 5, 0);
  // 5 rows by 6 columns match the claimed 6 x 5, so the size test passes and the missing image
  // buffer gives status 2.
  Image mask = Image::of(cv::Mat::ones(5, 6, CV_8UC1));
  Measures m;
  EXPECT_EQ(measure(image, mask, m), 2);
  EXPECT_TRUE(m.untouched());
  Image none(6, 5, 0);
  EXPECT_EQ(measure(image, none, m), 8);  // the stand-in mask has the empty image's size
  // With all sizes at 0 the size test passes again, and the missing buffer is reported as 2.
  image.width = image.height = none.width = none.height = 0;
  EXPECT_EQ(measure(image, none, m), 2);
  // m is never reset, so this covers all three calls.
  EXPECT_TRUE(m.untouched());
}

TEST(RegionsStatistics, NullOutputChangesNothing) {
  Image image = Image::of(cv::Mat::ones(2, 2, CV_8UC1));
  Image none(2, 2, 0);
  double v = -1;
  std::vector<std::string> lines;
  EXPECT_EQ(
      logged(lines,
             [&] { return statistics(HOST_REF(image), HOST_REF(none), &v, &v, &v, &v, nullptr); }),
      2);
  // The four valid outputs share v, so an unchanged -1 shows that none was written before the null
  // one was noticed.
  EXPECT_EQ(v, -1);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
