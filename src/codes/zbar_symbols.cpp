// QR and the one-dimensional formats through ZBar's C interface.
#include <zbar.h>

#include <algorithm>
#include <memory>

#include "codes/codes.h"

namespace ocuvex::codes {
namespace {

// zbar.h puts its C interface in namespace zbar when C++ includes it.
using namespace zbar;

struct Symbology {
  int32_t format;
  zbar_symbol_type_t type;
};

// DataBar stands for both GS1 DataBar kinds ZBar reads: omnidirectional and expanded.
constexpr Symbology kSymbologies[] = {
    {OCUVEX_CODE_QR, ZBAR_QRCODE},
    {OCUVEX_CODE_EAN_13, ZBAR_EAN13},
    {OCUVEX_CODE_EAN_8, ZBAR_EAN8},
    {OCUVEX_CODE_UPC_A, ZBAR_UPCA},
    {OCUVEX_CODE_UPC_E, ZBAR_UPCE},
    {OCUVEX_CODE_CODE_128, ZBAR_CODE128},
    {OCUVEX_CODE_CODE_39, ZBAR_CODE39},
    {OCUVEX_CODE_CODE_93, ZBAR_CODE93},
    {OCUVEX_CODE_INTERLEAVED_2_OF_5, ZBAR_I25},
    {OCUVEX_CODE_CODABAR, ZBAR_CODABAR},
    {OCUVEX_CODE_DATABAR, ZBAR_DATABAR},
    {OCUVEX_CODE_DATABAR, ZBAR_DATABAR_EXP},
};

int32_t formatOf(zbar_symbol_type_t type) {
  for (const Symbology& s : kSymbologies)
    if (s.type == type) return s.format;
  return 0;
}

struct ScannerDeleter {
  void operator()(zbar_image_scanner_t* scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct ImageDeleter {
  void operator()(zbar_image_t* image) const { zbar_image_destroy(image); }
};

// A QR code's corners as ZBar gives them run from the finder pattern at the top left down the
// left side, along the bottom and up the right side; the library gives them clockwise from the
// top left (top right, bottom right, bottom left) of the upright code.
constexpr int kQrCorner[4] = {0, 3, 2, 1};

Code codeOf(const zbar_symbol_t* symbol, int32_t format) {
  Code code;
  code.kind = format;
  code.data.assign(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
  const unsigned points = zbar_symbol_get_loc_size(symbol);
  if (format == OCUVEX_CODE_QR && points == 4) {
    // ZBar places the corners on pixel edges: the library's pixel centres lie half a pixel in.
    for (int i = 0; i < 4; ++i) {
      code.corners[2 * i] = zbar_symbol_get_loc_x(symbol, kQrCorner[i]) - 0.5;
      code.corners[2 * i + 1] = zbar_symbol_get_loc_y(symbol, kQrCorner[i]) - 0.5;
    }
    return code;
  }
  // The bounding box of the scan lines that read the code, clockwise from its top left.
  int left = 0, top = 0, right = 0, bottom = 0;
  for (unsigned i = 0; i < points; ++i) {
    const int x = zbar_symbol_get_loc_x(symbol, i), y = zbar_symbol_get_loc_y(symbol, i);
    left = i == 0 ? x : std::min(left, x);
    right = i == 0 ? x : std::max(right, x);
    top = i == 0 ? y : std::min(top, y);
    bottom = i == 0 ? y : std::max(bottom, y);
  }
  code.corners = {double(left),  double(top),    double(right), double(top),
                  double(right), double(bottom), double(left),  double(bottom)};
  return code;
}

}  // namespace

std::vector<Code> readWithZbar(const cv::Mat& grey, int32_t formats) {
  std::vector<Code> found;
  if (!(formats & (kAllFormats & ~OCUVEX_CODE_DATA_MATRIX))) return found;
  std::unique_ptr<zbar_image_scanner_t, ScannerDeleter> scanner(zbar_image_scanner_create());
  std::unique_ptr<zbar_image_t, ImageDeleter> image(zbar_image_create());
  if (!scanner || !image) throw std::bad_alloc();
  // Only the formats asked for: every other decoder off, so none reports a code that is not
  // wanted (an EAN-13 as ISBN, say) and none spends time on the image.
  zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  for (const Symbology& s : kSymbologies)
    if (formats & s.format)
      zbar_image_scanner_set_config(scanner.get(), s.type, ZBAR_CFG_ENABLE, 1);
  // Every line and every column is scanned.
  zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_X_DENSITY, 1);
  zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_Y_DENSITY, 1);

  // ZBar reads one byte per pixel, lines without gaps.
  const cv::Mat pixels = grey.isContinuous() ? grey : grey.clone();
  zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image.get(), static_cast<unsigned>(pixels.cols),
                      static_cast<unsigned>(pixels.rows));
  zbar_image_set_data(image.get(), pixels.data, pixels.total(), nullptr);
  if (zbar_scan_image(scanner.get(), image.get()) < 0) throw std::runtime_error("ZBar failed");
  for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol;
       symbol = zbar_symbol_next(symbol)) {
    const int32_t format = formatOf(zbar_symbol_get_type(symbol));
    if (format & formats) found.push_back(codeOf(symbol, format));
  }
  return found;
}

}  // namespace ocuvex::codes
