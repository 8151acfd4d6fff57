// Gaussian and median smoothing.
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;

namespace {

// A kernel side given: odd 1..255; 0 asks for it to be worked out from its sigma.
bool gaussianSide(int32_t side) { return side == 0 || oddWithin(side, 1, 255); }

// The side OpenCV works out from a sigma (cv::GaussianBlur: 3 sigma on either side for 8-bit
// pixels, 4 for the others, rounded, made odd), as a real number so that no sigma overflows it;
// it stays within 255 below 255.5.
double sideFromSigma(double sigma, int depth) { return sigma * (depth == CV_8U ? 3 : 4) * 2 + 1; }

}  // namespace

extern "C" {

int32_t gaussianBlur(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                     int32_t kernelWidth, int32_t kernelHeight, double sigmaX, double sigmaY) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("gaussianBlur", image)) return refused;
  if (const int32_t refused = typeRefusal(*type, kAllTypes)) return refused;
  if (!gaussianSide(kernelWidth) || !gaussianSide(kernelHeight)) return kBadParameter;
  // OpenCV takes sigmaX for a sigmaY of 0, and needs a positive sigma for every side of 0.
  const double heightSigma = sigmaY > 0 ? sigmaY : sigmaX;
  if ((kernelWidth == 0 && !(sigmaX > 0)) || (kernelHeight == 0 && !(heightSigma > 0)))
    return kBadParameter;
  if (!finiteNumber(sigmaX) || !finiteNumber(sigmaY) || sigmaX < 0 || sigmaY < 0)
    return kBadParameter;
  const int depth = CV_MAT_DEPTH(*type);
  if ((kernelWidth == 0 && sideFromSigma(sigmaX, depth) >= 255.5) ||
      (kernelHeight == 0 && sideFromSigma(heightSigma, depth) >= 255.5))
    return kBadParameter;
  return replaceImage(image, sizeOf(image), *type, [&](const cv::Mat& view, cv::Mat& out) {
    cv::GaussianBlur(view, out, cv::Size(kernelWidth, kernelHeight), sigmaX, sigmaY);
  });
}

int32_t medianBlur(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                   int32_t kernelSize) {
  const ImageRef image{handle, width, height, type};
  if (const int32_t refused = imageRefusal("medianBlur", image)) return refused;
  // OpenCV filters 8-bit pixels with any aperture, 16-bit and float ones with 3 or 5 only.
  const bool small = kernelSize == 3 || kernelSize == 5;
  if (const int32_t refused =
          small ? typeRefusal(*type, {0, 2, 5, 16}) : typeRefusal(*type, {0, 16}))
    return refused;
  if (!oddWithin(kernelSize, 3, 255)) return kBadParameter;
  return replaceImage(image, sizeOf(image), *type, [&](const cv::Mat& view, cv::Mat& out) {
    cv::medianBlur(view, out, kernelSize);
  });
}

}  // extern "C"
