// Results that every build gives alike, bit for bit: Linux, and both Windows DLLs with their own
// cross-built OpenCV. Each case runs an export on a fixed picture (made here from integers, the
// same on every platform) and compares a digest of the host's pixels with the one the Linux
// x86-64 build gives (recorded below; the 32-bit Linux build has its own, see Digests).
// - The bicubic and Lanczos warps, each in several processes of its own (the runners run suites
//   named ...InItsOwnProcess alone), with OpenCV's default thread count and the warp as the
//   process's first: a build that filled its interpolation tables at first use would fill them
//   in the warp's parallel stripes, which then read entries still being rewritten.
// - The HSV and HLS conversions, whose results OpenCV's AVX2 code gives (its SSE code differs
//   from it in the last grey level of some pixels): compared where the processor has AVX2.
#include <gtest/gtest.h>

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <tuple>

#include "host.h"

namespace {

// 8-bit pixels of the given channels: a ramp under noise from a fixed linear congruential
// sequence, each channel within 0..limit (hue channels of HSV and HLS are 0..179).
cv::Mat picture(int width, int height, int channels, const int (&limits)[3] = {255, 255, 255}) {
  cv::Mat out(height, width, CV_8UC(channels));
  uint32_t state = 20240611u;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.ptr<uint8_t>(y);
    for (int x = 0; x < width * channels; ++x) {
      state = state * 1664525u + 1013904223u;
      const int limit = limits[x % channels];
      row[x] = static_cast<uint8_t>((x / channels + 3 * y + static_cast<int>(state >> 25)) %
                                    (limit + 1));
    }
  }
  return out;
}

// FNV-1a over the size, type and pixel bytes of a host image, as hexadecimal text.
std::string digest(const host::Image& image) {
  uint64_t hash = 14695981039346656037ull;
  const auto add = [&hash](const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  const int32_t header[3] = {image.width, image.height, image.type};
  add(reinterpret_cast<const uint8_t*>(header), sizeof header);
  const cv::Mat pixels = image.pixels();
  for (int y = 0; y < pixels.rows; ++y)
    add(pixels.ptr<uint8_t>(y), pixels.cols * pixels.elemSize());
  char text[17];
  snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The digests a case's result has: on Linux x86-64 and both Windows DLLs, and on 32-bit Linux,
// whose OpenCV (Debian's i386 package) is built without SSE and computes its floating-point steps
// in x87 arithmetic.
struct Digests {
  const char* x86_64;
  const char* linux32;
  const char* here() const {
#if defined(__i386__) && !defined(_WIN32)
    return linux32;
#else
    return x86_64;
#endif
  }
};

// ---- warps ----------------------------------------------------------------------------------

struct Warp {
  const char* name;
  int32_t interpolation;
  bool perspective;
  Digests want;
};

void PrintTo(const Warp& w, std::ostream* os) { *os << w.name; }

const double kFrom[8] = {40.5, 21, 1210, 64.25, 1175, 690, 12, 655.5};
const double kTo[8] = {0, 0, 1279, 0, 1279, 719, 0, 719};

class FirstWarpInItsOwnProcess : public ::testing::TestWithParam<std::tuple<Warp, int>> {};

TEST_P(FirstWarpInItsOwnProcess, GivesTheLinuxBuildsPixels) {
  const Warp& w = std::get<0>(GetParam());
  const cv::Mat pixels = picture(1280, 720, 1);
  // A host that has called the library before: OpenCV's worker threads are running (a nearest-
  // neighbour turn, which uses no table), so the warp's stripes start together.
  host::Image before = host::Image::of(pixels);
  host::Image image = host::Image::of(pixels);
  ASSERT_EQ(rotateImage(HOST_REF(before), 10, 600, 300, 1, OCUVEX_INTER_NEAREST, 0), 0);
  const int32_t status =
      w.perspective ? warpPerspective(HOST_REF(image), kFrom, kTo, 1280, 720, w.interpolation)
                    : rotateImage(HOST_REF(image), 17.25, 630.5, 352, 1.05, w.interpolation, 0);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(digest(image), w.want.here());
}

INSTANTIATE_TEST_SUITE_P(
    Processes, FirstWarpInItsOwnProcess,
    ::testing::Combine(::testing::Values(Warp{"RotateLanczos",
                                              OCUVEX_INTER_LANCZOS4,
                                              false,
                                              {"f6d25b2fcc6fd37a", "5da24c3b06dc06a9"}},
                                         Warp{"RotateBicubic",
                                              OCUVEX_INTER_CUBIC,
                                              false,
                                              {"e4b58d75d6122d57", "e4b58d75d6122d57"}},
                                         Warp{"PerspectiveBicubic",
                                              OCUVEX_INTER_CUBIC,
                                              true,
                                              {"e6e8f48400f79876", "e6e8f48400f79876"}}),
                       ::testing::Range(1, 9)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             std::to_string(std::get<1>(info.param));
    });

// ---- colour conversions ---------------------------------------------------------------------

struct Conversion {
  const char* name;
  int32_t code;
  bool hueFirst;  // the input is HSV or HLS: its first channel 0..179
  Digests want;
};

void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }

class ColourConversionOfEveryBuild : public ::testing::TestWithParam<Conversion> {};

// An odd width, so that the conversions' vector loops leave a remainder to their scalar ends.
TEST_P(ColourConversionOfEveryBuild, GivesTheLinuxBuildsPixels) {
  const Conversion& c = GetParam();
  if (!cv::checkHardwareSupport(CV_CPU_AVX2)) GTEST_SKIP() << "the processor has no AVX2";
  host::Image image =
      host::Image::of(c.hueFirst ? picture(641, 479, 3, {179, 255, 255}) : picture(641, 479, 3));
  ASSERT_EQ(convertColor(HOST_REF(image), c.code), 0);
  EXPECT_EQ(digest(image), c.want.here());
}

INSTANTIATE_TEST_SUITE_P(
    HsvAndHls, ColourConversionOfEveryBuild,
    ::testing::Values(
        Conversion{
            "BgrToHsv", OCUVEX_COLOR_BGR_TO_HSV, false, {"7b2864d31b5a5faa", "7b2864d31b5a5faa"}},
        Conversion{
            "HsvToBgr", OCUVEX_COLOR_HSV_TO_BGR, true, {"4a4c12c28c5133d3", "29745ab932846b55"}},
        Conversion{
            "BgrToHls", OCUVEX_COLOR_BGR_TO_HLS, false, {"a5b19208a99722cb", "18ff1b8d129d92d8"}},
        Conversion{
            "HlsToBgr", OCUVEX_COLOR_HLS_TO_BGR, true, {"bf48bf0a5977592d", "bf48bf0a5977592d"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
