// Morphology, colour, smoothing, gradients, contrast, histograms, thresholds and geometry
// against the bare OpenCV calls they stand for.
#include <opencv2/imgproc.hpp>

#include "pair.h"

namespace {

using bench::Size;

// Exports whose work does not depend on the values keep calling on their own result; the
// baseline makes the same call on the picture and copies the result into a fresh buffer.
template <class Export, class Baseline>
void pairOnOwnResult(const char* name, std::initializer_list<int> types, Export call,
                     Baseline bare) {
  // Captured by value because the benchmark runs long after this function has returned; a
  // reference to call would dangle by then.
  bench::registerPair(name, "export", types, [=](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    // The image is built outside the loop, so the timing covers the calls alone, each working on
    // what the previous one left.
    for (auto _ : state) call(image, s);
  });
  bench::registerPair(name, "baseline", types, [=](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    // result keeps its memory between iterations, since OpenCV reuses a matrix of fitting size and
    // type. Allocation is paid for buffer alone.
    cv::Mat result, buffer;
    for (auto _ : state) {
      bare(input, result, s);
      // copyTo would reuse a buffer of the same size and type. Releasing it first makes each copy
      // go into new memory.
      buffer.release();
      bench::copyResult(result, buffer);
    }
  });
}

// Exports that change the type or the kind of content get their input back before every call,
// at the same cost on both sides.
template <class Export, class Baseline>
void pairRestored(const char* name, std::initializer_list<int> types, Export call, Baseline bare) {
  bench::registerPair(name, "export", types, [=](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    host::Image image = host::Image::of(input);
    for (auto _ : state) {
      // Puts back width, height and type as well as pixels, so it has to come before the call. It
      // is timed on purpose, since the baseline pays for the same step.
      bench::restore(image, input);
      call(image, s);
    }
  });
  bench::registerPair(name, "baseline", types, [=](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    // bare reads work and not input, so input stays intact as the source of the next restore.
    cv::Mat work, result, buffer;
    for (auto _ : state) {
      bench::restore(work, input);
      bare(work, result, s);
      buffer.release();
      bench::copyResult(result, buffer);
    }
  });
}

// The element is built on the first call and then shared, so later iterations do not pay for it.
// The reference stays valid until the program ends.
const cv::Mat& openingElement() {
  static const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
  return element;
}

// The corners of a tilted quadrilateral inside the picture, mapped onto the whole frame.
std::vector<double> skewedCorners(Size s) {
  // Pairs of x and y in the order top left, top right, bottom right, bottom left. frameCorners
  // must keep the same order, as corners are matched by position. 640x480 gives (64, 24), (576,
  // 72), (608, 432), (32, 384).
  return {0.1 * s.width,  0.05 * s.height, 0.9 * s.width,  0.15 * s.height,
          0.95 * s.width, 0.9 * s.height,  0.05 * s.width, 0.8 * s.height};
}
std::vector<double> frameCorners(Size s) {
  // The far corners are the last pixels, (639, 479) for 640x480. The 1.0 makes the values doubles,
  // as a braced list of doubles does not accept a non-constant int.
  return {0, 0, s.width - 1.0, 0, s.width - 1.0, s.height - 1.0, 0, s.height - 1.0};
}
cv::Mat perspective(Size s) {
  const std::vector<double> from = skewedCorners(s), to = frameCorners(s);
  std::vector<cv::Point2f> a, b;
  for (int i = 0; i < 4; ++i) {
    a.emplace_back(static_cast<float>(from[2 * i]), static_cast<float>(from[2 * i + 1]));
    b.emplace_back(static_cast<float>(to[2 * i]), static_cast<float>(to[2 * i + 1]));
  }
  // Yields the 3x3 matrix that takes the skewed corners to the frame. OpenCV wants the points as
  // 32-bit floats, hence the casts above.
  return cv::getPerspectiveTransform(a, b);
}

// The middle between the first and last pixel, (319.5, 239.5) for 640x480; plain halves would lie
// half a pixel off.
cv::Point2d centreOf(Size s) { return {(s.width - 1) / 2.0, (s.height - 1) / 2.0}; }

const bool registered = [] {
  pairOnOwnResult(
      "morphology", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { morphology(HOST_REF(image), cv::MORPH_OPEN, 0, 5, 5, 1); },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        // morphologyEx runs one iteration by default and anchors the 5x5 rectangle at its centre.
        cv::morphologyEx(in, out, cv::MORPH_OPEN, openingElement());
      });
  // 8-bit HSV still has three 8-bit channels, so the export can take its own result as BGR again.
  pairOnOwnResult(
      "convertColor", {CV_8UC3},
      [](host::Image& image, Size) { convertColor(HOST_REF(image), OCUVEX_COLOR_BGR_TO_HSV); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::cvtColor(in, out, cv::COLOR_BGR2HSV); });
  pairOnOwnResult(
      "gaussianBlur", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { gaussianBlur(HOST_REF(image), 5, 5, 0, 0); },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        // With both sigmas 0, OpenCV derives the weights from the kernel size.
        cv::GaussianBlur(in, out, {5, 5}, 0, 0);
      });
  // 5 is the largest aperture OpenCV's median accepts for 32-bit floats; larger ones work on 8-bit
  // pictures alone.
  pairOnOwnResult(
      "medianBlur", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { medianBlur(HOST_REF(image), 5); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::medianBlur(in, out, 5); });
  // The derivative is kept as 32-bit float so that negative slopes survive. For the 8-bit case the
  // input must therefore be put back, or later calls would measure float work.
  pairRestored(
      "sobel", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { sobel(HOST_REF(image), 1, 0, 3); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::Sobel(in, out, CV_32F, 1, 0, 3); });
  pairRestored(
      "laplacian", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { laplacian(HOST_REF(image), 3); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::Laplacian(in, out, CV_32F, 3); });
  pairOnOwnResult(
      "equalizeHistogram", {CV_8UC1},
      [](host::Image& image, Size) { equalizeHistogram(HOST_REF(image)); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::equalizeHist(in, out); });
  // OpenCV's CLAHE accepts single-channel 8-bit and 16-bit pictures, so there is no float case
  // here.
  pairOnOwnResult(
      "clahe", {CV_8UC1, CV_16UC1},
      [](host::Image& image, Size) { clahe(HOST_REF(image), 2.0, 8, 8); },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        cv::createCLAHE(2.0, {8, 8})->apply(in, out);
      });
  pairOnOwnResult(
      "normalize", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { normalize(HOST_REF(image), 10, 200); },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        cv::normalize(in, out, 10, 200, cv::NORM_MINMAX);
      });
  pairRestored(
      "autoThreshold", {CV_8UC1},
      [](host::Image& image, Size) {
        double level = 0;
        autoThreshold(HOST_REF(image), OCUVEX_THRESH_OTSU, 0, &level);
      },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        cv::threshold(in, out, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
      });
  pairRestored(
      "adaptiveThreshold", {CV_8UC1},
      [](host::Image& image, Size) { adaptiveThreshold(HOST_REF(image), 0, 11, 2, 0); },
      [](const cv::Mat& in, cv::Mat& out, Size) {
        // A pixel turns 255 when it exceeds the mean of its 11x11 neighbourhood minus 2: with a
        // mean of 100, 99 gives 255 and 98 gives 0. The window size must be odd.
        cv::adaptiveThreshold(in, out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 11, 2);
      });
  pairOnOwnResult(
      "rotateImage", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size s) {
        const cv::Point2d c = centreOf(s);
        rotateImage(HOST_REF(image), 30, c.x, c.y, 1, cv::INTER_LINEAR, 0);
      },
      [](const cv::Mat& in, cv::Mat& out, Size s) {
        // The matrix is computed in each iteration, as the export also starts from angle and
        // centre. Keeping in.size() cuts off the turned corners, and uncovered pixels become 0.
        cv::warpAffine(in, out, cv::getRotationMatrix2D(centreOf(s), 30, 1), in.size(),
                       cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
      });
  pairOnOwnResult(
      "warpPerspective", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size s) {
        const std::vector<double> from = skewedCorners(s), to = frameCorners(s);
        warpPerspective(HOST_REF(image), from.data(), to.data(), s.width, s.height,
                        cv::INTER_LINEAR);
      },
      [](const cv::Mat& in, cv::Mat& out, Size s) {
        // perspective(s) solves for the matrix inside the timed call, matching the export, which
        // is handed corners and not a matrix.
        cv::warpPerspective(in, out, perspective(s), in.size(), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar());
      });
  pairOnOwnResult(
      "flipImage", {CV_8UC1, CV_32FC1},
      [](host::Image& image, Size) { flipImage(HOST_REF(image), OCUVEX_FLIP_HORIZONTAL); },
      [](const cv::Mat& in, cv::Mat& out, Size) { cv::flip(in, out, 1); });

  // The histogram leaves the image: both sides count the same picture every time.
  bench::registerPair("histogram", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t)), all;
    std::vector<double> counts(256);
    const double high = t == CV_8UC1 ? 256 : 1;
    for (auto _ : state) histogram(HOST_REF(image), HOST_REF(all), 256, 0, high, counts.data());
  });
  bench::registerPair("histogram", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    std::vector<double> counts(256);
    const int channels[] = {0}, bins[] = {256};
    // calcHist excludes the upper end, so 256 keeps the value 255 in the last bin. For floats a
    // bin is 1/256 wide, and a pixel of exactly 1 is not counted.
    const float range[] = {0, t == CV_8UC1 ? 256.0f : 1.0f};
    const float* ranges[] = {range};
    cv::Mat hist;
    for (auto _ : state) {
      cv::calcHist(&input, 1, channels, cv::Mat(), hist, 1, bins, ranges);
      // calcHist delivers 32-bit floats whatever the picture's type, so this read holds for both
      // cases.
      for (int i = 0; i < 256; ++i) counts[i] = hist.at<float>(i);
      benchmark::DoNotOptimize(counts.data());
    }
  });
  return true;
}();

}  // namespace
