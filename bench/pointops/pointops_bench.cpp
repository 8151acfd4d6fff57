// Arithmetic, overlay, tint, invert and threshold against the bare OpenCV calls they stand for.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "pair.h"

namespace {

using bench::Size;

using Export = int32_t (*)(ImageHandle*, int32_t*, int32_t*, PixelType*, ImageHandle*, int32_t*,
                           int32_t*, PixelType*, double);
using Step = void (*)(const cv::Mat&, cv::InputArray, cv::Mat&);

// The second operand and scalar keep repeated calls on the same work: adding or subtracting
// saturates or grows, multiplying and dividing by ones keeps the values (no denormals appear).
struct Arithmetic {
  const char* name;
  // The four exports share this signature; each HOST_REF in the call fills four of its nine
  // arguments.
  Export call;
  // Called twice per iteration, with an image and then with a scalar as its second operand, which
  // cv::InputArray accepts alike.
  Step step;
  bool byOnes;
};

// The wrappers give OpenCV's functions, with their defaulted arguments, the one signature that
// Step can point to. On 8-bit pixels each result saturates, so 200 + 100 gives 255.
void addStep(const cv::Mat& a, cv::InputArray b, cv::Mat& d) { cv::add(a, b, d); }
void subtractStep(const cv::Mat& a, cv::InputArray b, cv::Mat& d) { cv::subtract(a, b, d); }
void multiplyStep(const cv::Mat& a, cv::InputArray b, cv::Mat& d) { cv::multiply(a, b, d); }
void divideStep(const cv::Mat& a, cv::InputArray b, cv::Mat& d) { cv::divide(a, b, d); }

const Arithmetic kArithmetic[] = {{"addImages", addImages, addStep, false},
                                  {"subtractImages", subtractImages, subtractStep, false},
                                  {"multiplyImages", multiplyImages, multiplyStep, true},
                                  {"divideImages", divideImages, divideStep, true}};

cv::Mat secondOperand(Size s, int t, bool ones) {
  // Scalar(1) sets the first channel only, which is enough for the single-channel types used here.
  if (ones) return cv::Mat(s.height, s.width, t, cv::Scalar(1));
  cv::Mat flipped;
  // The code -1 flips about both axes, so the operand has the first picture's values in other
  // places.
  cv::flip(bench::picture(s, t), flipped, -1);
  return flipped;
}

void registerArithmetic(const Arithmetic& op) {
  const double scalar = op.byOnes ? 1 : 3;
  // The captured op is a copy of the table entry, not a reference, so the body does not depend on
  // this function's parameter when it runs later.
  bench::registerPair(op.name, "export", {CV_8UC1, CV_32FC1}, [=](auto& state, Size s, int t) {
    host::Image a = host::Image::of(bench::picture(s, t));
    host::Image b = host::Image::of(secondOperand(s, t, op.byOnes));
    for (auto _ : state) op.call(HOST_REF(a), HOST_REF(b), scalar);
  });
  bench::registerPair(op.name, "baseline", {CV_8UC1, CV_32FC1}, [=](auto& state, Size s, int t) {
    const cv::Mat a = bench::picture(s, t), b = secondOperand(s, t, op.byOnes);
    // The scalar as OpenCV's scalar operand: the least an implementation needs.
    const cv::Scalar c(scalar);
    cv::Mat d, buffer;
    for (auto _ : state) {
      // Two passes over the pixels, the second in place: for 100 and 50, adding gives 150 and then
      // 153, subtracting 50 and then 47.
      op.step(a, b, d);
      op.step(d, c, d);
      // Releasing first keeps the last iteration's memory from being reused, so copyResult starts
      // from an empty Mat each time.
      buffer.release();
      bench::copyResult(d, buffer);
    }
  });
}

// Runs before main, during static initialisation; kArithmetic stands above it in the same file and
// so is ready when the loop reads it.
const bool registered = [] {
  for (const Arithmetic& op : kArithmetic) registerArithmetic(op);

  bench::registerPair("overlayImages", "export", {CV_8UC1, CV_32FC1},
                      [](auto& state, Size s, int t) {
                        host::Image a = host::Image::of(bench::picture(s, t));
                        host::Image b = host::Image::of(secondOperand(s, t, false));
                        for (auto _ : state) overlayImages(HOST_REF(a), 0.5, HOST_REF(b), 0.5);
                      });
  bench::registerPair("overlayImages", "baseline", {CV_8UC1, CV_32FC1},
                      [](auto& state, Size s, int t) {
                        const cv::Mat a = bench::picture(s, t), b = secondOperand(s, t, false);
                        cv::Mat blend, buffer;
                        for (auto _ : state) {
                          // Half of each: 100 and 50 give 75.
                          cv::addWeighted(a, 0.5, b, 0.5, 0.0, blend);
                          buffer.release();
                          bench::copyResult(blend, buffer);
                        }
                      });

  // Tint makes a colour image of a grey one: the input is put back before every call.
  bench::registerPair("tintImage", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    host::Image image = host::Image::of(input);
    for (auto _ : state) {
      bench::restore(image, input);
      tintImage(HOST_REF(image), 5);
    }
  });
  bench::registerPair("tintImage", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    cv::Mat work, bgr, tinted, buffer;
    for (auto _ : state) {
      bench::restore(work, input);
      // cvtColor makes three equal channels, with a float picture going through floatToGrey first;
      // the multiplication then clears blue and keeps green and red, so grey 120 becomes (0, 120,
      // 120).
      cv::cvtColor(t == CV_8UC1 ? work : bench::floatToGrey(work), bgr, cv::COLOR_GRAY2BGR);
      cv::multiply(bgr, cv::Scalar(0, 1, 1), tinted);
      buffer.release();
      bench::copyResult(tinted, buffer);
    }
  });

  bench::registerPair("invert", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    for (auto _ : state) invert(HOST_REF(image));
  });
  bench::registerPair("invert", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat a = bench::picture(s, t);
    cv::Mat inverted, buffer;
    for (auto _ : state) {
      // The two types invert differently: 8-bit 40 becomes 255 - 40 = 215, while a float 0.25
      // becomes -0.25, mirrored about zero.
      if (t == CV_8UC1)
        cv::subtract(cv::Scalar(255), a, inverted);
      else
        inverted = -1.0 * a;
      buffer.release();
      bench::copyResult(inverted, buffer);
    }
  });

  // Threshold makes an 8-bit mask: the input is put back before every call.
  bench::registerPair("threshold", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    // The band's lower bound is a quarter of the upper: 50 to 200 for bytes, 0.2 to 0.8 for
    // floats.
    const double upper = t == CV_8UC1 ? 200 : 0.8;
    host::Image image = host::Image::of(input);
    for (auto _ : state) {
      bench::restore(image, input);
      threshold(HOST_REF(image), upper / 4, upper);
    }
  });
  bench::registerPair("threshold", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    const double upper = t == CV_8UC1 ? 200 : 0.8;
    cv::Mat work, mask, buffer;
    for (auto _ : state) {
      bench::restore(work, input);
      // Both bounds are included: bytes 50 and 200 give 255 in the mask, 49 and 201 give 0.
      cv::inRange(work, cv::Scalar(upper / 4), cv::Scalar(upper), mask);
      buffer.release();
      bench::copyResult(mask, buffer);
    }
  });
  return true;
}();

}  // namespace
