// Every export refuses a handle that does not name a live object of the library with 20,
// before it changes anything, and says so on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "host.h"

namespace {

using host::Capture;
using host::Image;

// A handle the host kept after a write-back replaced its buffer.
ImageHandle staleHandle() {
  // The number is copied into the return value before image is destroyed at the closing brace, so
  // the caller receives a handle whose buffer has already been given back.
  Image image = Image::of(cv::Mat(4, 4, CV_8UC1, cv::Scalar(1)));
  return image.handle;  // freed when image goes
}

// One row of the suite. The name does two jobs: PrintTo shows it, and the test looks for it in the
// line on standard error, so it has to be the export's own name. Some exports that take two images
// have two rows of the same name, one with the stale handle as the first image and one with it as
// the second.
struct StaleCall {
  const char* name;
  std::function<int32_t(ImageHandle*, int32_t*, int32_t*, PixelType*)> call;
};

// GoogleTest finds this function through the argument's namespace. Without it a failing row would
// be reported as the raw bytes of the struct instead of the export's name.
void PrintTo(const StaleCall& c, std::ostream* os) { *os << c.name; }

class StaleImage : public ::testing::TestWithParam<StaleCall> {};

// Each row runs with the same four values and must give status 20, leave all four as they were,
// print nothing on standard output and write exactly one line on standard error. That line must
// hold both the export's name and the stale handle.
TEST_P(StaleImage, IsRefusedWithNothingChanged) {
  const StaleCall& c = GetParam();
  ImageHandle handle = staleHandle();
  const ImageHandle kept = handle;
  // The size and type are those of the picture staleHandle() made, 4 x 4 of type 0, so the handle
  // is the one thing wrong with the image and no size or type check can explain the refusal.
  int32_t width = 4, height = 4;
  PixelType type = 0;
  Capture out;
  Capture err(2);
  EXPECT_EQ(c.call(&handle, &width, &height, &type), 20);
  const auto errors = err.lines();
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(handle, kept);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 4);
  EXPECT_EQ(type, 0);
  // An ASSERT, not an EXPECT: the two checks after it index errors[0], which does not exist when
  // no line was written.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(c.name), std::string::npos);
  EXPECT_NE(errors[0].find(host::handleText(kept)), std::string::npos);
}

// The lambdas made by CASE capture nothing, so whatever they pass besides their four parameters
// has to live at namespace scope. These four stand for an absent second image: handle 0, 0 x 0,
// type 0.
ImageHandle none = 0;
int32_t w0 = 0, h0 = 0, t0 = 0;
// Shared room for pixels and results. Rows with several result arrays split it by their capacity:
// findEdges asks for 2 places in each of four arrays, at d, d + 2, d + 4 and d + 6, which fills
// the eight values exactly.
double d[8];
int32_t corners[4] = {0, 0, 2, 2};
// Passed both as a size to read and as a count to fill. The rows share it, which works because a
// refused call writes nothing.
int32_t size2 = 2;
double matrix[9] = {100, 0, 2, 0, 100, 2, 0, 0, 1}, coefficients[5] = {};
const double quad[8] = {0, 0, 3, 0, 3, 3, 0, 3};
// With stream and writer 0, the image's handle is the only stale one in those two rows, and the
// error line is expected to name that handle.
const StreamHandle noStream = 0;
const WriterHandle noWriter = 0;
// Nine values for the plane and a tenth, at plane + 9, for the separate result after them.
double plane[10];
const double overlayLine[12] = {0, 0, 0, 3, 3, 0, 0, 1, 2, 3, 1, 0};
const double colour[3] = {1, 2, 3}, xs[3] = {0, 1, 2}, ys[3] = {0, 2, 0};

// clang-format off
#define CASE(name, ...)                                                             \
  StaleCall{#name, []([[maybe_unused]] ImageHandle* h, [[maybe_unused]] int32_t* w, \
                      [[maybe_unused]] int32_t* ht, [[maybe_unused]] PixelType* t) { \
    return __VA_ARGS__;                                                             \
  }}
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    Exports, StaleImage,
    ::testing::Values(
        CASE(addImages, addImages(h, w, ht, t, &none, &w0, &h0, &t0, 1)),
        CASE(subtractImages, subtractImages(h, w, ht, t, nullptr, &w0, &h0, &t0, 1)),
        CASE(multiplyImages, multiplyImages(&none, &w0, &h0, &t0, h, w, ht, t, 1)),
        CASE(divideImages, divideImages(h, w, ht, t, &none, &w0, &h0, &t0, 1)),
        CASE(overlayImages, overlayImages(h, w, ht, t, 0.5, &none, &w0, &h0, &t0, 0.5)),
        CASE(tintImage, tintImage(h, w, ht, t, 0)), CASE(invert, invert(h, w, ht, t)),
        CASE(threshold, threshold(h, w, ht, t, 0, 1)), CASE(blur, blur(h, w, ht, t, 3, 3)),
        CASE(canny, canny(h, w, ht, t, 1, 2)), CASE(resize, resize(h, w, ht, t, &size2, &size2, 0)),
        CASE(gaussianNoise, gaussianNoise(h, w, ht, t, 0, 1)),
        CASE(saltPepperNoise, saltPepperNoise(h, w, ht, t, 0, 1)),
        CASE(inpaint, inpaint(&none, &w0, &h0, &t0, h, w, ht, t, 3, 0)),
        CASE(cropImage, cropImage(h, w, ht, t, corners)),
        CASE(ROIFromMask, ROIFromMask(&none, &w0, &h0, &t0, h, w, ht, t)),
        CASE(extractLine, extractLine(h, w, ht, t, corners, 8, d, &size2)),
        CASE(calculateContours, calculateContours(h, w, ht, t, &none, &w0, &h0, &t0)),
        CASE(calculateContours, calculateContours(&none, &w0, &h0, &t0, h, w, ht, t)),
        CASE(maskFromContour, maskFromContour(h, w, ht, t, corners, 2, d, d + 1)),
        CASE(statistics, statistics(&none, &w0, &h0, &t0, h, w, ht, t, d, d, d, d, d)),
        CASE(readImage, readImage(h, w, ht, t, "missing.png")),
        CASE(writeImage, writeImage(h, w, ht, t, "never.png", 3, 90)),
        CASE(readImageFromCameraStream, readImageFromCameraStream(&noStream, h, w, ht, t)),
        CASE(snapshot, snapshot(h, w, ht, t, 99)),
        CASE(writeImageToVideoWriter, writeImageToVideoWriter(&noWriter, h, w, ht, t)),
        CASE(undistort, undistort(h, w, ht, t, matrix, coefficients)),
        CASE(calibratePlane,
             calibratePlane(h, w, ht, t, 9, 6, 1, nullptr, nullptr, plane, plane + 9)),
        CASE(morphology, morphology(h, w, ht, t, 2, 0, 3, 3, 1)),
        CASE(convertColor, convertColor(h, w, ht, t, OCUVEX_COLOR_GREY_TO_BGR)),
        CASE(gaussianBlur, gaussianBlur(h, w, ht, t, 3, 3, 0, 0)),
        CASE(medianBlur, medianBlur(h, w, ht, t, 3)), CASE(sobel, sobel(h, w, ht, t, 1, 0, 3)),
        CASE(laplacian, laplacian(h, w, ht, t, 1)),
        CASE(equalizeHistogram, equalizeHistogram(h, w, ht, t)),
        CASE(clahe, clahe(h, w, ht, t, 2, 8, 8)),
        CASE(histogram, histogram(h, w, ht, t, &none, &w0, &h0, &t0, 4, 0, 256, d)),
        CASE(histogram, histogram(&none, &w0, &h0, &t0, h, w, ht, t, 4, 0, 256, d)),
        CASE(normalize, normalize(h, w, ht, t, 0, 1)),
        CASE(autoThreshold, autoThreshold(h, w, ht, t, 0, 0, d)),
        CASE(adaptiveThreshold, adaptiveThreshold(h, w, ht, t, 0, 3, 0, 0)),
        CASE(rotateImage, rotateImage(h, w, ht, t, 30, 1, 1, 1, 1, 0)),
        CASE(warpPerspective, warpPerspective(h, w, ht, t, quad, quad, 2, 2, 1)),
        CASE(flipImage, flipImage(h, w, ht, t, 0)),
        CASE(matchTemplate, matchTemplate(h, w, ht, t, &none, &w0, &h0, &t0, 5, 0.5, 1, 2, d, d + 2,
                                          d + 4, &size2)),
        CASE(matchTemplate, matchTemplate(&none, &w0, &h0, &t0, h, w, ht, t, 5, 0.5, 1, 2, d, d + 2,
                                          d + 4, &size2)),
        CASE(findEdges,
             findEdges(h, w, ht, t, 0, 0, 3, 3, 1, 1, 0, 2, d, d + 2, d + 4, d + 6, &size2)),
        CASE(analyzeBlobs, analyzeBlobs(h, w, ht, t, 8, 0, 10, 0, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, &size2)),
        CASE(houghLines,
             houghLines(h, w, ht, t, 1, 0.1, 1, 0, 0, 2, d, d + 2, d + 4, d + 6, &size2)),
        CASE(houghCircles,
             houghCircles(h, w, ht, t, 1, 1, 100, 10, 0, 0, 2, d, d + 2, d + 4, &size2)),
        CASE(measurePairs, measurePairs(h, w, ht, t, 0, 0, 3, 3, 1, 1, 1, 0, 2, d, d + 2, d + 4,
                                        &size2)),
        CASE(findLine, findLine(h, w, ht, t, 0, 0, 3, 3, 2, 2, 1, 1, 0, d, d + 4, &size2)),
        CASE(findCircle, findCircle(h, w, ht, t, 1, 1, 0, 2, 3, 1, 1, 0, d, d + 3, &size2)),
        CASE(measureBlobs, measureBlobs(h, w, ht, t, 8, 0, 10, 0, nullptr, &size2)),
        CASE(findShape,
             findShape(h, w, ht, t, &none, &w0, &h0, &t0, 0, 360, 1, 1, 0.5, 0, 1, d, &size2)),
        CASE(findShape,
             findShape(&none, &w0, &h0, &t0, h, w, ht, t, 0, 360, 1, 1, 0.5, 0, 1, d, &size2)),
        CASE(drawLine, drawLine(h, w, ht, t, 0, 0, 3, 3, colour, 1)),
        CASE(drawCircle, drawCircle(h, w, ht, t, 1, 1, 1, colour, 1)),
        CASE(drawRectangle, drawRectangle(h, w, ht, t, 0, 0, 2, 2, colour, 1)),
        CASE(drawPolygon, drawPolygon(h, w, ht, t, xs, ys, 3, 1, colour, 1)),
        CASE(drawText, drawText(h, w, ht, t, "a", 0, 3, 1, colour, 1)),
        CASE(drawOverlay, drawOverlay(h, w, ht, t, 1, overlayLine, 0, nullptr)),
        CASE(getValues, getValues(h, w, ht, t, d)), CASE(typeCast, typeCast(h, w, ht, t, 5)),
        CASE(setValues, setValues(h, w, ht, t, d)), CASE(freeMemory, freeMemory(h))));

// Streams and writers follow the same rule as images: a number kept from before the close is
// refused by the calls that use it, by a second close, and by an open that finds it in the
// variable it is to fill.
TEST(StaleStream, ClosedStreamAndWriterHandlesAreRefused) {
  const std::string video = host::dataPath("io/tree.avi");
  StreamHandle stream = 0;
  ASSERT_EQ(openFileStream(&stream, video.c_str()), 0);
  // A copy, because closeStream is given the address of stream and may change that variable; the
  // stale number must survive the close.
  StreamHandle kept = stream;
  ASSERT_EQ(closeStream(&stream), 0);
  // A mark: the refused read further down must leave it at 7.
  double value = 7;
  Image image(4, 4, 0);
  // Opened after the first stream is closed, so from here to the end every line on standard error
  // is counted, including any that a successful call might write.
  Capture err(2);
  EXPECT_EQ(readPropertyFromCameraStream(&kept, 5, &value), 20);
  EXPECT_EQ(writePropertyFromCameraStream(&kept, 5, &value), 20);
  EXPECT_EQ(readImageFromCameraStream(&kept, HOST_REF(image)), 20);
  EXPECT_EQ(openFileStream(&kept, video.c_str()), 20);
  EXPECT_EQ(closeStream(&kept), 20);
  EXPECT_EQ(value, 7);
  // The refused open must also leave the old number in place instead of replacing it with 0.
  EXPECT_NE(kept, 0);

  WriterHandle writer = 0;
  const std::string path = testing::TempDir() + "stale-writer.avi";
  const int32_t side = 16;
  ASSERT_EQ(openVideoWriter(&writer, path.c_str(), "MJPG", 5, &side, &side, 1), 0);
  WriterHandle keptWriter = writer;
  ASSERT_EQ(closeVideoWriter(&writer), 0);
  // The frame matches the writer in size and colour, so the closed handle is the only reason left
  // to refuse it.
  Image frame = Image::of(cv::Mat(16, 16, CV_8UC3, cv::Scalar(1, 2, 3)));
  EXPECT_EQ(writeImageToVideoWriter(&keptWriter, HOST_REF(frame)), 20);
  EXPECT_EQ(openVideoWriter(&keptWriter, path.c_str(), "MJPG", 5, &side, &side, 1), 20);
  EXPECT_EQ(closeVideoWriter(&keptWriter), 20);
  // Five refusals on the stream and three on the writer, one line each. The open and the close of
  // the writer that succeed in between must add none.
  EXPECT_EQ(err.lines().size(), 8u);
  std::remove(path.c_str());
}

}  // namespace
