// Blur, Canny, resize, noise and inpainting against the bare OpenCV calls they stand for.
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "pair.h"

namespace {

using bench::Size;

// Where inpainting restores: a filled square in the middle and a line across the picture.
cv::Mat inpaintMask(Size s) {
  cv::Mat mask = cv::Mat::zeros(s.height, s.width, CV_8UC1);
  // For a 640x480 picture the square covers columns 300 to 339 and rows 220 to 259. Nonzero mask
  // pixels are the ones inpainting fills in; zeros are kept.
  cv::rectangle(mask, cv::Rect(s.width / 2 - 20, s.height / 2 - 20, 40, 40), cv::Scalar(255),
                cv::FILLED);
  cv::line(mask, cv::Point(0, s.height / 3), cv::Point(s.width - 1, s.height / 3), cv::Scalar(255),
           3);
  return mask;
}

// These three helpers choose by pixel type: 8-bit values are on a scale up to 255, floats on one
// up to 1. Anything but CV_8UC1 takes the float branch, so registering another 8-bit type for the
// noise pairs needs a change here.
double noiseMean(int t) { return t == CV_8UC1 ? 128 : 0.5; }
double noiseDeviation(int t) { return t == CV_8UC1 ? 30 : 0.1; }
double saltValue(int t) { return t == CV_8UC1 ? 255 : 1; }

const bool registered = [] {
  // Blur filters in place; its work does not depend on the values.
  bench::registerPair("blur", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    for (auto _ : state) blur(HOST_REF(image), 5, 5);
  });
  bench::registerPair("blur", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    cv::Mat image = bench::picture(s, t), smoothed;
    for (auto _ : state) {
      cv::blur(image, smoothed, cv::Size(5, 5), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
      // Size and type match, so the copy goes into the existing buffer and nothing is allocated.
      // The next iteration then blurs this result, as in the export's loop.
      smoothed.copyTo(image);
    }
  });

  // Canny and resize replace the picture by one of another type or size: put back every time.
  bench::registerPair("canny", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    host::Image image = host::Image::of(input);
    for (auto _ : state) {
      // The restore sits inside the timed loop, and the baseline does the same, so its cost is
      // counted on both sides. Without it the second call would look for edges in an edge map.
      bench::restore(image, input);
      canny(HOST_REF(image), 50, 150);
    }
  });
  bench::registerPair("canny", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    cv::Mat work, edges, buffer;
    for (auto _ : state) {
      bench::restore(work, input);
      // cv::Canny takes 8-bit input, so a float picture is converted first, within the timed work.
      // The aperture of 3 and false (the L1 gradient norm) are OpenCV's defaults, spelled out.
      cv::Canny(t == CV_8UC1 ? work : bench::floatToGrey(work), edges, 50, 150, 3, false);
      // The edges Mat keeps its memory between iterations; only the buffer standing for the host's
      // result is given up each time.
      buffer.release();
      bench::copyResult(edges, buffer);
    }
  });

  bench::registerPair("resize", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    host::Image image = host::Image::of(input);
    // The target size is fixed once from the original picture. Without the restore below, every
    // call after the first would scale a picture of this size to itself.
    const int32_t w = s.width / 2, h = s.height / 2;
    for (auto _ : state) {
      bench::restore(image, input);
      resize(HOST_REF(image), &w, &h, cv::INTER_LINEAR);
    }
  });
  bench::registerPair("resize", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat input = bench::picture(s, t);
    cv::Mat work, resized, buffer;
    for (auto _ : state) {
      bench::restore(work, input);
      // The zero scale factors tell OpenCV to derive them from the target size.
      cv::resize(work, resized, cv::Size(s.width / 2, s.height / 2), 0, 0, cv::INTER_LINEAR);
      buffer.release();
      bench::copyResult(resized, buffer);
    }
  });

  bench::registerPair("gaussianNoise", "export", {CV_8UC1, CV_32FC1},
                      [](auto& state, Size s, int t) {
                        host::Image image = host::Image::of(bench::picture(s, t));
                        for (auto _ : state)
                          gaussianNoise(HOST_REF(image), noiseMean(t), noiseDeviation(t));
                      });
  bench::registerPair("gaussianNoise", "baseline", {CV_8UC1, CV_32FC1},
                      [](auto& state, Size s, int t) {
                        // The contents start uninitialised, which does no harm because randn
                        // writes every pixel. No input picture is needed.
                        cv::Mat noise(s.height, s.width, t), buffer;
                        for (auto _ : state) {
                          // On 8-bit pictures the samples are saturated to 0..255. With mean 128
                          // and deviation 30 the limits are more than four deviations away, so
                          // clipping is rare.
                          cv::randn(noise, noiseMean(t), noiseDeviation(t));
                          buffer.release();
                          bench::copyResult(noise, buffer);
                        }
                      });

  bench::registerPair("saltPepperNoise", "export", {CV_8UC1, CV_32FC1},
                      [](auto& state, Size s, int t) {
                        host::Image image = host::Image::of(bench::picture(s, t));
                        for (auto _ : state) saltPepperNoise(HOST_REF(image), 0, saltValue(t));
                      });
  bench::registerPair("saltPepperNoise", "baseline", {CV_8UC1, CV_32FC1},
                      [](auto& state, Size s, int t) {
                        cv::Mat noise(s.height, s.width, t), buffer;
                        for (auto _ : state) {
                          // The upper bound is exclusive: 8-bit pixels get 0 to 254, floats
                          // anything from 0 up to but not including 255.
                          cv::randu(noise, 0, 255);
                          // Both masks are computed before any pixel is overwritten. On floats
                          // salt is 1, so a low mask taken after the first setTo would also catch
                          // the salt pixels and turn them to 0.
                          const cv::Mat low = noise<128, high = noise> 127;
                          noise.setTo(saltValue(t), high);
                          // A float such as 127.5 is in both masks; this second write decides, and
                          // it becomes 0.
                          noise.setTo(0, low);
                          buffer.release();
                          bench::copyResult(noise, buffer);
                        }
                      });

  // Inpainting takes 8-bit pictures only; restoring the same places again is the same work.
  bench::registerPair("inpaint", "export", {CV_8UC1, CV_8UC3}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    // The mask is built once, outside the timed loop, and serves every call; the baseline does
    // likewise.
    host::Image mask = host::Image::of(inpaintMask(s));
    for (auto _ : state) inpaint(HOST_REF(image), HOST_REF(mask), 3, cv::INPAINT_TELEA);
  });
  bench::registerPair("inpaint", "baseline", {CV_8UC1, CV_8UC3}, [](auto& state, Size s, int t) {
    const cv::Mat image = bench::picture(s, t), mask = inpaintMask(s);
    cv::Mat restored, buffer;
    for (auto _ : state) {
      // The result goes to a separate Mat, so each iteration starts from the untouched picture.
      cv::inpaint(image, mask, restored, 3, cv::INPAINT_TELEA);
      buffer.release();
      bench::copyResult(restored, buffer);
    }
  });
  return true;
}();

}  // namespace
