// Reading codes against ZBar called directly, and making codes against their encoders. The
// reading scene: a textured 1920x1080 grey picture (the photograph enlarged, a fine grain laid
// over it) with one QR code on it, and with ten codes of four formats; every format looked for,
// Data Matrix too. The baseline is ZBar's own single scan of the same grey buffer (every format
// it reads enabled, every line and column scanned), its results put in the library's order into
// a host's arrays. Each is measured with OpenCV's default threads and with one thread, in the
// same run. The making pairs: libqrencode's or libdmtx's encoding, the module grid with its
// quiet zone, and its nearest-exact resize into a fresh image.
#include <dmtx.h>
#include <qrencode.h>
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
constexpr int32_t kAllFormats = 4095;  // the twelve format bits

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
// photograph enlarged to 1920x1080 with a grain of some four pixels over it (edges everywhere,
// as on a machined or printed surface).
cv::Mat scene(const std::vector<Placed>& codes) {
  cv::Mat photo =
      cv::imread(std::string(OCUVEX_TEST_DATA) + "/io/fruits.jpg", cv::IMREAD_GRAYSCALE);
  cv::Mat grey, grain(270, 480, CV_32F), fine, mixed;
  cv::resize(photo, grey, cv::Size(1920, 1080), 0, 0, cv::INTER_LINEAR);
  cv::RNG rng(4711);
  rng.fill(grain, cv::RNG::UNIFORM, -40, 40);
  cv::resize(grain, fine, grey.size(), 0, 0, cv::INTER_CUBIC);
  grey.convertTo(mixed, CV_32F);
  mixed += fine;
  mixed.convertTo(grey, CV_8U);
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

// ZBar's results in the library's order in the host's arrays.
void bareRead(zbar::zbar_image_scanner_t* scanner, const cv::Mat& grey, Results& out) {
  std::vector<Found> found;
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

// OpenCV's thread count for one benchmark: 1, or its default (0), put back afterwards. Where
// the library has its own OpenCV (the Windows DLLs), the run's count applies to both.
class Threads {
 public:
  explicit Threads(int count) : before_(cv::getNumThreads()) {
    if (count > 0) cv::setNumThreads(count);
  }
  ~Threads() { cv::setNumThreads(before_); }

 private:
  int before_;
};

// Every format looked for, Data Matrix included, with OpenCV's default threads or one.
void registerScene(const char* name, const std::vector<Placed>& codes, int threads) {
  const std::string suffix =
      std::string("/1920x1080/") + name + (threads == 1 ? "/one thread" : "/default threads");
  benchmark::RegisterBenchmark(("readCodes/export" + suffix).c_str(),
                               [codes, threads](benchmark::State& state) {
                                 bench::clearVectorState();
                                 const Threads count(threads);
                                 host::Image image = host::Image::of(scene(codes));
                                 Results r;
                                 for (auto _ : state)
                                   readCodes(HOST_REF(image), 0, kCapacity, kSlotBytes,
                                             r.texts.data(), r.kinds.data(), r.corners.data(),
                                             &r.count);
                                 state.counters["codes"] = r.count;
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(
      ("readCodes/baseline" + suffix).c_str(),
      [codes, threads](benchmark::State& state) {
        bench::clearVectorState();
        using namespace zbar;
        const Threads count(threads);
        const cv::Mat grey = scene(codes);
        zbar_image_scanner_t* scanner = zbar_image_scanner_create();
        zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
        for (zbar_symbol_type_t type : kZbarTypes)
          zbar_image_scanner_set_config(scanner, type, ZBAR_CFG_ENABLE, 1);
        zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_X_DENSITY, 1);
        zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_Y_DENSITY, 1);
        Results r;
        for (auto _ : state) bareRead(scanner, grey, r);
        state.counters["codes"] = r.count;
        zbar_image_scanner_destroy(scanner);
      })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

// The module grid of a code (1 dark) framed by its quiet zone, 0 dark and 255 light, resized
// nearest-exact into a fresh image: what makeCode does after its encoder.
cv::Mat framedAndScaled(const cv::Mat& modules, int moduleSize, int quietZone) {
  cv::Mat framed(modules.rows + 2 * quietZone, modules.cols + 2 * quietZone, CV_8UC1,
                 cv::Scalar(255));
  framed(cv::Rect(quietZone, quietZone, modules.cols, modules.rows)).setTo(0, modules);
  cv::Mat out;
  cv::resize(framed, out, cv::Size(), moduleSize, moduleSize, cv::INTER_NEAREST_EXACT);
  return out;
}

cv::Mat qrGrid(const char* text) {
  QRcode* code = QRcode_encodeString(text, 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  cv::Mat modules(code->width, code->width, CV_8UC1);
  for (int r = 0; r < code->width; ++r)
    for (int c = 0; c < code->width; ++c)
      modules.at<uint8_t>(r, c) = code->data[r * code->width + c] & 1;
  QRcode_free(code);
  return modules;
}

cv::Mat dataMatrixGrid(const char* text) {
  DmtxEncode* encode = dmtxEncodeCreate();
  dmtxEncodeSetProp(encode, DmtxPropPixelPacking, DmtxPack8bppK);
  dmtxEncodeSetProp(encode, DmtxPropModuleSize, 1);
  dmtxEncodeSetProp(encode, DmtxPropMarginSize, 0);
  dmtxEncodeSetProp(encode, DmtxPropSizeRequest, DmtxSymbolSquareAuto);
  std::string bytes(text);
  dmtxEncodeDataMatrix(encode, static_cast<int>(bytes.size()),
                       reinterpret_cast<unsigned char*>(bytes.data()));
  const int width = dmtxImageGetProp(encode->image, DmtxPropWidth);
  const int height = dmtxImageGetProp(encode->image, DmtxPropHeight);
  cv::Mat modules(height, width, CV_8UC1);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      int value = 0;
      dmtxImageGetPixelValue(encode->image, c, height - 1 - r, 0, &value);
      modules.at<uint8_t>(r, c) = value < 128 ? 1 : 0;
    }
  dmtxEncodeDestroy(&encode);
  return modules;
}

// A text of `length` characters: `start`, then letters from `first` on in turn.
std::string filled(std::string text, size_t length, char first) {
  while (text.size() < length) text += static_cast<char>(first + text.size() % 26);
  return text;
}

// A QR code of version 13 (69 modules, 77 with its quiet zone) with modules of 12 pixels:
// 924 x 924; a Data Matrix of 44 x 44 modules with modules of 16 pixels: 736 x 736.
struct Made {
  const char* name;
  int32_t format;
  std::string text;
  int32_t moduleSize, quietZone;
};
const Made kMade[] = {
    {"924x924/QR", OCUVEX_CODE_QR,
     filled("https://ocuvex.example/part/7731?lot=2026-12&serial=0042-7731-0001", 288, 'a'), 12, 4},
    {"736x736/Data Matrix", OCUVEX_CODE_DATA_MATRIX,
     filled("PCB 7731 REV C LOT 2026-12 SERIAL 0042-7731-0001", 126, 'A'), 16, 1},
};

void registerMade(const Made& m) {
  benchmark::RegisterBenchmark(
      (std::string("makeCode/export/") + m.name).c_str(), [m](benchmark::State& state) {
        host::Image image;
        for (auto _ : state)
          makeCode(HOST_REF(image), m.format, m.text.c_str(), m.moduleSize, m.quietZone);
        state.counters["side"] = image.width;
      });
  benchmark::RegisterBenchmark(
      (std::string("makeCode/baseline/") + m.name).c_str(), [m](benchmark::State& state) {
        cv::Mat out;
        for (auto _ : state) {
          const cv::Mat grid =
              m.format == OCUVEX_CODE_QR ? qrGrid(m.text.c_str()) : dataMatrixGrid(m.text.c_str());
          out = framedAndScaled(grid, m.moduleSize, m.quietZone);
          benchmark::DoNotOptimize(out.data);
        }
        state.counters["side"] = out.cols;
      });
}

const bool registered = [] {
  for (int threads : {0, 1}) {
    registerScene("1 code", kOne, threads);
    registerScene("10 codes", kTen, threads);
  }
  for (const Made& m : kMade) registerMade(m);
  return true;
}();

}  // namespace
