// Reading codes against the same decoders called directly: a 1920x1080 grey picture (the
// photograph enlarged) with one QR code on it, and with ten codes of four formats. The baseline
// scans the same grey buffer with ZBar's C interface (every format it reads enabled, every line
// and column scanned, as the library asks it) and runs libdmtx's decode loop over it with the
// same time bound, then puts the results in the library's order into a host's arrays.
#include <dmtx.h>
#include <zbar.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "pair.h"

namespace {

constexpr int kCapacity = 32;
constexpr int kSlotBytes = 512;
constexpr long kDataMatrixMilliseconds = 2000;  // the library's bound of a Data Matrix search
constexpr int32_t kAllFormats = 4095;           // the twelve format bits

struct Results {
  std::vector<char> texts = std::vector<char>(kCapacity * kSlotBytes);
  std::vector<int32_t> kinds = std::vector<int32_t>(kCapacity);
  std::vector<double> corners = std::vector<double>(8 * kCapacity);
  int32_t count = 0;
};

struct Placed {
  int32_t format;
  const char* text;
  int32_t moduleSize, quietZone;
  int left, top;
};

// One code of each written format or several, each with its own quiet zone, laid on the
// photograph enlarged to 1920x1080.
cv::Mat scene(const std::vector<Placed>& codes) {
  cv::Mat photo =
      cv::imread(std::string(OCUVEX_TEST_DATA) + "/io/fruits.jpg", cv::IMREAD_GRAYSCALE);
  cv::Mat grey;
  cv::resize(photo, grey, cv::Size(1920, 1080), 0, 0, cv::INTER_LINEAR);
  for (const Placed& p : codes) {
    host::Image code;
    if (makeCode(HOST_REF(code), p.format, p.text, p.moduleSize, p.quietZone) != 0) return {};
    code.pixels().copyTo(grey(cv::Rect(p.left, p.top, code.width, code.height)));
  }
  return grey;
}

const std::vector<Placed> kOne = {
    {OCUVEX_CODE_QR, "https://ocuvex.example/part/7731", 6, 4, 860, 440}};

// Three of each 2-D format and two of each written 1-D format, on a grid of 4 x 3 cells.
const std::vector<Placed> kTen = {
    {OCUVEX_CODE_QR, "https://ocuvex.example/part/0001", 5, 4, 60, 60},
    {OCUVEX_CODE_QR, "SERIAL 0042-7731", 6, 4, 540, 60},
    {OCUVEX_CODE_QR, "LOT 2026/12 BOX 18", 5, 4, 1020, 60},
    {OCUVEX_CODE_DATA_MATRIX, "OCX-2026-000417", 8, 2, 1500, 60},
    {OCUVEX_CODE_DATA_MATRIX, "PCB 7731 REV C", 8, 2, 60, 420},
    {OCUVEX_CODE_DATA_MATRIX, "0123456789", 10, 2, 540, 420},
    {OCUVEX_CODE_EAN_13, "400638133393", 3, 11, 1020, 420},
    {OCUVEX_CODE_EAN_13, "978020137962", 3, 11, 1440, 420},
    {OCUVEX_CODE_CODE_128, "LOT 42/A-7", 2, 10, 60, 800},
    {OCUVEX_CODE_CODE_128, "PART 7731-B", 2, 10, 540, 800},
};

struct Found {
  int32_t kind;
  std::string data;
  std::array<double, 8> corners;
};

// The symbologies of the library's formats, the only ones enabled.
constexpr zbar::zbar_symbol_type_t kZbarTypes[] = {
    zbar::ZBAR_QRCODE, zbar::ZBAR_EAN13,   zbar::ZBAR_EAN8,    zbar::ZBAR_UPCA,
    zbar::ZBAR_UPCE,   zbar::ZBAR_CODE128, zbar::ZBAR_CODE39,  zbar::ZBAR_CODE93,
    zbar::ZBAR_I25,    zbar::ZBAR_CODABAR, zbar::ZBAR_DATABAR, zbar::ZBAR_DATABAR_EXP};

int32_t formatOf(zbar::zbar_symbol_type_t type) {
  using namespace zbar;
  switch (type) {
    case ZBAR_QRCODE: return OCUVEX_CODE_QR;
    case ZBAR_EAN13: return OCUVEX_CODE_EAN_13;
    case ZBAR_EAN8: return OCUVEX_CODE_EAN_8;
    case ZBAR_UPCA: return OCUVEX_CODE_UPC_A;
    case ZBAR_UPCE: return OCUVEX_CODE_UPC_E;
    case ZBAR_CODE128: return OCUVEX_CODE_CODE_128;
    case ZBAR_CODE39: return OCUVEX_CODE_CODE_39;
    case ZBAR_CODE93: return OCUVEX_CODE_CODE_93;
    case ZBAR_I25: return OCUVEX_CODE_INTERLEAVED_2_OF_5;
    case ZBAR_CODABAR: return OCUVEX_CODE_CODABAR;
    case ZBAR_DATABAR:
    case ZBAR_DATABAR_EXP: return OCUVEX_CODE_DATABAR;
    default: return 0;
  }
}

// ZBar's symbols: a QR code's four corners, a 1-D code's box of scan points.
void scanWithZbar(zbar::zbar_image_scanner_t* scanner, const cv::Mat& grey,
                  std::vector<Found>& found) {
  using namespace zbar;
  zbar_image_t* image = zbar_image_create();
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, static_cast<unsigned>(grey.cols), static_cast<unsigned>(grey.rows));
  zbar_image_set_data(image, grey.data, grey.total(), nullptr);
  zbar_scan_image(scanner, image);
  for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s)) {
    Found f{formatOf(zbar_symbol_get_type(s)), zbar_symbol_get_data(s), {}};
    const unsigned n = zbar_symbol_get_loc_size(s);
    if (f.kind == OCUVEX_CODE_QR && n == 4) {
      const int order[4] = {0, 3, 2, 1};
      for (int i = 0; i < 4; ++i) {
        f.corners[2 * i] = zbar_symbol_get_loc_x(s, order[i]);
        f.corners[2 * i + 1] = zbar_symbol_get_loc_y(s, order[i]);
      }
    } else {
      int left = grey.cols, top = grey.rows, right = 0, bottom = 0;
      for (unsigned i = 0; i < n; ++i) {
        left = std::min(left, zbar_symbol_get_loc_x(s, i));
        right = std::max(right, zbar_symbol_get_loc_x(s, i));
        top = std::min(top, zbar_symbol_get_loc_y(s, i));
        bottom = std::max(bottom, zbar_symbol_get_loc_y(s, i));
      }
      f.corners = {double(left),  double(top),    double(right), double(top),
                   double(right), double(bottom), double(left),  double(bottom)};
    }
    found.push_back(std::move(f));
  }
  zbar_image_destroy(image);
}

// libdmtx's decode loop over the whole picture, within the time bound.
void scanWithDmtx(const cv::Mat& grey, std::vector<Found>& found) {
  DmtxImage* image = dmtxImageCreate(grey.data, grey.cols, grey.rows, DmtxPack8bppK);
  DmtxDecode* decode = dmtxDecodeCreate(image, 1);
  DmtxTime deadline = dmtxTimeAdd(dmtxTimeNow(), kDataMatrixMilliseconds);
  while (DmtxRegion* region = dmtxRegionFindNext(decode, &deadline)) {
    if (DmtxMessage* message = dmtxDecodeMatrixRegion(decode, region, DmtxUndefined)) {
      Found f{OCUVEX_CODE_DATA_MATRIX,
              std::string(reinterpret_cast<const char*>(message->output),
                          static_cast<size_t>(message->outputIdx)),
              {}};
      const double square[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
      for (int i = 0; i < 4; ++i) {
        DmtxVector2 p{square[i][0], square[i][1]};
        dmtxMatrix3VMultiplyBy(&p, region->fit2raw);
        f.corners[2 * i] = p.X;
        f.corners[2 * i + 1] = grey.rows - 1 - p.Y;
      }
      found.push_back(std::move(f));
      dmtxMessageDestroy(&message);
    }
    dmtxRegionDestroy(&region);
  }
  dmtxDecodeDestroy(&decode);
  dmtxImageDestroy(&image);
}

// Both decoders on the same grey buffer, the results in the library's order in the host's
// arrays.
void bareRead(zbar::zbar_image_scanner_t* scanner, const cv::Mat& grey, bool dataMatrix,
              Results& out) {
  std::vector<Found> found;
  if (dataMatrix) scanWithDmtx(grey, found);
  scanWithZbar(scanner, grey, found);
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    const bool a1 = a.kind > OCUVEX_CODE_DATA_MATRIX, b1 = b.kind > OCUVEX_CODE_DATA_MATRIX;
    if (a1 != b1) return b1;
    if (a.corners[1] != b.corners[1]) return a.corners[1] < b.corners[1];
    return a.corners[0] < b.corners[0];
  });
  out.count = static_cast<int32_t>(found.size());
  for (int i = 0; i < out.count && i < kCapacity; ++i) {
    const size_t length = std::min(found[i].data.size(), size_t{kSlotBytes - 1});
    std::memcpy(&out.texts[i * kSlotBytes], found[i].data.data(), length);
    out.texts[i * kSlotBytes + length] = '\0';
    out.kinds[i] = found[i].kind;
    std::copy(found[i].corners.begin(), found[i].corners.end(), &out.corners[8 * i]);
  }
}

// Every format looked for, or all but Data Matrix: ZBar's part alone, without libdmtx's search.
void registerScene(const char* name, const std::vector<Placed>& codes, bool dataMatrix) {
  const std::string suffix =
      std::string("/1920x1080/") + name + (dataMatrix ? "/all formats" : "/all but Data Matrix");
  const int32_t formats = dataMatrix ? 0 : kAllFormats & ~OCUVEX_CODE_DATA_MATRIX;
  benchmark::RegisterBenchmark(("readCodes/export" + suffix).c_str(),
                               [codes, formats](benchmark::State& state) {
                                 bench::clearVectorState();
                                 host::Image image = host::Image::of(scene(codes));
                                 Results r;
                                 for (auto _ : state)
                                   readCodes(HOST_REF(image), formats, kCapacity, kSlotBytes,
                                             r.texts.data(), r.kinds.data(), r.corners.data(),
                                             &r.count);
                                 state.counters["codes"] = r.count;
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(
      ("readCodes/baseline" + suffix).c_str(),
      [codes, dataMatrix](benchmark::State& state) {
        bench::clearVectorState();
        using namespace zbar;
        const cv::Mat grey = scene(codes);
        zbar_image_scanner_t* scanner = zbar_image_scanner_create();
        zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
        for (zbar_symbol_type_t type : kZbarTypes)
          zbar_image_scanner_set_config(scanner, type, ZBAR_CFG_ENABLE, 1);
        zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_X_DENSITY, 1);
        zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_Y_DENSITY, 1);
        Results r;
        for (auto _ : state) bareRead(scanner, grey, dataMatrix, r);
        state.counters["codes"] = r.count;
        zbar_image_scanner_destroy(scanner);
      })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

const bool registered = [] {
  for (bool dataMatrix : {true, false}) {
    registerScene("1 code", kOne, dataMatrix);
    registerScene("10 codes", kTen, dataMatrix);
  }
  return true;
}();

}  // namespace
