// calculateContours called as a host calls it: the table's layout, and agreement with OpenCV's
// findContours (points and nesting) on the same image.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "calls.h"
#include "host.h"

namespace {

using host::Image;
using regions_test::quietly;

// Checks the 16-bit table that calculateContours fills against cv::findContours on the same
// pixels. tableOf runs the export and returns the table as a matrix, and readTable decodes that
// into the same structure openCVContours returns, so points and links compare directly. Each
// contour takes two rows, x values above y values, with three leading columns for the point count
// and the links. Further tests use small images of known nesting, or expect a refusal that leaves
// both images alone.
struct Traced {
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> links;
};

// RETR_TREE supplies the full nesting, and CHAIN_APPROX_SIMPLE keeps only the end points of
// straight runs. The links are indices into the contour list, so agreement with the table depends
// on the contour order too.
Traced openCVContours(const cv::Mat& pixels) {
  Traced t;
  cv::findContours(pixels.clone(), t.contours, t.links, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
  return t;
}

// What a host reads back out of the table, with every cell it does not describe checked for 0.
Traced readTable(const cv::Mat& table) {
  Traced t;
  EXPECT_EQ(table.type(), CV_16UC1);
  EXPECT_EQ(table.rows % 2, 0);
  // An unsigned cell cannot hold OpenCV's -1 for "no such contour", so 65535 stands for it.
  const auto link = [](uint16_t cell) { return cell == 65535 ? -1 : int{cell}; };
  for (int i = 0; i < table.rows / 2; ++i) {
    const uint16_t* xs = table.ptr<uint16_t>(2 * i);
    const uint16_t* ys = table.ptr<uint16_t>(2 * i + 1);
    const int n = xs[0];
    EXPECT_EQ(ys[0], 0);
    // Restores OpenCV's order of next, previous, first child and parent, which the table spreads
    // over two columns: next above previous, then first child above parent.
    t.links.emplace_back(link(xs[1]), link(ys[1]), link(xs[2]), link(ys[2]));
    std::vector<cv::Point> points;
    for (int k = 0; k < n; ++k) points.emplace_back(xs[3 + k], ys[3 + k]);
    // Rows are as wide as the longest contour needs, so shorter contours end in cells that must be
    // 0.
    for (int k = 3 + n; k < table.cols; ++k) EXPECT_TRUE(xs[k] == 0 && ys[k] == 0) << "padding";
    t.contours.push_back(points);
  }
  return t;
}

size_t longest(const Traced& t) {
  size_t p = 0;
  for (const auto& c : t.contours) p = std::max(p, c.size());
  return p;
}

// Runs the export on a host copy of `pixels` and checks that the input stayed as it was.
cv::Mat tableOf(const cv::Mat& pixels) {
  Image image = Image::of(pixels);
  const int64_t input = image.handle;
  Image table;
  // EXPECT rather than ASSERT, since GoogleTest's fatal assertions only compile in functions
  // returning void.
  EXPECT_EQ(quietly([&] { return calculateContours(HOST_REF(image), HOST_REF(table)); }), 0);
  // An unchanged handle shows the buffer was not replaced, and the pixel comparison below shows it
  // was not written to.
  EXPECT_EQ(image.handle, input);
  EXPECT_EQ(cv::norm(image.pixels(), pixels, cv::NORM_INF), 0.0);
  EXPECT_EQ(table.type, 2);
  return table.pixels();
}

// The square covers 2 to 13 and the hole 5 to 8 on both axes, so the hole is enclosed and yields a
// second contour.
cv::Mat squareWithHole() {
  cv::Mat pixels = cv::Mat::zeros(20, 20, CV_8UC1);
  pixels(cv::Rect(2, 2, 12, 12)).setTo(255);
  pixels(cv::Rect(5, 5, 4, 4)).setTo(0);
  return pixels;
}

TEST(RegionsContourTable, FilledSquareGivesFourCornersWithoutLinks) {
  cv::Mat pixels = cv::Mat::zeros(10, 10, CV_8UC1);
  pixels(cv::Rect(2, 2, 3, 3)).setTo(255);
  const cv::Mat table = tableOf(pixels);
  // Three leading columns plus four corner points make 7, and one contour makes 2 rows.
  ASSERT_EQ(table.size(), cv::Size(7, 2));
  const Traced expected = openCVContours(pixels);
  ASSERT_EQ(expected.contours.size(), 1u);
  std::vector<uint16_t> line0{4, 65535, 65535}, line1{0, 65535, 65535};
  for (const cv::Point& p : expected.contours[0]) {
    line0.push_back(static_cast<uint16_t>(p.x));
    line1.push_back(static_cast<uint16_t>(p.y));
  }
  EXPECT_EQ(std::vector<uint16_t>(table.ptr<uint16_t>(0), table.ptr<uint16_t>(0) + 7), line0);
  EXPECT_EQ(std::vector<uint16_t>(table.ptr<uint16_t>(1), table.ptr<uint16_t>(1) + 7), line1);
}

TEST(RegionsContourTable, HoleIsTheChildOfItsOuterBoundary) {
  const Traced got = readTable(tableOf(squareWithHole()));
  ASSERT_EQ(got.contours.size(), 2u);
  // Finds the outer boundary by its missing parent instead of assuming which contour comes first;
  // with two contours, 1 - outer is the other.
  const int outer = got.links[0][3] == -1 ? 0 : 1;
  const int hole = 1 - outer;
  EXPECT_EQ(got.links[outer][3], -1);
  EXPECT_EQ(got.links[outer][2], hole);
  EXPECT_EQ(got.links[hole][3], outer);
}

TEST(RegionsContourTable, SeparateBlobsAreLinkedAtOneLevel) {
  cv::Mat pixels = cv::Mat::zeros(12, 20, CV_8UC1);
  pixels(cv::Rect(1, 1, 4, 4)).setTo(255);
  cv::circle(pixels, {14, 6}, 4, cv::Scalar(255), cv::FILLED);
  const Traced got = readTable(tableOf(pixels));
  ASSERT_EQ(got.contours.size(), 2u);
  // Next of the first blob is the second, and previous of the second is the first.
  EXPECT_EQ(got.links[0][0], 1);
  EXPECT_EQ(got.links[1][1], 0);
  EXPECT_NE(got.contours[0].size(), got.contours[1].size());  // the shorter one is padded
}

cv::Mat fruitsThresholded() {
  cv::Mat grey = cv::imread(host::dataPath("regions/fruits.jpg"), cv::IMREAD_GRAYSCALE);
  EXPECT_FALSE(grey.empty());
  cv::Mat binary;
  cv::threshold(grey, binary, 120, 255, cv::THRESH_BINARY);
  return binary;
}

// Images by name: a nested square, a real photograph thresholded, and grey levels other than 255
// (which count as foreground too).
cv::Mat namedImage(const std::string& name) {
  if (name == "fruits") return fruitsThresholded();
  cv::Mat pixels = squareWithHole();
  if (name == "greyLevels") {
    cv::Mat levels(pixels.size(), CV_8UC1);
    // The upper limit is exclusive, so levels run from 1 to 254: never background, never 255.
    cv::randu(levels, 1, 255);
    // The square serves as its own mask: only its nonzero pixels take a random level, so the hole
    // and surroundings stay 0 and the shape is unchanged.
    levels.copyTo(pixels, pixels);
  }
  return pixels;
}

class RegionsContourAgreement : public ::testing::TestWithParam<std::string> {};

TEST_P(RegionsContourAgreement, TableHoldsOpenCVsContoursAndNesting) {
  const cv::Mat pixels = namedImage(GetParam());
  const Traced expected = openCVContours(pixels);
  const cv::Mat table = tableOf(pixels);
  // Checked apart from the decoding, because readTable takes the number of contours from the rows.
  EXPECT_EQ(table.rows, 2 * static_cast<int>(expected.contours.size()));
  EXPECT_EQ(table.cols, 3 + static_cast<int>(longest(expected)));
  const Traced got = readTable(table);
  EXPECT_EQ(got.contours, expected.contours);
  EXPECT_EQ(got.links, expected.links);
}

INSTANTIATE_TEST_SUITE_P(Images, RegionsContourAgreement,
                         ::testing::Values("squareWithHole", "fruits", "greyLevels"));

TEST(RegionsContourTable, CoordinatesAbove65535KeepTheirLow16Bits) {
  cv::Mat pixels = cv::Mat::zeros(1, 70000, CV_8UC1);
  pixels.at<uint8_t>(0, 66000) = 255;
  const cv::Mat table = tableOf(pixels);
  ASSERT_EQ(table.size(), cv::Size(4, 2));
  // The cell wraps to 464 instead of saturating at 65535. The single pixel gives one point, hence
  // the 4 columns.
  EXPECT_EQ(table.at<uint16_t>(0, 3), 66000 - 65536);
  EXPECT_EQ(table.at<uint16_t>(1, 3), 0);
}

struct RefusalCase {
  int type;
  bool buffer;
  int32_t status;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << "type " << c.type << (c.buffer ? " with buffer" : " without buffer");
}

class RegionsContourRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RegionsContourRefusal, LeavesBothImagesAsTheyWere) {
  const RefusalCase c = GetParam();
  Image image = c.buffer ? Image::of(cv::Mat::zeros(6, 6, c.type)) : Image(6, 6, c.type);
  const int64_t input = image.handle;
  // The output starts with a real buffer, so freeing or replacing it before the input is checked
  // would change the handle.
  Image table = Image::of(cv::Mat(1, 3, CV_16UC1, cv::Scalar(9)));
  const int64_t old = table.handle;
  EXPECT_EQ(quietly([&] { return calculateContours(HOST_REF(image), HOST_REF(table)); }), c.status);
  EXPECT_EQ(image.handle, input);
  EXPECT_EQ(table.handle, old);
  EXPECT_EQ(table.width, 3);
  EXPECT_EQ(table.height, 1);
  EXPECT_EQ(table.type, 2);
}

// Three channels give 14, while a single channel of another depth gives 7. An image with nothing
// but zeros has no contour to report and gives 15.
INSTANTIATE_TEST_SUITE_P(Inputs, RegionsContourRefusal,
                         ::testing::Values(RefusalCase{CV_8UC3, true, 14},
                                           RefusalCase{CV_16UC1, true, 7},
                                           RefusalCase{CV_32FC1, true, 7},
                                           RefusalCase{CV_8UC1, true, 15},  // all zero
                                           RefusalCase{CV_8UC1, false, 2}));

TEST(RegionsContourTable, NullOutputPointerChangesNothing) {
  cv::Mat pixels = cv::Mat::zeros(4, 4, CV_8UC1);
  // One foreground pixel gives the image a contour, so the status comes from the null height
  // pointer and not from an empty result.
  pixels.at<uint8_t>(1, 1) = 1;
  Image image = Image::of(pixels);
  Image table;
  EXPECT_EQ(quietly([&] {
              return calculateContours(HOST_REF(image), &table.handle, &table.width, nullptr,
                                       &table.type);
            }),
            2);
  EXPECT_EQ(table.handle, 0);
}

}  // namespace
