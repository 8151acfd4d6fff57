// Colour conversions called as a host calls them, against cv::cvtColor on a photograph.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "images.h"
#include "replaced.h"

namespace {

// Runs convertColor on a photograph for each conversion code and compares pixels and type with
// cv::cvtColor. The parameter supplies the code for both calls and the type of source picture,
// which photo prepares. A separate test ties the OCUVEX constants to OpenCV's numbers.
struct Conversion {
  const char* name;
  int32_t code;
  int sourceType;
};

void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }

// Any type other than CV_8UC3 yields the 8-bit grey picture, so a new source type needs a branch
// here.
cv::Mat photo(int type) {
  const cv::Mat colour = images::fruits();
  if (type == CV_8UC3) return colour;
  cv::Mat grey;
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  return grey;
}

class ColourConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(ColourConversion, GivesOpenCVsPixelsAndType) {
  const Conversion& c = GetParam();
  const cv::Mat pixels = photo(c.sourceType);
  cv::Mat want;
  // OpenCV receives the code unchanged, which is meaningful only while both sets of constants
  // agree.
  cv::cvtColor(pixels, want, c.code);
  replaced::expectResult(pixels, want,
                         [&](host::Image& image) { return convertColor(HOST_REF(image), c.code); });
}

// Only GREY_TO_BGR needs a one-channel source. Rows such as HSV_TO_BGR read the photograph's BGR
// bytes as if they were HSV; the reference does the same, so the comparison holds though the
// picture makes no sense.
INSTANTIATE_TEST_SUITE_P(
    Codes, ColourConversion,
    ::testing::Values(Conversion{"BGR_TO_GREY", OCUVEX_COLOR_BGR_TO_GREY, CV_8UC3},
                      Conversion{"GREY_TO_BGR", OCUVEX_COLOR_GREY_TO_BGR, CV_8UC1},
                      Conversion{"BGR_TO_RGB", OCUVEX_COLOR_BGR_TO_RGB, CV_8UC3},
                      Conversion{"BGR_TO_HSV", OCUVEX_COLOR_BGR_TO_HSV, CV_8UC3},
                      Conversion{"HSV_TO_BGR", OCUVEX_COLOR_HSV_TO_BGR, CV_8UC3},
                      Conversion{"BGR_TO_HLS", OCUVEX_COLOR_BGR_TO_HLS, CV_8UC3},
                      Conversion{"HLS_TO_BGR", OCUVEX_COLOR_HLS_TO_BGR, CV_8UC3},
                      Conversion{"BGR_TO_LAB", OCUVEX_COLOR_BGR_TO_LAB, CV_8UC3},
                      Conversion{"LAB_TO_BGR", OCUVEX_COLOR_LAB_TO_BGR, CV_8UC3},
                      Conversion{"BGR_TO_YCRCB", OCUVEX_COLOR_BGR_TO_YCRCB, CV_8UC3},
                      Conversion{"YCRCB_TO_BGR", OCUVEX_COLOR_YCRCB_TO_BGR, CV_8UC3}));

// ColourConversion alone would not notice a constant that names the wrong conversion, because it
// hands the same number to both sides.
TEST(ColourConversionCodes, AreOpenCVsNumbers) {
  EXPECT_EQ(OCUVEX_COLOR_BGR_TO_GREY, cv::COLOR_BGR2GRAY);
  EXPECT_EQ(OCUVEX_COLOR_GREY_TO_BGR, cv::COLOR_GRAY2BGR);
  EXPECT_EQ(OCUVEX_COLOR_BGR_TO_RGB, cv::COLOR_BGR2RGB);
  EXPECT_EQ(OCUVEX_COLOR_BGR_TO_HSV, cv::COLOR_BGR2HSV);
  EXPECT_EQ(OCUVEX_COLOR_HSV_TO_BGR, cv::COLOR_HSV2BGR);
  EXPECT_EQ(OCUVEX_COLOR_BGR_TO_HLS, cv::COLOR_BGR2HLS);
  EXPECT_EQ(OCUVEX_COLOR_HLS_TO_BGR, cv::COLOR_HLS2BGR);
  EXPECT_EQ(OCUVEX_COLOR_BGR_TO_LAB, cv::COLOR_BGR2Lab);
  EXPECT_EQ(OCUVEX_COLOR_LAB_TO_BGR, cv::COLOR_Lab2BGR);
  EXPECT_EQ(OCUVEX_COLOR_BGR_TO_YCRCB, cv::COLOR_BGR2YCrCb);
  EXPECT_EQ(OCUVEX_COLOR_YCRCB_TO_BGR, cv::COLOR_YCrCb2BGR);
}

}  // namespace
