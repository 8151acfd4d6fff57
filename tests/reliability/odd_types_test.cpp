// Inputs the fuzz target found to bring the host process down, kept as tests: a live buffer
// described with a pixel type outside the five (which still fits the buffer), and sizes whose
// byte count overflows.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <tuple>
#include <vector>

#include "host.h"

namespace {

using host::Capture;
using host::Image;

struct Call {
  const char* name;
  std::function<int32_t(ImageHandle*, int32_t*, int32_t*, PixelType*)> call;
};

void PrintTo(const Call& c, std::ostream* os) { *os << c.name; }

// The raw bytes of a 4 x 4 buffer of type 6, whatever type its four values now claim.
std::vector<uint8_t> bufferBytes(ImageHandle handle) {
  ImageHandle h = handle;
  int32_t w = 4, ht = 4;
  PixelType t = 6;
  std::vector<uint8_t> bytes(4 * 4 * 8);
  Capture quiet;
  EXPECT_EQ(getValues(&h, &w, &ht, &t, bytes.data()), 0);
  return bytes;
}

bool inTable(int32_t status) {
  return (status >= -1 && status <= 17) || (status >= 19 && status <= 22);
}

class ForeignPixelType : public ::testing::TestWithParam<std::tuple<Call, PixelType>> {};

// OpenCV has no kernels for some depths (16-bit float above all) and calls through an empty
// table entry for them; the export must answer with a status instead.
TEST_P(ForeignPixelType, GivesAStatusAndChangesNothingOnFailure) {
  const auto& [c, type] = GetParam();
  cv::Mat pixels(4, 4, CV_64FC1);
  cv::randu(pixels, 0.0, 1.0);
  Image image = Image::of(pixels);
  image.type = type;  // fits: at most 8 bytes a pixel
  const ImageHandle handle = image.handle;
  const std::vector<uint8_t> bytes = bufferBytes(handle);
  int32_t status;
  {
    Capture out, err(2);
    status = c.call(HOST_REF(image));
  }
  EXPECT_TRUE(inTable(status)) << status;
  if (status == 0 || (status == 6 && std::string(c.name) == "blur")) return;
  EXPECT_EQ(image.handle, handle);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 4);
  EXPECT_EQ(image.type, type);
  EXPECT_EQ(bufferBytes(handle), bytes);
}

ImageHandle none = 0;
int32_t zero = 0, two = 2;
PixelType typeZero = 0;
double out[64];  // room for every output, the 4 x 4 pixels of getValues included
int32_t corners[4] = {0, 0, 2, 2};
const double camera[9] = {100, 0, 2, 0, 100, 2, 0, 0, 1}, coefficients[5] = {};
const WriterHandle noWriter = 0;
const double quad[8] = {0, 0, 3, 0, 3, 3, 0, 3};
const double colour[3] = {1, 2, 3}, xs[3] = {0, 1, 2}, ys[3] = {0, 2, 0};
int32_t found = 0;
const double overlayLine[12] = {0, 0, 0, 3, 3, 0, 0, 1, 2, 3, 1, 0};

// clang-format off
#define CASE(name, ...)                                                             \
  Call{#name, []([[maybe_unused]] ImageHandle* h, [[maybe_unused]] int32_t* w,      \
                 [[maybe_unused]] int32_t* ht, [[maybe_unused]] PixelType* t) {     \
    return __VA_ARGS__;                                                             \
  }}
// clang-format on

// The same image as both operands where an export takes two: their types agree.
INSTANTIATE_TEST_SUITE_P(
    Exports, ForeignPixelType,
    ::testing::Combine(
        ::testing::Values(
            CASE(addImages, addImages(h, w, ht, t, h, w, ht, t, 1)),
            CASE(addImagesAlone, addImages(h, w, ht, t, nullptr, nullptr, nullptr, nullptr, 1)),
            CASE(subtractImages, subtractImages(h, w, ht, t, h, w, ht, t, 1)),
            CASE(multiplyImages, multiplyImages(h, w, ht, t, h, w, ht, t, 2)),
            CASE(divideImages, divideImages(h, w, ht, t, h, w, ht, t, 2)),
            CASE(overlayImages, overlayImages(h, w, ht, t, 0.5, h, w, ht, t, 0.5)),
            CASE(tintImage, tintImage(h, w, ht, t, 0)), CASE(invert, invert(h, w, ht, t)),
            CASE(threshold, threshold(h, w, ht, t, 0, 1)), CASE(blur, blur(h, w, ht, t, 3, 3)),
            CASE(canny, canny(h, w, ht, t, 1, 2)), CASE(resize, resize(h, w, ht, t, &two, &two, 1)),
            CASE(gaussianNoise, gaussianNoise(h, w, ht, t, 0, 1)),
            CASE(saltPepperNoise, saltPepperNoise(h, w, ht, t, 0, 1)),
            CASE(inpaint, inpaint(h, w, ht, t, h, w, ht, t, 3, 0)),
            CASE(cropImage, cropImage(h, w, ht, t, corners)),
            CASE(ROIFromMask, ROIFromMask(h, w, ht, t, h, w, ht, t)),
            CASE(extractLine, extractLine(h, w, ht, t, corners, 8, out, &two)),
            CASE(calculateContours, calculateContours(h, w, ht, t, &none, &zero, &zero, &typeZero)),
            CASE(statistics, statistics(h, w, ht, t, h, w, ht, t, out, out, out, out, out)),
            CASE(matchTemplate, matchTemplate(h, w, ht, t, h, w, ht, t, 5, 0.5, 1, 2, out, out + 2,
                                              out + 4, &found)),
            CASE(findEdges, findEdges(h, w, ht, t, 0, 0, 3, 3, 1, 0, 0, 2, out, out + 2, out + 4,
                                      out + 6, &found)),
            CASE(analyzeBlobs, analyzeBlobs(h, w, ht, t, 8, 0, 10, 0, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, &found)),
            CASE(houghLines, houghLines(h, w, ht, t, 1, 0.1, 1, 0, 0, 2, out, out + 2, out + 4,
                                        out + 6, &found)),
            CASE(houghCircles,
                 houghCircles(h, w, ht, t, 1, 1, 100, 10, 0, 0, 2, out, out + 2, out + 4, &found)),
            CASE(measurePairs, measurePairs(h, w, ht, t, 0, 0, 3, 3, 1, 1, 0, 0, 2, out, out + 2,
                                            out + 4, &found)),
            CASE(findLine, findLine(h, w, ht, t, 0, 0, 3, 3, 2, 2, 1, 0, 0, out, out + 4, &found)),
            CASE(findCircle,
                 findCircle(h, w, ht, t, 1.5, 1.5, 0, 2, 8, 1, 0, 0, out, out + 3, &found)),
            CASE(measureBlobs, measureBlobs(h, w, ht, t, 8, 0, 10, 2, out, &found)),
            CASE(findShape,
                 findShape(h, w, ht, t, h, w, ht, t, 0, 360, 1, 1, 0.5, 0, 1, out, &found)),
            CASE(drawLine, drawLine(h, w, ht, t, 0, 0, 3, 3, colour, 1)),
            CASE(drawCircle, drawCircle(h, w, ht, t, 1, 1, 1, colour, -1)),
            CASE(drawRectangle, drawRectangle(h, w, ht, t, 0, 0, 2, 2, colour, 1)),
            CASE(drawPolygon, drawPolygon(h, w, ht, t, xs, ys, 3, 1, colour, -1)),
            CASE(drawText, drawText(h, w, ht, t, "a", 0, 3, 1, colour, 1)),
            CASE(drawOverlay, drawOverlay(h, w, ht, t, 1, overlayLine, 0, nullptr)),
            CASE(statisticsAlone,
                 statistics(h, w, ht, t, &none, &zero, &zero, &typeZero, out, out, out, out, out)),
            CASE(writeImage, writeImage(h, w, ht, t, "/nonexistent-folder/x.png", 3, 90)),
            CASE(writeImageToVideoWriter, writeImageToVideoWriter(&noWriter, h, w, ht, t)),
            CASE(undistort, undistort(h, w, ht, t, camera, coefficients)),
            CASE(calibratePlane,
                 calibratePlane(h, w, ht, t, 2, 2, 1, nullptr, nullptr, out, out + 9)),
            CASE(getValues, getValues(h, w, ht, t, out)), CASE(typeCast, typeCast(h, w, ht, t, 5)),
            CASE(morphology, morphology(h, w, ht, t, 2, 0, 3, 3, 1)),
            CASE(convertColor, convertColor(h, w, ht, t, OCUVEX_COLOR_GREY_TO_BGR)),
            CASE(gaussianBlur, gaussianBlur(h, w, ht, t, 3, 3, 0, 0)),
            CASE(medianBlur, medianBlur(h, w, ht, t, 3)), CASE(sobel, sobel(h, w, ht, t, 1, 0, 3)),
            CASE(laplacian, laplacian(h, w, ht, t, 1)),
            CASE(equalizeHistogram, equalizeHistogram(h, w, ht, t)),
            CASE(clahe, clahe(h, w, ht, t, 2, 2, 2)),
            CASE(histogram, histogram(h, w, ht, t, h, w, ht, t, 4, 0, 1, out)),
            CASE(normalize, normalize(h, w, ht, t, 0, 1)),
            CASE(autoThreshold, autoThreshold(h, w, ht, t, 0, 0, out)),
            CASE(adaptiveThreshold, adaptiveThreshold(h, w, ht, t, 0, 3, 0, 0)),
            CASE(rotateImage, rotateImage(h, w, ht, t, 30, 1, 1, 1, 1, 1)),
            CASE(warpPerspective, warpPerspective(h, w, ht, t, quad, quad, 3, 3, 1)),
            CASE(flipImage, flipImage(h, w, ht, t, 3))),
        // 8-bit signed, 16-bit signed, 32-bit signed, 16-bit float, two and four channels of
        // 16-bit float, a type with bits beyond OpenCV's type bits.
        ::testing::Values(1, 3, 4, 7, 15, 31, 7 | 0x4000)));

TEST(OverflowingSize, ByteCountsBeyondTheLimitAreRefused) {
  const int32_t most = std::numeric_limits<int32_t>::max();
  Image image(most, most, 16);
  EXPECT_EQ(allocateMemory(HOST_REF(image)), 4);
  EXPECT_EQ(image.handle, 0);
  Image small = Image::of(cv::Mat(2, 2, CV_64FC1, cv::Scalar(1)));
  Capture quiet;
  EXPECT_EQ(resize(HOST_REF(small), &most, &most, 0), 4);
  EXPECT_EQ(small.width, 2);
  int32_t points[4] = {0, 0, 1, 1};
  double area = 0, length = 0;
  Image mask(most, most, 0);
  EXPECT_EQ(maskFromContour(HOST_REF(mask), points, 2, &area, &length), 4);
  EXPECT_EQ(mask.handle, 0);
  // An image claiming 2^31-1 x 2^31-1 pixels of a live buffer: its byte count overflowed.
  small.width = most;
  small.height = most;
  small.type = 16;
  Capture err(2);
  EXPECT_EQ(getValues(HOST_REF(small), out), 20);
  EXPECT_EQ(err.lines().size(), 1u);
  small.type = 6;
}

}  // namespace

namespace {

// A box kernel far beyond the image made OpenCV allocate and clear gigabytes for a few pixels, or
// step through reflections for hours.
TEST(HugeBoxKernel, IsRefusedBeforeAnythingIsAllocated) {
  const cv::Mat pixels = (cv::Mat_<double>(1, 7) << 1, 2, 3, 4, 5, 6, 7);
  Image image = Image::of(pixels);
  const int32_t most = std::numeric_limits<int32_t>::max();
  Capture quiet;
  for (auto [kw, kh] : {std::pair{most, 1}, std::pair{1 << 28, 1}, std::pair{1 << 16, 1 << 16},
                        std::pair{1, 1 << 25}, std::pair{16, 1}, std::pair{1, 4},
                        std::pair{1 << 25, 3}, std::pair{3, most}}) {
    EXPECT_EQ(blur(HOST_REF(image), kw, kh), 1) << kw << " x " << kh;
    EXPECT_EQ(cv::norm(image.pixels(), pixels, cv::NORM_INF), 0);
  }
  // Up to twice the image's side plus one, a kernel larger than the image filters as OpenCV does.
  cv::Mat want;
  cv::blur(pixels, want, cv::Size(15, 3), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
  EXPECT_EQ(blur(HOST_REF(image), 15, 3), 0);
  EXPECT_EQ(cv::norm(image.pixels(), want, cv::NORM_INF), 0);
}

}  // namespace
