// Two-image arithmetic: one family whose members differ only in the operation of their two steps
// and in the value that stands in for a missing second image.
#include <algorithm>
#include <cmath>
#include <opencv2/core/hal/intrin.hpp>

#include "frame/frame.h"
#include "frame/values.h"

using namespace ocuvex;

namespace {

// Elements per band of a floating-point division: a band of divisors stays in a core's cache.
constexpr int kDivideBandElements = 32768;
// Bytes of the first image per band of the two steps: the band of the first step's results stays
// in a core's second-level cache for the second step.
constexpr int kStepBandBytes = 256 * 1024;

// Each step exists with a second image and with a value in every element; the value is given to
// OpenCV as its scalar operand, which gives what a matrix of that value gives without one.
struct Operation {
  const char* name;  // the export, for the handle check's refusal line
  double neutral;    // every element of the second operand when no second image is given
  void (*withImage)(const cv::Mat& left, const cv::Mat& right, cv::Mat& result);
  void (*withValue)(const cv::Mat& left, double right, cv::Mat& result);
  // OpenCV multiplies and divides integer images by a scalar operand on a slower path, whose
  // 16-bit products beyond 2^31 also go wrong: for these the value is given as a matrix.
  bool integerValueAsImage;
};

void addImage(const cv::Mat& left, const cv::Mat& right, cv::Mat& result) {
  cv::add(left, right, result, cv::noArray(), -1);
}
void addValue(const cv::Mat& left, double right, cv::Mat& result) {
  cv::add(left, cv::Scalar(right), result, cv::noArray(), -1);
}

void subtractImage(const cv::Mat& left, const cv::Mat& right, cv::Mat& result) {
  cv::subtract(left, right, result, cv::noArray(), -1);
}
void subtractValue(const cv::Mat& left, double right, cv::Mat& result) {
  cv::subtract(left, cv::Scalar(right), result, cv::noArray(), -1);
}

// OpenCV 4.6 lets some 16-bit products of 2^31 and more wrap instead of saturating; they are
// exact in 64-bit floating point.
void multiplyImage(const cv::Mat& left, const cv::Mat& right, cv::Mat& result) {
  if (left.depth() != CV_16U) return cv::multiply(left, right, result, 1.0, -1);
  cv::Mat wide;
  cv::multiply(left, right, wide, 1.0, CV_64F);
  // The conversion itself rounds through a 32-bit integer, so the products are held at 65535 first.
  cv::min(wide, 65535.0, wide);
  wide.convertTo(result, left.type());
}
void multiplyValue(const cv::Mat& left, double right, cv::Mat& result) {
  cv::multiply(left, cv::Scalar(right), result, 1.0, -1);
}

// An element divided by 0 gives 0 for every pixel type. OpenCV already gives 0 for integer types;
// for floating-point images it gives infinity or NaN, so those elements are set afterwards. The
// image is divided a band of lines at a time, each band looked at for a zero divisor first: the
// look then costs no second pass over memory, and a band without one needs no mask.
void divideImage(const cv::Mat& left, const cv::Mat& right, cv::Mat& result) {
  if (left.depth() < CV_32F) return cv::divide(left, right, result, 1.0, -1);
  result.create(left.size(), left.type());
  const int band = std::max(1, kDivideBandElements / std::max(1, left.cols));
  for (int y = 0; y < left.rows; y += band) {
    const int lines = std::min(band, left.rows - y);
    const cv::Mat l = left.rowRange(y, y + lines), r = right.rowRange(y, y + lines);
    cv::Mat out = result.rowRange(y, y + lines);
    if (cv::countNonZero(r) == static_cast<int>(r.total())) {
      cv::divide(l, r, out, 1.0, -1);
      continue;
    }
    const cv::Mat zeroDivisor = r == 0;
    cv::divide(l, r, out, 1.0, -1);
    out.setTo(0, zeroDivisor);
  }
}
void divideValue(const cv::Mat& left, double right, cv::Mat& result) {
  cv::divide(left, cv::Scalar(right), result, 1.0, -1);
  if (right == 0) result.setTo(0);
}

const Operation kAdd{"addImages", 0, addImage, addValue, false};
const Operation kSubtract{"subtractImages", 0, subtractImage, subtractValue, false};
const Operation kMultiply{"multiplyImages", 1, multiplyImage, multiplyValue, true};
const Operation kDivide{"divideImages", 1, divideImage, divideValue, true};

// One step with the value in every element of the second operand.
void applyValue(const Operation& operation, const cv::Mat& left, double value, cv::Mat& result) {
  if (operation.integerValueAsImage && left.depth() < CV_32F)
    return operation.withImage(left, cv::Mat(left.size(), left.type(), cv::Scalar(value)), result);
  operation.withValue(left, value, result);
}

// The scalar as the image's type stores it in an element: rounded and saturated for integer
// types, rounded to 32 bits for type 5.
double storedValue(double scalar, int type) {
  const cv::Mat element(1, 1, type, cv::Scalar(pixelValue(scalar, CV_MAT_DEPTH(type))));
  cv::Mat wide;
  element.convertTo(wide, CV_64F);
  return wide.at<double>(0, 0);
}

// True when the step with the neutral value leaves every element of its operand as it is, as far
// as the following step with value can tell, so that this step alone gives the result: adding 0,
// subtracting 0, multiplying or dividing by 1 keep every value exactly, except that 0 added turns
// a floating-point -0 into +0, which only a following -0 added keeps apart.
bool neutralStepKeeps(const Operation& operation, int depth, double value) {
  const bool negativeZero = value == 0 && std::signbit(value);
  return !(&operation == &kAdd && depth >= CV_32F && negativeZero);
}

// Adding or subtracting on 8-bit images, both steps in one pass at memory speed: each element
// a ± b, then ± value, saturated after each step (value an integer of 0 to 255, as stored). b is
// empty without a second image (its neutral 0 changes nothing). All three are continuous.
template <bool kAdding>
void saturatingSteps8(const cv::Mat& a, const cv::Mat& b, double value, cv::Mat& d) {
  const size_t n = a.total();
  const uchar* left = a.ptr<uchar>();
  const uchar* right = b.empty() ? nullptr : b.ptr<uchar>();
  uchar* out = d.ptr<uchar>();
  const uchar s = cv::saturate_cast<uchar>(value);
  size_t x = 0;
#if CV_SIMD128
  // The 8-bit vector sum and difference saturate.
  const cv::v_uint8x16 vs = cv::v_setall_u8(s);
  for (; x + 16 <= n; x += 16) {
    cv::v_uint8x16 v = cv::v_load(left + x);
    if (right) v = kAdding ? v + cv::v_load(right + x) : v - cv::v_load(right + x);
    cv::v_store(out + x, kAdding ? v + vs : v - vs);
  }
#endif
  for (; x < n; ++x) {
    int v = left[x];
    if (right) v = cv::saturate_cast<uchar>(kAdding ? v + right[x] : v - right[x]);
    out[x] = cv::saturate_cast<uchar>(kAdding ? v + s : v - s);
  }
}

// The one-pass form where it applies: 8-bit add and subtract on continuous images.
bool stepsInOnePass(const Operation& operation, const cv::Mat& a, const cv::Mat& b, double value,
                    cv::Mat& d) {
  const bool adding = &operation == &kAdd;
  if ((!adding && &operation != &kSubtract) || a.type() != CV_8UC1 || !a.isContinuous() ||
      !(b.empty() || b.isContinuous()) || !d.isContinuous() || d.size != a.size ||
      d.type() != a.type())
    return false;
  if (adding)
    saturatingSteps8<true>(a, b, value, d);
  else
    saturatingSteps8<false>(a, b, value, d);
  return true;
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
    const cv::Mat b = second.handle ? wrapImage(second) : cv::Mat();
    if (a.channels() > 1) return int32_t{kMultiChannel};
    if (!hasKernels(a)) return int32_t{kError};
    // Without a second image the neutral operand stands in: a matrix of two dimensions and of
    // A's type and extents, which differs in size only from an image without buffer (no
    // dimensions at all).
    if (!b.empty() && b.type() != a.type()) return int32_t{kTypeMismatch};
    if (b.empty() ? a.dims != 2 : b.size != a.size) return int32_t{kSizeMismatch};
    if (a.empty()) return int32_t{kNoData};
    const double value = storedValue(scalar, a.type());
    return computeResult(first, a.rows, a.cols, a.type(), [&](cv::Mat& d) {
      if (stepsInOnePass(operation, a, b, value, d)) return;
      const bool valueStepOnly = b.empty() && neutralStepKeeps(operation, a.depth(), value);
      // OpenCV's scalar operand needs no matrix of the value; the integer forms that take one as
      // an image go a band at a time below, so that the value's matrix stays a band in size.
      if (valueStepOnly && !(operation.integerValueAsImage && a.depth() < CV_32F))
        return applyValue(operation, a, value, d);
      d.create(a.size(), a.type());
      // Both steps a band of lines at a time: the first step's band is still in cache when the
      // second reads it.
      const int band = std::max(1, kStepBandBytes / std::max<int>(1, static_cast<int>(a.step[0])));
      for (int y = 0; y < a.rows; y += band) {
        const cv::Range lines(y, std::min(a.rows, y + band));
        const cv::Mat left = a.rowRange(lines);
        cv::Mat out = d.rowRange(lines);
        if (valueStepOnly) {
          applyValue(operation, left, value, out);
          continue;
        }
        if (b.empty())
          applyValue(operation, left, storedValue(operation.neutral, a.type()), out);
        else
          operation.withImage(left, b.rowRange(lines), out);
        applyValue(operation, out, value, out);
      }
    });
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
