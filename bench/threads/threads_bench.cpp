// Many host threads at once, each calling one export on its own images, against the same threads
// doing the bare OpenCV calls plus one copy of the result into a new buffer, both measured in the
// same benchmark: "threads/<case>/<size>/threads:<n>" with the counters export_us and baseline_us.
// Pass-through exports at 1920x1080 against a memcpy that reads and writes as many bytes:
// "passthrough/<case>/<bytes>" with the counters export_us and memcpy_us. bench/table.py reads
// both.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <set>
#include <thread>
#include <vector>

#include "pair.h"

namespace {

using bench::Size;

constexpr Size kThreadSizes[] = {{320, 240}, {640, 480}, {1920, 1080}};

std::vector<int> threadCounts() {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::set<int> counts{1, 2, 4, 8, cores};
  return {counts.begin(), counts.end()};
}

cv::Mat flipped(const cv::Mat& image) {
  cv::Mat out;
  cv::flip(image, out, -1);
  return out;
}

// Selects the left half of the picture.
cv::Mat leftHalf(Size s) {
  cv::Mat mask = cv::Mat::zeros(s.height, s.width, CV_8UC1);
  mask.colRange(0, s.width / 2).setTo(255);
  return mask;
}

// The library's map of an 8-bit image onto 32-bit floats, as bare OpenCV steps.
void greyToFloat(const cv::Mat& input, cv::Mat& wide, cv::Mat& out) {
  const double limit = 3.4 * std::pow(10.0, 38);
  input.convertTo(wide, CV_64F, limit / 256, 0);
  wide.convertTo(wide, CV_64F, 1, -limit / 2);
  wide.convertTo(out, CV_32F, 2, 0);
}

// A colour picture (type 16): tint keeps its type, so repeated calls do the same work.
cv::Mat colourPicture(Size s) { return bench::picture(s, CV_8UC3); }

// One call of a side, on the images of the thread that made it.
using Call = std::function<void()>;
using Side = Call (*)(Size);

struct Case {
  const char* name;
  Side exportSide;
  Side baseline;
};

// Every case runs on type 0 images, tint on type 16. Cases whose export changes its input's type
// or size put the input back before each call on both sides (bench::restore).
const Case kCases[] = {
    {"setValues",
     [](Size s) -> Call {
       const cv::Mat input = bench::picture(s, CV_8UC1);
       auto image = std::make_shared<host::Image>(host::Image::of(input));
       return [=]() mutable { setValues(HOST_REF(*image), input.data); };
     },
     [](Size s) -> Call {
       const cv::Mat input = bench::picture(s, CV_8UC1);
       cv::Mat buffer;
       return [=]() mutable {
         buffer.release();
         bench::copyResult(input, buffer);
       };
     }},
    {"getValues",
     [](Size s) -> Call {
       auto image = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       cv::Mat out(s.height, s.width, CV_8UC1);
       return [=]() mutable { getValues(HOST_REF(*image), out.data); };
     },
     [](Size s) -> Call {
       const cv::Mat input = bench::picture(s, CV_8UC1);
       cv::Mat out(s.height, s.width, CV_8UC1);
       return [=]() mutable { input.copyTo(out); };
     }},
    {"addImages+image",
     [](Size s) -> Call {
       auto a = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       auto b = std::make_shared<host::Image>(host::Image::of(flipped(bench::picture(s, CV_8UC1))));
       return [=]() mutable { addImages(HOST_REF(*a), HOST_REF(*b), 3); };
     },
     [](Size s) -> Call {
       const cv::Mat a = bench::picture(s, CV_8UC1), b = flipped(a);
       cv::Mat d, buffer;
       return [=]() mutable {
         cv::add(a, b, d);
         cv::add(d, cv::Scalar(3), d);
         buffer.release();
         bench::copyResult(d, buffer);
       };
     }},
    {"addImages+scalar",
     [](Size s) -> Call {
       auto a = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       return [=]() mutable { addImages(HOST_REF(*a), nullptr, nullptr, nullptr, nullptr, 3); };
     },
     [](Size s) -> Call {
       const cv::Mat a = bench::picture(s, CV_8UC1);
       cv::Mat d, buffer;
       return [=]() mutable {
         cv::add(a, cv::Scalar(3), d);
         buffer.release();
         bench::copyResult(d, buffer);
       };
     }},
    {"invert",
     [](Size s) -> Call {
       auto image = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       return [=]() mutable { invert(HOST_REF(*image)); };
     },
     [](Size s) -> Call {
       const cv::Mat a = bench::picture(s, CV_8UC1);
       cv::Mat d, buffer;
       return [=]() mutable {
         cv::subtract(cv::Scalar(255), a, d);
         buffer.release();
         bench::copyResult(d, buffer);
       };
     }},
    // The mask of a mask is the same work: inRange's cost does not depend on the values.
    {"threshold",
     [](Size s) -> Call {
       auto image = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       return [=]() mutable { threshold(HOST_REF(*image), 50, 200); };
     },
     [](Size s) -> Call {
       const cv::Mat a = bench::picture(s, CV_8UC1);
       cv::Mat d, buffer;
       return [=]() mutable {
         cv::inRange(a, cv::Scalar(50), cv::Scalar(200), d);
         buffer.release();
         bench::copyResult(d, buffer);
       };
     }},
    {"typeCast0to5",
     [](Size s) -> Call {
       const cv::Mat input = bench::picture(s, CV_8UC1);
       auto image = std::make_shared<host::Image>(host::Image::of(input));
       return [=]() mutable {
         bench::restore(*image, input);
         typeCast(HOST_REF(*image), CV_32FC1);
       };
     },
     [](Size s) -> Call {
       const cv::Mat input = bench::picture(s, CV_8UC1);
       cv::Mat work, wide, d, buffer;
       return [=]() mutable {
         bench::restore(work, input);
         greyToFloat(work, wide, d);
         buffer.release();
         bench::copyResult(d, buffer);
       };
     }},
    {"tintImage",
     [](Size s) -> Call {
       auto image = std::make_shared<host::Image>(host::Image::of(colourPicture(s)));
       return [=]() mutable { tintImage(HOST_REF(*image), 5); };
     },
     [](Size s) -> Call {
       const cv::Mat a = colourPicture(s);
       cv::Mat d, buffer;
       return [=]() mutable {
         cv::multiply(a, cv::Scalar(0, 1, 1), d);
         buffer.release();
         bench::copyResult(d, buffer);
       };
     }},
    // The whole picture as the rectangle: every call the same work.
    {"cropImage",
     [](Size s) -> Call {
       auto image = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       const int32_t corners[4] = {0, 0, s.width, s.height};
       return [=]() mutable { cropImage(HOST_REF(*image), corners); };
     },
     [](Size s) -> Call {
       const cv::Mat a = bench::picture(s, CV_8UC1);
       cv::Mat buffer;
       return [=]() mutable {
         buffer.release();
         bench::copyResult(cv::Mat(a, cv::Rect(0, 0, s.width, s.height)), buffer);
       };
     }},
    {"ROIFromMask",
     [](Size s) -> Call {
       auto image = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       auto mask = std::make_shared<host::Image>(host::Image::of(leftHalf(s)));
       return [=]() mutable { ROIFromMask(HOST_REF(*image), HOST_REF(*mask)); };
     },
     [](Size s) -> Call {
       const cv::Mat a = bench::picture(s, CV_8UC1), mask = leftHalf(s);
       cv::Mat d, buffer;
       return [=]() mutable {
         d.create(a.size(), a.type());
         d.setTo(0);
         a.copyTo(d, mask);
         buffer.release();
         bench::copyResult(d, buffer);
       };
     }},
    {"statistics",
     [](Size s) -> Call {
       auto image = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       auto mask = std::make_shared<host::Image>(host::Image::of(leftHalf(s)));
       double mean = 0, deviation = 0, minimum = 0, maximum = 0, count = 0;
       return [=]() mutable {
         statistics(HOST_REF(*image), HOST_REF(*mask), &mean, &deviation, &minimum, &maximum,
                    &count);
       };
     },
     [](Size s) -> Call {
       const cv::Mat a = bench::picture(s, CV_8UC1), mask = leftHalf(s);
       return [=]() mutable {
         double minimum, maximum;
         cv::Scalar mean, deviation;
         cv::minMaxLoc(a, &minimum, &maximum, nullptr, nullptr, mask);
         cv::meanStdDev(a, mean, deviation, mask);
         benchmark::DoNotOptimize(minimum + maximum + mean[0] + deviation[0] +
                                  cv::countNonZero(mask));
       };
     }},
    {"extractLine",
     [](Size s) -> Call {
       auto image = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       const int32_t line[4] = {0, 0, s.width - 1, s.height - 1};
       std::vector<double> profile(s.width + s.height);
       int32_t count = 0;
       return [=]() mutable { extractLine(HOST_REF(*image), line, 8, profile.data(), &count); };
     },
     [](Size s) -> Call {
       const cv::Mat a = bench::picture(s, CV_8UC1);
       std::vector<double> profile(s.width + s.height);
       return [=]() mutable {
         cv::LineIterator position(a, cv::Point(0, 0), cv::Point(s.width - 1, s.height - 1), 8);
         for (int i = 0; i < position.count; ++i, ++position) profile[i] = **position;
         benchmark::DoNotOptimize(profile.data());
       };
     }},
    {"blur",
     [](Size s) -> Call {
       auto image = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       return [=]() mutable { blur(HOST_REF(*image), 5, 5); };
     },
     [](Size s) -> Call {
       cv::Mat image = bench::picture(s, CV_8UC1), smoothed;
       return [=]() mutable {
         cv::blur(image, smoothed, cv::Size(5, 5), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
         smoothed.copyTo(image);
       };
     }},
    {"canny",
     [](Size s) -> Call {
       const cv::Mat input = bench::picture(s, CV_8UC1);
       auto image = std::make_shared<host::Image>(host::Image::of(input));
       return [=]() mutable {
         bench::restore(*image, input);
         canny(HOST_REF(*image), 50, 150);
       };
     },
     [](Size s) -> Call {
       const cv::Mat input = bench::picture(s, CV_8UC1);
       cv::Mat work, edges, buffer;
       return [=]() mutable {
         bench::restore(work, input);
         cv::Canny(work, edges, 50, 150, 3, false);
         buffer.release();
         bench::copyResult(edges, buffer);
       };
     }},
    {"resize",
     [](Size s) -> Call {
       const cv::Mat input = bench::picture(s, CV_8UC1);
       auto image = std::make_shared<host::Image>(host::Image::of(input));
       const int32_t w = s.width / 2, h = s.height / 2;
       return [=]() mutable {
         bench::restore(*image, input);
         resize(HOST_REF(*image), &w, &h, cv::INTER_LINEAR);
       };
     },
     [](Size s) -> Call {
       const cv::Mat input = bench::picture(s, CV_8UC1);
       cv::Mat work, resized, buffer;
       return [=]() mutable {
         bench::restore(work, input);
         cv::resize(work, resized, cv::Size(s.width / 2, s.height / 2), 0, 0, cv::INTER_LINEAR);
         buffer.release();
         bench::copyResult(resized, buffer);
       };
     }},
};

std::string sizeText(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// In every thread, runs of export calls and runs of bare calls alternate (which goes first
// alternates too), so that load from elsewhere on the shared machine falls on both sides alike.
// Counters: the µs of one call of each side in one thread, averaged over the threads.
void runPaired(benchmark::State& state, const Case& c, Size s) {
  Call mine = c.exportSide(s), bare = c.baseline(s);
  const int pixels = s.width * s.height;
  const int run = pixels <= 320 * 240 ? 8 : pixels <= 640 * 480 ? 2 : 1;
  using Clock = std::chrono::steady_clock;
  Clock::duration mineTime{}, bareTime{};
  int64_t calls = 0;
  // Half of the threads start with the bare calls, so that at any time some threads run either.
  bool mineFirst = state.thread_index() % 2 == 0;
  for (auto _ : state) {
    for (int side = 0; side < 2; ++side) {
      const bool ofMine = (side == 0) == mineFirst;
      const Clock::time_point start = Clock::now();
      for (int i = 0; i < run; ++i) ofMine ? mine() : bare();
      (ofMine ? mineTime : bareTime) += Clock::now() - start;
    }
    calls += run;
    mineFirst = !mineFirst;
  }
  const auto perCall = [&](Clock::duration total) {
    return std::chrono::duration<double, std::micro>(total).count() / std::max<int64_t>(1, calls);
  };
  state.counters["export_us"] =
      benchmark::Counter(perCall(mineTime), benchmark::Counter::kAvgThreads);
  state.counters["baseline_us"] =
      benchmark::Counter(perCall(bareTime), benchmark::Counter::kAvgThreads);
}

void registerThreaded(const Case& c) {
  for (Size s : kThreadSizes) {
    auto* b =
        benchmark::RegisterBenchmark(("threads/" + std::string(c.name) + "/" + sizeText(s)).c_str(),
                                     [&c, s](benchmark::State& state) { runPaired(state, c, s); });
    b->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.05);
    for (int n : threadCounts()) b->Threads(n);
  }
}

// Pass-through exports at 1920x1080, each with the bytes it reads and writes.
constexpr Size kLarge{1920, 1080};
constexpr size_t kGrey = 1920 * 1080;

struct PassThrough {
  const char* name;
  size_t bytes;  // read plus written, halved: what one memcpy of that many bytes moves
  Side run;
};

const PassThrough kPassThrough[] = {
    {"setValues", kGrey, kCases[0].exportSide},
    {"getValues", kGrey, kCases[1].exportSide},
    {"addImages+image", 3 * kGrey / 2, kCases[2].exportSide},
    {"addImages+scalar", kGrey, kCases[3].exportSide},
    {"subtractImages+scalar", kGrey,
     [](Size s) -> Call {
       auto a = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       return
           [=]() mutable { subtractImages(HOST_REF(*a), nullptr, nullptr, nullptr, nullptr, 3); };
     }},
    {"invert", kGrey, kCases[4].exportSide},
    {"threshold", kGrey, kCases[5].exportSide},
    {"typeCast0to0", kGrey,
     [](Size s) -> Call {
       auto image = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       return [=]() mutable { typeCast(HOST_REF(*image), CV_8UC1); };
     }},
    {"tintImage", 3 * kGrey, kCases[7].exportSide},
    {"overlayImages", 3 * kGrey / 2,
     [](Size s) -> Call {
       auto a = std::make_shared<host::Image>(host::Image::of(bench::picture(s, CV_8UC1)));
       auto b = std::make_shared<host::Image>(host::Image::of(flipped(bench::picture(s, CV_8UC1))));
       return [=]() mutable { overlayImages(HOST_REF(*a), 0.5, HOST_REF(*b), 0.5); };
     }},
    {"cropImage", kGrey, kCases[8].exportSide},
};

// The export's calls and memcpy calls alternate in one benchmark, so that load from elsewhere on
// the machine falls on both alike. Counters: export_us and memcpy_us, the µs of one call.
void registerPassThrough() {
  for (const PassThrough& p : kPassThrough)
    benchmark::RegisterBenchmark(
        ("passthrough/" + std::string(p.name) + "/" + std::to_string(p.bytes)).c_str(),
        [=](benchmark::State& state) {
          Call call = p.run(kLarge);
          std::vector<char> from(p.bytes, 1), to(p.bytes, 0);
          using Clock = std::chrono::steady_clock;
          Clock::duration mine{}, copy{};
          int64_t calls = 0;
          for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            call();
            const Clock::time_point middle = Clock::now();
            std::memcpy(to.data(), from.data(), p.bytes);
            benchmark::DoNotOptimize(to.data());
            copy += Clock::now() - middle;
            mine += middle - start;
            ++calls;
          }
          const auto perCall = [&](Clock::duration total) {
            return std::chrono::duration<double, std::micro>(total).count() /
                   std::max<int64_t>(1, calls);
          };
          state.counters["export_us"] = perCall(mine);
          state.counters["memcpy_us"] = perCall(copy);
        })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

const bool registered = [] {
  for (const Case& c : kCases) registerThreaded(c);
  registerPassThrough();
  return true;
}();

}  // namespace
