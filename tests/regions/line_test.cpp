// extractLine called as a host calls it, checked against OpenCV's line iterator on the same data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <opencv2/imgproc.hpp>

#include "calls.h"
#include "host.h"

namespace {

using host::Image;
using regions_test::logged;
using regions_test::quietly;

// Room for the positions of the line before clipping, three samples each (the largest need).
size_t room(const int32_t line[4]) {
  // The line is x1, y1, x2, y2, and the differences are absolute because it may run in either
  // direction.
  const long dx = std::labs(static_cast<long>(line[2]) - line[0]);
  const long dy = std::labs(static_cast<long>(line[3]) - line[1]);
  // A 4-connected walk visits dx + dy + 1 positions and an 8-connected one max(dx, dy) + 1, so
  // this covers both. From (0, 0) to (3, 3) that is 7 positions, or 21 samples in colour.
  return 3 * static_cast<size_t>(dx + dy + 1);
}

struct Profile {
  int32_t status;
  std::vector<double> samples;
};

// Runs extractLine on a fresh copy of `pixels`; samples beyond the count keep a marker value.
Profile profileOf(const cv::Mat& pixels, const int32_t line[4], int connectivity) {
  Image image = Image::of(pixels);
  // The marker -7 can't occur in the test images, whose values are not negative.
  std::vector<double> samples(room(line), -7.0);
  // Starts at -1 so that a call that never writes the count can be told from one that writes 0.
  // The max with 0 below keeps the iterator and the resize valid in that case.
  int32_t count = -1;
  const int32_t status = quietly(
      [&] { return extractLine(HOST_REF(image), line, connectivity, samples.data(), &count); });
  EXPECT_TRUE(std::all_of(samples.begin() + std::max(count, 0), samples.end(),
                          [](double v) { return v == -7.0; }));
  // The count is in samples, not positions: a colour position contributes three.
  samples.resize(std::max(count, 0));
  return {status, samples};
}

// What the iterator of OpenCV itself visits, every channel of every position in walk order.
std::vector<double> iteratorProfile(const cv::Mat& pixels, const int32_t line[4],
                                    int connectivity) {
  // Widening to double is exact for the five types and lets one pointer type read them all.
  cv::Mat wide;
  pixels.convertTo(wide, CV_64F);
  // The last argument turns off left-to-right ordering, so the walk starts at the first point even
  // when it lies on the right. The iterator clips the line to the image and has count 0 when
  // nothing is left.
  cv::LineIterator it(pixels, {line[0], line[1]}, {line[2], line[3]}, connectivity, false);
  std::vector<double> out;
  for (int i = 0; i < it.count; ++i, ++it) {
    const cv::Point p = it.pos();
    // Channels are interleaved within a row: in a colour image, channel 2 of column 1 is element
    // 5.
    for (int c = 0; c < pixels.channels(); ++c)
      out.push_back(wide.ptr<double>(p.y)[p.x * pixels.channels() + c]);
  }
  return out;
}

cv::Mat numbered(int rows, int cols, int type) {
  // Numbers single elements first and groups them into channels by reshape afterwards, so
  // neighbouring channels hold different values.
  cv::Mat values(rows, cols * CV_MAT_CN(type), CV_64FC1);
  // Values run from 0.25 to 250.25 and fit 8 bits. Integer types round the quarter away, while the
  // float types keep it exactly, so an unwanted rounding there would show.
  for (int i = 0; i < static_cast<int>(values.total()); ++i) values.at<double>(i) = i % 251 + 0.25;
  cv::Mat out;
  values.reshape(CV_MAT_CN(type)).convertTo(out, type);
  return out;
}

struct LineCase {
  int32_t line[4];
  int connectivity;
  int expectedCount;  // positions of a one-channel image
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << "(" << c.line[0] << ", " << c.line[1] << ")-(" << c.line[2] << ", " << c.line[3]
      << ") connectivity " << c.connectivity;
}

class RegionsLineProfile : public ::testing::TestWithParam<LineCase> {};

TEST_P(RegionsLineProfile, FollowsOpenCVsLineIterator) {
  const LineCase c = GetParam();
  for (int type : {CV_8UC1, CV_16UC1, CV_32FC1, CV_64FC1, CV_8UC3}) {
    const cv::Mat pixels = numbered(10, 20, type);
    const Profile got = profileOf(pixels, c.line, c.connectivity);
    EXPECT_EQ(got.status, 0);
    // The hand-written count guards against an error that the call and the reference iterator
    // might share.
    EXPECT_EQ(got.samples.size(), static_cast<size_t>(c.expectedCount * CV_MAT_CN(type)));
    EXPECT_EQ(got.samples, iteratorProfile(pixels, c.line, c.connectivity)) << "type " << type;
  }
}

// From (19, 9) to (1, 2), dx is 18 and dy is 7: 19 positions with connectivity 8 and 26 with 4.
// From (-5, 4) to (4, 4), columns 0 to 4 remain. A line wholly outside is a success with no
// samples.
INSTANTIATE_TEST_SUITE_P(
    Lines, RegionsLineProfile,
    ::testing::Values(LineCase{{0, 0, 4, 0}, 8, 5}, LineCase{{4, 0, 0, 0}, 8, 5},
                      LineCase{{0, 0, 3, 3}, 8, 4}, LineCase{{0, 0, 3, 3}, 4, 7},
                      LineCase{{2, 2, 2, 2}, 8, 1}, LineCase{{2, 2, 2, 2}, 4, 1},
                      LineCase{{19, 9, 1, 2}, 8, 19}, LineCase{{19, 9, 1, 2}, 4, 26},
                      LineCase{{3, 1, 5, 9}, 4, 11},
                      // cut at the right edge: columns 15 to 19 of line 5
                      LineCase{{15, 5, 40, 5}, 8, 5}, LineCase{{-5, 4, 4, 4}, 4, 5},
                      LineCase{{30, 30, 40, 40}, 8, 0}, LineCase{{-9, -1, 25, -1}, 4, 0}));

TEST(RegionsLineSamples, ReadsColumnsInWalkOrderAndColourAsBlueGreenRed) {
  const cv::Mat grey = numbered(3, 6, CV_8UC1);
  const int32_t forward[4] = {0, 0, 4, 0};
  const int32_t backward[4] = {4, 0, 0, 0};
  EXPECT_EQ(profileOf(grey, forward, 8).samples, (std::vector<double>{0, 1, 2, 3, 4}));
  EXPECT_EQ(profileOf(grey, backward, 8).samples, (std::vector<double>{4, 3, 2, 1, 0}));

  cv::Mat colour(2, 2, CV_8UC3, cv::Scalar(1, 2, 3));
  // at takes row, then column, so this is the pixel at x = 1, the second one on the line below.
  colour.at<cv::Vec3b>(0, 1) = cv::Vec3b(4, 5, 6);
  const int32_t pair[4] = {0, 0, 1, 0};
  EXPECT_EQ(profileOf(colour, pair, 8).samples, (std::vector<double>{1, 2, 3, 4, 5, 6}));

  const int32_t point[4] = {0, 0, 0, 0};
  EXPECT_EQ(profileOf(cv::Mat(1, 1, CV_32FC1, cv::Scalar(0.25)), point, 4).samples,
            (std::vector<double>{0.25}));
}

TEST(RegionsLineSamples, LeavesTheImageAsItWas) {
  const cv::Mat pixels = numbered(10, 20, CV_16UC1);
  Image image = Image::of(pixels);
  const int64_t old = image.handle;
  const int32_t line[4] = {0, 0, 19, 9};
  std::vector<double> samples(room(line));
  int32_t count = 0;
  std::vector<std::string> lines;
  ASSERT_EQ(
      logged(lines, [&] { return extractLine(HOST_REF(image), line, 8, samples.data(), &count); }),
      0);
  // A single read and no allocation or release shows that nothing is written back to the image.
  EXPECT_EQ(lines, (std::vector<std::string>{"pointer to read from " + host::handleText(old)}));
  EXPECT_EQ(image.handle, old);
  EXPECT_EQ(cv::norm(image.pixels(), pixels, cv::NORM_INF), 0.0);
}

TEST(RegionsLineSamples, ImageWithoutBufferOrOfAnotherTypeGivesNoSamples) {
  const int32_t line[4] = {0, 0, 3, 0};
  // The initialiser sets only the first element to -7 and the rest to 0, so the check below looks
  // at samples[0].
  double samples[12] = {-7};
  int32_t count = -1;
  Image none(10, 10, 0);
  EXPECT_EQ(quietly([&] { return extractLine(HOST_REF(none), line, 8, samples, &count); }), 0);
  EXPECT_EQ(count, 0);
  Image other = Image::of(cv::Mat::ones(2, 5, CV_8UC1));
  other.type = 1;  // viewed as 8-bit signed, a type outside the table
  // Reset so that the 0 checked next must come from the second call.
  count = -1;
  EXPECT_EQ(quietly([&] { return extractLine(HOST_REF(other), line, 8, samples, &count); }), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(samples[0], -7);
}

TEST(RegionsLineSamples, RefusesAnotherConnectivityOrAMissingArrayWithoutWriting) {
  Image image = Image::of(numbered(5, 5, CV_8UC1));
  const int32_t line[4] = {0, 0, 4, 4};
  double samples[15] = {-7};
  int32_t count = -1;
  // Only 4 and 8 are accepted; their negatives and multiples are not. The count stays at -1 here,
  // whereas an image without a buffer sets it to 0.
  for (int connectivity : {0, 1, 6, -8, 16}) {
    EXPECT_EQ(
        quietly([&] { return extractLine(HOST_REF(image), line, connectivity, samples, &count); }),
        1);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(samples[0], -7);
  }
  // The connectivity is valid in these three calls, so status 2 comes from the one null pointer in
  // each.
  EXPECT_EQ(quietly([&] { return extractLine(HOST_REF(image), line, 8, nullptr, &count); }), 2);
  EXPECT_EQ(quietly([&] { return extractLine(HOST_REF(image), line, 8, samples, nullptr); }), 2);
  EXPECT_EQ(quietly([&] { return extractLine(HOST_REF(image), nullptr, 8, samples, &count); }), 2);
  EXPECT_EQ(count, -1);
}

}  // namespace
