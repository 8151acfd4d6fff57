// Two-image arithmetic: one family whose members differ only in the operation of their two steps
// and in the value that stands in for a missing second image.
#include "frame/frame.h"
#include "pointops/values.h"

using namespace ocuvex;

namespace {

struct Operation {
  const char* name;  // the export, for the handle check's refusal line
  double neutral;    // every element of the second operand when no second image is given
  void (*apply)(const cv::Mat& left, const cv::Mat& right, cv::Mat& result);
};

void addStep(const cv::Mat& left, const cv::Mat& right, cv::Mat& result) {
  cv::add(left, right, result, cv::noArray(), -1);
}

void subtractStep(const cv::Mat& left, const cv::Mat& right, cv::Mat& result) {
  cv::subtract(left, right, result, cv::noArray(), -1);
}

void multiplyStep(const cv::Mat& left, const cv::Mat& right, cv::Mat& result) {
  cv::multiply(left, right, result, 1.0, -1);
}

// An element divided by 0 gives 0 for every pixel type; OpenCV gives infinity or NaN for
// floating-point images, so those elements are set afterwards.
void divideStep(const cv::Mat& left, const cv::Mat& right, cv::Mat& result) {
  const cv::Mat zeroDivisor = right == 0;
  cv::divide(left, right, result, 1.0, -1);
  result.setTo(0, zeroDivisor);
}

const Operation kAdd{"addImages", 0, addStep};
const Operation kSubtract{"subtractImages", 0, subtractStep};
const Operation kMultiply{"multiplyImages", 1, multiplyStep};
const Operation kDivide{"divideImages", 1, divideStep};

// The scalar in every element, as the image's type stores it: rounded and saturated for integer
// types.
cv::Mat scalarMatrix(const cv::Mat& image, double scalar) {
  return cv::Mat(image.size(), image.type(), cv::Scalar(pixelValue(scalar, image.depth())));
}

// result = op(op(first, second), scalar), each step saturated on its own.
int32_t combine(const Operation& operation, const ImageRef& first, const ImageRef& second,
                double scalar) {
  if (!first.complete()) return kNoData;
  // The second image is absent with a null handle pointer or a handle of 0.
  if (second.handle && *second.handle != 0 && !second.complete()) return kNoData;
  if (!checkReadable(operation.name, first) || !checkReadable(operation.name, second))
    return kBadHandle;
  return guarded([&] {
    const cv::Mat a = wrapImage(first);
    cv::Mat b = second.handle ? wrapImage(second) : cv::Mat();
    if (a.channels() > 1) return int32_t{kMultiChannel};
    if (!hasKernels(a)) return int32_t{kError};
    if (b.empty()) b = cv::Mat(a.size(), a.type(), cv::Scalar(operation.neutral));
    if (b.type() != a.type()) return int32_t{kTypeMismatch};
    if (b.size != a.size) return int32_t{kSizeMismatch};
    cv::Mat d;
    operation.apply(a, b, d);
    operation.apply(d, scalarMatrix(a, scalar), d);
    return storeResult(d, first);
  });
}

}  // namespace

extern "C" {

int32_t addImages(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  ImageHandle* handle2, int32_t* width2, int32_t* height2, PixelType* type2,
                  double scalar) {
  return combine(kAdd, {handle, width, height, type}, {handle2, width2, height2, type2}, scalar);
}

int32_t subtractImages(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                       ImageHandle* handle2, int32_t* width2, int32_t* height2, PixelType* type2,
                       double scalar) {
  return combine(kSubtract, {handle, width, height, type}, {handle2, width2, height2, type2},
                 scalar);
}

int32_t multiplyImages(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                       ImageHandle* handle2, int32_t* width2, int32_t* height2, PixelType* type2,
                       double scalar) {
  return combine(kMultiply, {handle, width, height, type}, {handle2, width2, height2, type2},
                 scalar);
}

int32_t divideImages(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                     ImageHandle* handle2, int32_t* width2, int32_t* height2, PixelType* type2,
                     double scalar) {
  return combine(kDivide, {handle, width, height, type}, {handle2, width2, height2, type2}, scalar);
}

}  // extern "C"
