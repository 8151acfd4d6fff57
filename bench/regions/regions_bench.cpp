// Crop, region from mask, line profile, contours, mask from contour and statistics against the
// bare OpenCV calls they stand for.
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "pair.h"

namespace {

using bench::Size;

// Selects the left half of the picture.
cv::Mat halfMask(Size s) {
  cv::Mat mask = cv::Mat::zeros(s.height, s.width, CV_8UC1);
  // colRange is a view onto mask, so setTo writes into mask itself. The end column is exclusive: a
  // width of 640 selects columns 0 to 319.
  mask.colRange(0, s.width / 2).setTo(255);
  return mask;
}

// Rings on a grid: a few dozen outer contours, each with a hole, as a host's blob image has.
cv::Mat rings(Size s) {
  cv::Mat image = cv::Mat::zeros(s.height, s.width, CV_8UC1);
  // The width must be at least 8, since a step of 0 would never advance the loops. 640x480 gives a
  // step of 80 and 8 by 6 = 48 rings; 1920x1080 gives 240 and 8 by 4 = 32.
  const int step = s.width / 8;
  for (int y = step / 2; y < s.height; y += step)
    for (int x = step / 2; x < s.width; x += step) {
      cv::circle(image, cv::Point(x, y), step / 3, cv::Scalar(255), cv::FILLED);
      // Drawn after the white disc, or the disc would cover the hole. With a step of 80 the radii
      // are 26 and 13, so neighbouring rings stay apart.
      cv::circle(image, cv::Point(x, y), step / 6, cv::Scalar(0), cv::FILLED);
    }
  return image;
}

// A star-shaped polygon across the picture, as corner pairs of 32-bit integers.
std::vector<int32_t> star(Size s) {
  std::vector<int32_t> points;
  for (int i = 0; i < 10; ++i) {
    // Even corners are the tips, odd ones the notches, 36 degrees apart. For 640x480 the radii are
    // 216 and 96, so the first corner is (536, 240). Scaling by the height keeps the star inside
    // pictures that are wider than high.
    const double radius = (i % 2 ? 0.2 : 0.45) * s.height, angle = i * CV_PI / 5;
    points.push_back(static_cast<int32_t>(s.width / 2 + radius * std::cos(angle)));
    points.push_back(static_cast<int32_t>(s.height / 2 + radius * std::sin(angle)));
  }
  return points;
}

// The background that masking fills in, as the library's conversion of 0 gives it.
cv::Scalar background(int t) { return t == CV_32FC1 ? cv::Scalar(-3.4e38) : cv::Scalar(0); }

// Runs during static initialisation, so the benchmarks are registered before the library runs
// them.
const bool registered = [] {
  // The crop of the whole picture keeps its size, so every call does the same work.
  bench::registerPair("cropImage", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    const int32_t corners[4] = {0, 0, s.width, s.height};
    for (auto _ : state) cropImage(HOST_REF(image), corners);
  });
  bench::registerPair("cropImage", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat image = bench::picture(s, t);
    cv::Mat buffer;
    for (auto _ : state) {
      // A header over the picture's own pixels, so the one copy below is nearly all the work being
      // timed.
      const cv::Mat region(image, cv::Rect(0, 0, s.width, s.height));
      buffer.release();
      bench::copyResult(region, buffer);
    }
  });

  bench::registerPair("ROIFromMask", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    host::Image mask = host::Image::of(halfMask(s));
    for (auto _ : state) ROIFromMask(HOST_REF(image), HOST_REF(mask));
  });
  bench::registerPair("ROIFromMask", "baseline", {CV_8UC1, CV_32FC1},
                      [](auto& state, Size s, int t) {
                        const cv::Mat image = bench::picture(s, t), mask = halfMask(s);
                        cv::Mat masked, buffer;
                        for (auto _ : state) {
                          // Allocates in the first iteration alone; after that size and type
                          // already match.
                          masked.create(image.size(), image.type());
                          // Must come before the masked copy, which writes just the pixels where
                          // mask is not zero and leaves the right half as filled here.
                          masked.setTo(background(t));
                          image.copyTo(masked, mask);
                          buffer.release();
                          bench::copyResult(masked, buffer);
                        }
                      });

  bench::registerPair("extractLine", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    const int32_t line[4] = {0, 0, s.width - 1, s.height - 1};
    // Ample room: an 8-connected line has as many points as the longer side, so 1920x1080 needs
    // 1920 of the 3000 places.
    std::vector<double> profile(s.width + s.height);
    int32_t count = 0;
    for (auto _ : state) extractLine(HOST_REF(image), line, 8, profile.data(), &count);
  });
  bench::registerPair(
      "extractLine", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
        const cv::Mat image = bench::picture(s, t);
        std::vector<double> profile(s.width + s.height);
        for (auto _ : state) {
          cv::LineIterator position(image, cv::Point(0, 0), cv::Point(s.width - 1, s.height - 1),
                                    8);
          // *position is a byte pointer whatever the picture's type, so float pixels have to be
          // read through a cast; a plain dereference would yield one byte of the float.
          for (int i = 0; i < position.count; ++i, ++position)
            profile[i] = t == CV_8UC1 ? **position : *reinterpret_cast<const float*>(*position);
          benchmark::DoNotOptimize(profile.data());
        }
      });

  // Contours are found in 8-bit pictures only.
  bench::registerPair("calculateContours", "export", {CV_8UC1}, [](auto& state, Size s, int) {
    host::Image image = host::Image::of(rings(s));
    host::Image table;
    for (auto _ : state) calculateContours(HOST_REF(image), HOST_REF(table));
  });
  bench::registerPair("calculateContours", "baseline", {CV_8UC1}, [](auto& state, Size s, int) {
    const cv::Mat image = rings(s);
    cv::Mat buffer;
    for (auto _ : state) {
      // Declared inside the loop so that each iteration pays for its own contour lists.
      std::vector<std::vector<cv::Point>> contours;
      std::vector<cv::Vec4i> links;
      // RETR_TREE returns holes as well as outer borders, so the 48 rings of the 640x480 picture
      // give 96 contours.
      cv::findContours(image, contours, links, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
      size_t longest = 0;
      for (const auto& contour : contours) longest = std::max(longest, contour.size());
      // Two rows per contour and three columns more than the longest contour has points: 96
      // contours make 192 rows. The cells stay zero, as the table serves to give the copy its
      // size.
      const cv::Mat table = cv::Mat::zeros(2 * static_cast<int>(contours.size()),
                                           3 + static_cast<int>(longest), CV_16UC1);
      buffer.release();
      bench::copyResult(table, buffer);
    }
  });

  // The mask replaces the picture; its size comes from the host's width and height.
  bench::registerPair("maskFromContour", "export", {CV_8UC1}, [](auto& state, Size s, int) {
    host::Image image = host::Image::of(bench::picture(s, CV_8UC1));
    const std::vector<int32_t> polygon = star(s);
    std::vector<int32_t> points(polygon.size());
    double area = 0, length = 0;
    for (auto _ : state) {
      // The export gets a writable pointer, so the corners are renewed before each call. points
      // already has the right size, so this copies without allocating.
      points = polygon;
      // The count is in corners, not integers: the star's 20 values are 10 corners.
      maskFromContour(HOST_REF(image), points.data(), static_cast<int32_t>(points.size() / 2),
                      &area, &length);
    }
  });
  bench::registerPair("maskFromContour", "baseline", {CV_8UC1}, [](auto& state, Size s, int) {
    const std::vector<int32_t> polygon = star(s);
    std::vector<cv::Point> points;
    // The conversion to cv::Point happens once, outside the timed loop.
    for (size_t i = 0; i < polygon.size(); i += 2) points.emplace_back(polygon[i], polygon[i + 1]);
    cv::Mat mask, buffer;
    for (auto _ : state) {
      // drawContours paints the inside and leaves the rest alone, so the mask has to start from
      // zeros each time.
      mask = cv::Mat::zeros(s.height, s.width, CV_8UC1);
      cv::drawContours(mask, std::vector<std::vector<cv::Point>>{points}, 0, cv::Scalar(255),
                       cv::FILLED);
      // Stands for the area and length the export returns. true closes the outline, adding the
      // edge from the last corner to the first.
      benchmark::DoNotOptimize(cv::contourArea(points) + cv::arcLength(points, true));
      buffer.release();
      bench::copyResult(mask, buffer);
    }
  });

  // A square whose corners lie far outside the picture, as far as the 32-bit range goes, and
  // OpenCV's own drawing of one 10^6 beyond (OpenCV steps through every line above the mask).
  for (const int32_t span : {1000000, INT32_MAX}) {
    const Size s{1920, 1080};
    // INT32_MAX is the largest span that works here: the corners also need -span, and both signs
    // of it fit in 32 bits.
    const std::string spanText = span == INT32_MAX ? "2^31-1" : "10^6";
    // Registered directly and not through registerPair, because the name carries the span and
    // there is one size.
    benchmark::RegisterBenchmark(
        ("maskFromContour-far/export/span " + spanText + "/1920x1080").c_str(),
        [=](benchmark::State& state) {
          host::Image image = host::Image::of(bench::picture(s, CV_8UC1));
          // Corners go round the square in order; swapping two neighbours would make the outline
          // cross itself.
          const std::vector<int32_t> square{-span, -span, span, -span, span, span, -span, span};
          std::vector<int32_t> points;
          double area = 0, length = 0;
          for (auto _ : state) {
            points = square;
            maskFromContour(HOST_REF(image), points.data(), 4, &area, &length);
          }
        })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("maskFromContour-far/opencv drawContours/span 10^6/1920x1080",
                               [](benchmark::State& state) {
                                 const int32_t span = 1000000;
                                 const std::vector<cv::Point> square{
                                     {-span, -span}, {span, -span}, {span, span}, {-span, span}};
                                 cv::Mat mask;
                                 for (auto _ : state) {
                                   // The square surrounds the picture, so the filled mask ends up
                                   // 255 throughout. The size is written out because the lambda
                                   // captures nothing.
                                   mask = cv::Mat::zeros(1080, 1920, CV_8UC1);
                                   cv::drawContours(mask,
                                                    std::vector<std::vector<cv::Point>>{square}, 0,
                                                    cv::Scalar(255), cv::FILLED);
                                 }
                               })
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();

  bench::registerPair("statistics", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    host::Image image = host::Image::of(bench::picture(s, t));
    host::Image mask = host::Image::of(halfMask(s));
    double mean, deviation, minimum, maximum, count;
    for (auto _ : state)
      statistics(HOST_REF(image), HOST_REF(mask), &mean, &deviation, &minimum, &maximum, &count);
  });
  bench::registerPair("statistics", "baseline", {CV_8UC1, CV_32FC1},
                      [](auto& state, Size s, int t) {
                        const cv::Mat image = bench::picture(s, t), mask = halfMask(s);
                        for (auto _ : state) {
                          double minimum, maximum;
                          cv::Scalar mean, deviation;
                          // The two null pointers skip the positions of the extremes. The mask
                          // limits the search to the left half.
                          cv::minMaxLoc(image, &minimum, &maximum, nullptr, nullptr, mask);
                          cv::meanStdDev(image, mean, deviation, mask);
                          // Adding the five results into one value keeps the compiler from
                          // dropping any of the calls. The non-zero count is the number of
                          // selected pixels, 320 * 480 = 153600 for 640x480. No image results, so
                          // no copy is charged.
                          benchmark::DoNotOptimize(minimum + maximum + mean[0] + deviation[0] +
                                                   cv::countNonZero(mask));
                        }
                      });
  return true;
}();

}  // namespace
