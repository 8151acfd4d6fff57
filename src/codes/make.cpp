// Making codes: a new grey image of a QR code, a Data Matrix, an EAN-13 or a Code 128, black
// modules on white with a quiet zone around them.
#include <cstring>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "codes/codes.h"
#include "frame/frame.h"
#include "frame/parameters.h"

using namespace ocuvex;
using namespace ocuvex::codes;

namespace {

// The height of a one-dimensional code's bars, in modules.
constexpr int kBarModules = 60;

bool writable(int32_t format) {
  return format == OCUVEX_CODE_QR || format == OCUVEX_CODE_DATA_MATRIX ||
         format == OCUVEX_CODE_EAN_13 || format == OCUVEX_CODE_CODE_128;
}

// The modules of the code with its quiet zone, 0 dark and 255 light; empty when the format
// cannot hold the text.
cv::Mat framedModules(int32_t format, const std::string& text, int quietZone) {
  cv::Mat modules;
  if (format == OCUVEX_CODE_QR || format == OCUVEX_CODE_DATA_MATRIX) {
    const std::optional<cv::Mat> symbol =
        format == OCUVEX_CODE_QR ? qrModules(text) : dataMatrixModules(text);
    if (!symbol) return {};
    modules = *symbol;
  } else {
    const std::optional<std::vector<uint8_t>> bars =
        format == OCUVEX_CODE_EAN_13 ? ean13Modules(text) : code128Modules(text);
    if (!bars) return {};
    modules = cv::Mat(kBarModules, static_cast<int>(bars->size()), CV_8UC1);
    for (int r = 0; r < kBarModules; ++r) std::memcpy(modules.ptr(r), bars->data(), bars->size());
  }
  cv::Mat framed(modules.rows + 2 * quietZone, modules.cols + 2 * quietZone, CV_8UC1,
                 cv::Scalar(255));
  framed(cv::Rect(quietZone, quietZone, modules.cols, modules.rows))
      .setTo(0, modules);  // dark where a module is set
  return framed;
}

}  // namespace

extern "C" {

int32_t makeCode(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                 int32_t format, const char* text, int32_t moduleSize, int32_t quietZone) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !text) return kNoData;
  if (!checkReplaceable("makeCode", handle)) return kBadHandle;
  if (!writable(format) || !within(moduleSize, 1, 64) || !within(quietZone, 0, 64))
    return kBadParameter;
  return guarded([&] {
    const std::string data(text);
    if (data.empty() || !validUtf8(data)) return int32_t{kBadParameter};
    const cv::Mat framed = framedModules(format, data, quietZone);
    if (framed.empty()) return int32_t{kBadParameter};
    const int64_t rows = int64_t{framed.rows} * moduleSize;
    const int64_t cols = int64_t{framed.cols} * moduleSize;
    if (rows > std::numeric_limits<int32_t>::max() || cols > std::numeric_limits<int32_t>::max())
      return int32_t{kBadSizeOrMemory};
    // Each module repeated moduleSize times each way: the nearest-exact resize of the module grid
    // by a whole factor gives exactly those pixels, at the speed of a copy.
    return computeResult(
        image, static_cast<int>(rows), static_cast<int>(cols), CV_8UC1,
        [&](cv::Mat& out) { cv::resize(framed, out, out.size(), 0, 0, cv::INTER_NEAREST_EXACT); });
  });
}

}  // extern "C"
