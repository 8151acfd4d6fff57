// QR and the one-dimensional formats through ZBar's C interface.
#include <zbar.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <opencv2/imgproc.hpp>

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

// The one-dimensional formats ZBar reads only along a line that crosses the whole code: turned
// further than the code's height allows from the rows and columns, they are not read (EAN and
// UPC codes are read half by half and need no such line).
constexpr int32_t kWholeLineFormats = OCUVEX_CODE_CODE_128 | OCUVEX_CODE_CODE_39 |
                                      OCUVEX_CODE_CODE_93 | OCUVEX_CODE_INTERLEAVED_2_OF_5 |
                                      OCUVEX_CODE_CODABAR | OCUVEX_CODE_DATABAR;

// A point of the scanned picture in the caller's image.
using PlaceBack = cv::Matx23d;

cv::Point2d placed(const PlaceBack& back, double x, double y) {
  return {back(0, 0) * x + back(0, 1) * y + back(0, 2),
          back(1, 0) * x + back(1, 1) * y + back(1, 2)};
}

Code codeOf(const zbar_symbol_t* symbol, int32_t format, const PlaceBack& back) {
  Code code;
  code.kind = format;
  code.data.assign(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
  const unsigned points = zbar_symbol_get_loc_size(symbol);
  if (format == OCUVEX_CODE_QR && points == 4) {
    // ZBar places the corners on pixel edges: the library's pixel centres lie half a pixel in.
    for (int i = 0; i < 4; ++i) {
      const cv::Point2d p = placed(back, zbar_symbol_get_loc_x(symbol, kQrCorner[i]) - 0.5,
                                   zbar_symbol_get_loc_y(symbol, kQrCorner[i]) - 0.5);
      code.corners[2 * i] = p.x;
      code.corners[2 * i + 1] = p.y;
    }
    return code;
  }
  // The bounding box of the scan lines that read the code, clockwise from its top left.
  double left = 0, top = 0, right = 0, bottom = 0;
  for (unsigned i = 0; i < points; ++i) {
    const cv::Point2d p =
        placed(back, zbar_symbol_get_loc_x(symbol, i), zbar_symbol_get_loc_y(symbol, i));
    left = i == 0 ? p.x : std::min(left, p.x);
    right = i == 0 ? p.x : std::max(right, p.x);
    top = i == 0 ? p.y : std::min(top, p.y);
    bottom = i == 0 ? p.y : std::max(bottom, p.y);
  }
  code.corners = {left, top, right, top, right, bottom, left, bottom};
  return code;
}

// One scan of a grey picture by ZBar, every `density`-th row and column, for the formats among
// `formats`.
std::vector<Code> scan(const cv::Mat& picture, int32_t formats, int density,
                       const PlaceBack& back) {
  std::unique_ptr<zbar_image_scanner_t, ScannerDeleter> scanner(zbar_image_scanner_create());
  std::unique_ptr<zbar_image_t, ImageDeleter> image(zbar_image_create());
  if (!scanner || !image) throw std::bad_alloc();
  // Only the formats asked for: every other decoder off, so none reports a code that is not
  // wanted (an EAN-13 as ISBN, say) and none spends time on the image.
  zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  // A UPC-A code is an EAN-13 code whose first digit is 0: with EAN-13 asked for it is given as
  // EAN-13 (13 digits, as makeCode's EAN-13 codes read back), as UPC-A only without.
  // ZBar reads UPC-A with its EAN-13 decoder (whose other codes are then left out).
  if (formats & OCUVEX_CODE_EAN_13) formats &= ~OCUVEX_CODE_UPC_A;
  for (const Symbology& s : kSymbologies)
    if (formats & s.format)
      zbar_image_scanner_set_config(scanner.get(), s.type, ZBAR_CFG_ENABLE, 1);
  if (formats & OCUVEX_CODE_UPC_A)
    zbar_image_scanner_set_config(scanner.get(), ZBAR_EAN13, ZBAR_CFG_ENABLE, 1);
  zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_X_DENSITY, density);
  zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_Y_DENSITY, density);

  // ZBar reads one byte per pixel, lines without gaps.
  const cv::Mat pixels = picture.isContinuous() ? picture : picture.clone();
  zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image.get(), static_cast<unsigned>(pixels.cols),
                      static_cast<unsigned>(pixels.rows));
  zbar_image_set_data(image.get(), pixels.data, pixels.total(), nullptr);
  if (zbar_scan_image(scanner.get(), image.get()) < 0) throw std::runtime_error("ZBar failed");
  std::vector<Code> found;
  for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol;
       symbol = zbar_symbol_next(symbol)) {
    const int32_t format = formatOf(zbar_symbol_get_type(symbol));
    if (format & formats) found.push_back(codeOf(symbol, format, back));
  }
  return found;
}

// The smallest upright box that holds a code's corners.
cv::Rect2d boxOf(const Code& c) {
  double left = c.corners[0], right = left, top = c.corners[1], bottom = top;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, c.corners[2 * i]);
    right = std::max(right, c.corners[2 * i]);
    top = std::min(top, c.corners[2 * i + 1]);
    bottom = std::max(bottom, c.corners[2 * i + 1]);
  }
  return {left, top, right - left, bottom - top};
}

// True when a code of a turned scan is one read before. A line across some of a code's bars can
// make a shorter code of a format without a fixed length (Interleaved 2 of 5), so any overlap of
// the same format counts. The same text beside a code read before is that code too (ZBar itself
// gives the same one-dimensional text once per picture): a scan line that just reaches the code's
// edge maps back to a point a pixel or two outside its box, so the boxes may lie apart by a
// module or two, which is far less than the quiet zones that part two codes.
bool readBefore(const Code& code, const Code& other) {
  if (code.kind != other.kind) return false;
  const cv::Rect2d a = boxOf(code), b = boxOf(other);
  const double gapX = std::max({0.0, a.x - (b.x + b.width), b.x - (a.x + a.width)});
  const double gapY = std::max({0.0, a.y - (b.y + b.height), b.y - (a.y + a.height)});
  if (gapX < 1 && gapY < 1) return true;
  if (code.data != other.data) return false;
  // The shortest one-dimensional code spans some 35 modules: a twentieth of the longer side is
  // about a module and a half.
  const double side = std::max({a.width, a.height, b.width, b.height});
  const double tolerance = std::max(3.0, side / 20);
  return gapX <= tolerance && gapY <= tolerance;
}

}  // namespace

std::vector<Code> readWithZbar(const cv::Mat& grey, int32_t formats) {
  formats &= kAllFormats & ~OCUVEX_CODE_DATA_MATRIX;
  if (!formats) return {};
  std::vector<Code> found = scan(grey, formats, 1, PlaceBack(1, 0, 0, 0, 1, 0));
  const int32_t slanted = formats & kWholeLineFormats;
  if (!slanted) return found;
  // The picture turned by 22.5, 45 and 67.5 degrees, on a white ground: with the rows and columns
  // every 22.5 degrees a code at most five times as long as it is tall is crossed whole at any
  // angle. Every second line still crosses a code of any height many times.
  cv::Mat turned;
  for (double angle : {22.5, 45.0, 67.5}) {
    cv::Mat turn = cv::getRotationMatrix2D(
        cv::Point2f((grey.cols - 1) / 2.0f, (grey.rows - 1) / 2.0f), angle, 1);
    const double a = angle * CV_PI / 180;
    const cv::Size size(
        static_cast<int>(std::ceil(grey.cols * std::cos(a) + grey.rows * std::sin(a))) + 2,
        static_cast<int>(std::ceil(grey.cols * std::sin(a) + grey.rows * std::cos(a))) + 2);
    turn.at<double>(0, 2) += (size.width - grey.cols) / 2.0;
    turn.at<double>(1, 2) += (size.height - grey.rows) / 2.0;
    cv::warpAffine(grey, turned, turn, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(255));
    cv::Mat back;
    cv::invertAffineTransform(turn, back);
    // A code read before is read again here, whole or in part.
    for (const Code& code : scan(turned, slanted, 2, PlaceBack(back))) {
      const bool known = std::any_of(found.begin(), found.end(),
                                     [&](const Code& other) { return readBefore(code, other); });
      if (!known) found.push_back(code);
    }
  }
  return found;
}

}  // namespace ocuvex::codes
