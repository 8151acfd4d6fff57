// Noise images of the caller's size and type, and inpainting under a mask.
#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include "frame/frame.h"
#include "frame/values.h"

using namespace ocuvex;

namespace {

// The images OpenCV's inpainting restores here: 8-bit with one or three channels.
bool restorable(const cv::Mat& image) { return image.type() == CV_8UC1 || image.type() == CV_8UC3; }

// Elements of 64-bit draws per band of gaussianNoise: 128 KiB, well inside a core's cache.
constexpr int kBandElements = 16384;

bool knownMethod(int32_t method) { return method == cv::INPAINT_NS || method == cv::INPAINT_TELEA; }

// OpenCV 4.6's inpainting reads outside its own matrices on an image one pixel high or wide, and
// its result there depends on what the heap held before. Such a line is restored as the middle
// line of three: the image and the mask repeated once on either side across the line, restored,
// and cut back. Every other image goes to OpenCV as it is.
void restore(const cv::Mat& image, const cv::Mat& marks, cv::Mat& restored, double radius,
             int method) {
  if (image.rows > 1 && image.cols > 1) return cv::inpaint(image, marks, restored, radius, method);
  const int across = image.rows == 1 ? 1 : 0;  // lines added above and below
  const int along = image.cols == 1 ? 1 : 0;   // columns added left and right
  cv::Mat wideImage, wideMarks, wideRestored;
  cv::copyMakeBorder(image, wideImage, across, across, along, along, cv::BORDER_REPLICATE);
  cv::copyMakeBorder(marks, wideMarks, across, across, along, along, cv::BORDER_REPLICATE);
  cv::inpaint(wideImage, wideMarks, wideRestored, radius, method);
  wideRestored(cv::Rect(along, across, image.cols, image.rows)).copyTo(restored);
}

}  // namespace

extern "C" {

int32_t gaussianNoise(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                      double mean, double standardDeviation) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("gaussianNoise", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (view.empty()) return int32_t{kNoData};
    PendingResult noise;
    const int32_t status = noise.allocate(view.rows, view.cols, view.type());
    if (status != kOk) return status;
    // Drawn in 64-bit floating point and clamped before they are stored: OpenCV would turn a draw
    // beyond the 32-bit integer range into 0 instead of the integer type's limit. Drawn a band of
    // lines at a time, so that the 64-bit draws stay a small buffer; the generator continues its
    // sequence from band to band, so the pixels are those of one draw over the whole image.
    const int band = std::max(1, kBandElements / (view.cols * view.channels()));
    cv::Mat draws;
    for (int y = 0; y < view.rows; y += band) {
      const int lines = std::min(band, view.rows - y);
      draws.create(lines, view.cols, CV_MAKETYPE(CV_64F, view.channels()));
      cv::randn(draws, mean, standardDeviation);
      clampToDepth(draws, view.depth());
      cv::Mat pixels = noise.matrix().rowRange(y, y + lines);
      draws.convertTo(pixels, view.depth());
    }
    return noise.commit(image);
  });
}

int32_t saltPepperNoise(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                        double value1, double value2) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete()) return kNoData;
  if (!checkReadable("saltPepperNoise", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (view.empty()) return int32_t{kNoData};
    // The masks select whole pixels of one channel (OpenCV 4.6 would apply three-channel masks
    // channel by channel).
    if (view.channels() != 1) return int32_t{kError};
    PendingResult noise;
    const int32_t status = noise.allocate(view.rows, view.cols, view.type());
    if (status != kOk) return status;
    cv::Mat& pixels = noise.matrix();
    cv::randu(pixels, 0, 255);
    // Every draw is above 127 or below 128 (between the two, both), and the first value is set
    // last: so the second value everywhere, then the first below 128, gives the same pixels with
    // one mask instead of two, made in a kept buffer rather than fresh memory on every call.
    ScratchImage low(pixels.rows, pixels.cols, CV_8UC1);
    cv::compare(pixels, 128.0, low.matrix(), cv::CMP_LT);
    pixels.setTo(pixelValue(value2, pixels.depth()));
    pixels.setTo(pixelValue(value1, pixels.depth()), low.matrix());
    return noise.commit(image);
  });
}

int32_t inpaint(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                ImageHandle* maskHandle, int32_t* maskWidth, int32_t* maskHeight,
                PixelType* maskType, int32_t radius, int32_t method) {
  const ImageRef image{handle, width, height, type};
  const ImageRef mask{maskHandle, maskWidth, maskHeight, maskType};
  if (!image.complete() || !mask.complete()) return kNoData;
  if (!checkReadable("inpaint", image) || !checkReadable("inpaint", mask)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    const cv::Mat marks = wrapImage(mask);
    if (view.empty()) return int32_t{kNoData};
    // OpenCV 4.6 also restores 16-bit and float images; they are refused as OpenCV used to.
    if (!restorable(view) || marks.type() != CV_8UC1 || marks.size != view.size ||
        !knownMethod(method))
      return int32_t{kError};
    return computeResult(image, view.rows, view.cols, view.type(), [&](cv::Mat& restored) {
      restore(view, marks, restored, static_cast<double>(radius), method);
    });
  });
}

}  // extern "C"
