// makeCode and readCodes called as a host calls them: every format makeCode writes read back at
// several module sizes, its modules against libqrencode, libdmtx and GNU barcode, the harder
// pictures a camera gives, several codes in one picture, and the refusals of both exports.
#include <dmtx.h>
#include <gtest/gtest.h>
#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tuple>

#include "codes.h"

namespace {

using codes_test::made;
using codes_test::readAll;
using codes_test::Reading;
using host::Image;

// Gives gtest's printed parameters a readable format name; both PrintTo overloads below that show
// a format go through it. A format outside the four that these tests write prints as "other".
const char* formatName(int32_t format) {
  switch (format) {
    case OCUVEX_CODE_QR: return "QR";
    case OCUVEX_CODE_DATA_MATRIX: return "DataMatrix";
    case OCUVEX_CODE_EAN_13: return "EAN13";
    case OCUVEX_CODE_CODE_128: return "Code128";
    default: return "other";
  }
}

// ---- every format read back ------------------------------------------------------------------

struct RoundTrip {
  // One format bit: handed to makeCode, then expected back as the kind of the single result.
  int32_t format;
  const char* text;
  // Differs from text just in the EAN-13 rows of 12 digits, where the check digit is added:
  // 400638133393 gives 20 + 3 * 23 = 89, so the digit is 1 and the reading ends in 31.
  const char* reads;  // what readCodes gives
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// RoundTrip; without it a failing case would print as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << formatName(c.format) << " " << c.text; }

// The UTF-8 literals are split after \x9f because the next letter, e, is a hex digit and would be
// taken into the escape. The 12-digit EAN-13 rows gain a check digit, the 13-digit one comes back
// as it is, and leading zeros are kept. The last Code 128 row mixes control characters, lower case
// and a run of digits, so no single code set can hold it.
const RoundTrip kRoundTrips[] = {
    {OCUVEX_CODE_QR, "Ocuvex reads and makes codes", "Ocuvex reads and makes codes"},
    {OCUVEX_CODE_QR, "0123456789012345678901234567890123456789",
     "0123456789012345678901234567890123456789"},
    {OCUVEX_CODE_QR,
     "Gr\xc3\xbc\xc3\x9f"
     "e aus K\xc3\xb6ln, \xe6\x97\xa5\xe6\x9c\xac \xe2\x9c\x93",
     "Gr\xc3\xbc\xc3\x9f"
     "e aus K\xc3\xb6ln, \xe6\x97\xa5\xe6\x9c\xac \xe2\x9c\x93"},
    {OCUVEX_CODE_DATA_MATRIX, "PCB-0815-REV-C", "PCB-0815-REV-C"},
    {OCUVEX_CODE_DATA_MATRIX, "The quick brown fox jumps over the lazy dog 0123456789",
     "The quick brown fox jumps over the lazy dog 0123456789"},
    {OCUVEX_CODE_DATA_MATRIX,
     "Ma\xc3\x9f"
     "e 12,5 \xc2\xb5m",
     "Ma\xc3\x9f"
     "e 12,5 \xc2\xb5m"},
    {OCUVEX_CODE_EAN_13, "400638133393", "4006381333931"},
    {OCUVEX_CODE_EAN_13, "5901234123457", "5901234123457"},
    {OCUVEX_CODE_EAN_13, "003600029145", "0036000291452"},
    {OCUVEX_CODE_CODE_128, "Ocuvex-128 lot 42", "Ocuvex-128 lot 42"},
    {OCUVEX_CODE_CODE_128, "0123456789", "0123456789"},
    {OCUVEX_CODE_CODE_128, "ab\t1234567890\x1f~\x7f", "ab\t1234567890\x1f~\x7f"},
};

// The parameter pairs one row of kRoundTrips with one module size in pixels; the fixture itself
// holds no state.
class CodesRoundTrip : public ::testing::TestWithParam<std::tuple<RoundTrip, int32_t>> {};

// Checks the picture before reading it: its colours, the whole modules, the white border and the
// size of the bars. The expected corners are then computed from the quiet zone and module size
// alone, so the reader is measured against the geometry and not against its own output.
TEST_P(CodesRoundTrip, ReadsBackTheTextWhereTheSymbolIs) {
  const RoundTrip& c = std::get<0>(GetParam());
  const int32_t module = std::get<1>(GetParam());
  const int32_t quietZone = codes_test::standardQuietZone(c.format);
  const cv::Mat code = made(c.format, c.text, module, quietZone);
  // made gives an empty matrix when makeCode refuses, and the column and rectangle accesses below
  // need a real picture.
  ASSERT_FALSE(code.empty());
  ASSERT_EQ(code.type(), CV_8UC1);
  EXPECT_EQ(cv::countNonZero((code != 0) & (code != 255)), 0) << "black on white only";
  ASSERT_EQ(code.cols % module, 0);
  ASSERT_EQ(code.rows % module, 0);
  // The quiet zone in pixels. It lies on all four sides, also above and below one-dimensional
  // codes, so the symbol's place is the picture less q at each edge.
  const int q = quietZone * module;
  const cv::Rect symbol(q, q, code.cols - 2 * q, code.rows - 2 * q);
  // Painting the symbol's place white in a copy leaves just the border to be checked; the original
  // stays whole for readAll below.
  cv::Mat frame = code.clone();
  frame(symbol).setTo(255);
  EXPECT_EQ(cv::countNonZero(frame != 255), 0) << "the quiet zone is white";
  // The symbol reaches each side of its place: the quiet zone is exactly quietZone modules.
  const cv::Mat inside = code(symbol);
  double low;
  // The leftmost and rightmost columns are looked at: a minimum of 0 means that at least one black
  // pixel touches that edge, so the border is no wider than asked for.
  for (const cv::Mat& side : {inside.col(0), inside.col(inside.cols - 1)}) {
    cv::minMaxLoc(side, &low);
    EXPECT_EQ(low, 0);
  }
  if (!codes_test::twoDimensional(c.format)) {
    // makeCode's bars are 60 modules high without the quiet zone: 180 pixels at module 3.
    EXPECT_EQ(symbol.height, 60 * module);
  }

  const Reading r = readAll(code);
  ASSERT_EQ(r.status, 0);
  // Has to stop the test here, as codes[0] is read next.
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.codes[0].text, c.reads);
  EXPECT_EQ(r.codes[0].kind, c.format);
  const auto& k = r.codes[0].corners;
  // Whole coordinates are pixel centres, so an edge lies half a pixel before the first pixel. For
  // EAN-13 at module 2, q is 22 and the bars are 190 x 120 pixels: left and top are 21.5, right is
  // 211.5 and bottom 141.5.
  const double left = q - 0.5, top = q - 0.5, right = q + symbol.width - 0.5,
               bottom = q + symbol.height - 0.5;
  // The symbol's corners, clockwise from its top left: a 2-D code's finder corners, the
  // rectangle around a 1-D code's bars (first bar to last, their full height).
  const double expected[8] = {left, top, right, top, right, bottom, left, bottom};
  // Two-dimensional codes may be off by half a module more than the bars of a 1-D code: 3.5 pixels
  // at module 5 against 1 pixel.
  const double tolerance = codes_test::twoDimensional(c.format) ? 0.5 * module + 1 : 1;
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(k[i], expected[i], tolerance) << i;
}

// Combine runs each of the 12 rows at each of the 4 sizes, 48 cases. At size 1 a module is a
// single pixel, the smallest picture makeCode can write.
INSTANTIATE_TEST_SUITE_P(EveryFormatAtSeveralModuleSizes, CodesRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kRoundTrips),
                                            ::testing::Values(1, 2, 3, 5)));

TEST(CodesMake, Code128TakesEveryAsciiCharacter) {
  std::string text;
  // Starts at 1 because a NUL would end the C string handed to makeCode. The range 1 to 127 takes
  // in control characters and lower case, which no single code set holds, so the encoder has to
  // change sets on the way.
  for (int c = 1; c < 128; ++c) text += static_cast<char>(c);
  const Reading r = readAll(made(OCUVEX_CODE_CODE_128, text, 2, 10));
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.codes[0].text, text);
}

// The fewest symbols: code set C packs two digits in one; a change of set costs a symbol.
TEST(CodesMake, Code128IsAsShortAsItsCodeSetsAllow) {
  // "123456" is start, three digit pairs and check: 5 symbols. "12345" needs a change for its odd
  // digit: start, two pairs, change, one digit, check: 6. "AB12345678" is start, A, B, change,
  // four pairs, check: 9. "\tab" starts in the set with control characters and changes for the
  // lower case: 6.
  struct Case {
    const char* text;
    int symbols;  // start, data and changes, check; the stop has 13 modules
  } cases[] = {{"123456", 5}, {"12345", 6}, {"A", 3}, {"AB12345678", 9}, {"\tab", 6}, {"1234a", 6}};
  for (const Case& c : cases) {
    const cv::Mat code = made(OCUVEX_CODE_CODE_128, c.text, 1, 0);
    // With module 1 and no quiet zone the width in pixels is the width in modules. Each counted
    // symbol takes 11, so "123456" is 5 * 11 + 13 = 68 wide.
    EXPECT_EQ(code.cols, c.symbols * 11 + 13) << c.text;
    EXPECT_EQ(code.rows, 60) << c.text;
  }
}

// For 978020137962 the weighted sum is 33 + 3 * 21 = 96, so the check digit is 4. The 12-digit
// text and the 13-digit text ending in 4 must therefore give the same picture, and the one ending
// in 5 is refused.
TEST(CodesMake, Ean13AddsTheCheckDigitOrKeepsTheRightOne) {
  const cv::Mat twelve = made(OCUVEX_CODE_EAN_13, "978020137962", 2, 11);
  const cv::Mat thirteen = made(OCUVEX_CODE_EAN_13, "9780201379624", 2, 11);
  ASSERT_FALSE(twelve.empty());
  ASSERT_FALSE(thirteen.empty());
  EXPECT_EQ(cv::countNonZero(twelve != thirteen), 0);
  // 95 modules of bars and 11 of quiet zone on each side, at 2 pixels per module: 234 pixels.
  EXPECT_EQ(twelve.cols, (95 + 22) * 2);
  EXPECT_TRUE(made(OCUVEX_CODE_EAN_13, "9780201379625", 2, 11).empty()) << "a wrong check digit";
}

// ---- the modules against the libraries and programs that write them -------------------------

// A code's modules as the picture shows them: one pixel per module.
cv::Mat modulesOf(const cv::Mat& code, int32_t module, int32_t quietZone) {
  // module and quietZone must be the values the code was made with, otherwise the cut and the
  // scaling miss the module grid.
  const int q = quietZone * module;
  cv::Mat inside = code(cv::Rect(q, q, code.cols - 2 * q, code.rows - 2 * q)), modules;
  // Nearest neighbour copies one pixel out of each uniform module, so values stay 0 or 255. A
  // symbol of 63 pixels at module 3 becomes 21 x 21.
  cv::resize(inside, modules, cv::Size(), 1.0 / module, 1.0 / module, cv::INTER_NEAREST);
  return modules;
}

TEST(CodesMake, QrModulesAreLibqrencodesAtLevelM) {
  for (const char* text : {"Ocuvex", "https://ocuvex.example/part/4711", "0123456789"}) {
    // Version 0 lets libqrencode take the smallest version that fits. The whole text is encoded as
    // bytes, digits too, so "0123456789" matches just as long as makeCode does not switch to the
    // numeric mode.
    QRcode* expected = QRcode_encodeString(text, 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    ASSERT_NE(expected, nullptr);
    const cv::Mat modules = modulesOf(made(OCUVEX_CODE_QR, text, 3, 4), 3, 4);
    // The sizes must agree before the loops, which index modules by libqrencode's width.
    ASSERT_EQ(modules.cols, expected->width) << text;
    ASSERT_EQ(modules.rows, expected->width) << text;
    // libqrencode keeps one byte per module, row by row. Bit 0 is set for a dark module and the
    // other bits describe what the module belongs to, hence the mask with 1.
    for (int r = 0; r < expected->width; ++r)
      for (int c = 0; c < expected->width; ++c)
        EXPECT_EQ(modules.at<uint8_t>(r, c) == 0,
                  (expected->data[r * expected->width + c] & 1) == 1)
            << text << " at " << r << ", " << c;
    // The symbol QRcode_encodeString returns belongs to the caller.
    QRcode_free(expected);
  }
}

TEST(CodesMake, DataMatrixModulesAreLibdmtxsSmallestSquare) {
  // Each text is a copy that can be written to, because dmtxEncodeDataMatrix takes a pointer to
  // non-const bytes.
  for (std::string text : {"PCB-0815", "0123456789012345", "Ocuvex makes Data Matrix codes"}) {
    DmtxEncode* encode = dmtxEncodeCreate();
    // One grey byte per pixel, one pixel per module and no margin: pixel coordinates in libdmtx's
    // image are then module coordinates, which the comparison below relies on.
    dmtxEncodeSetProp(encode, DmtxPropPixelPacking, DmtxPack8bppK);
    dmtxEncodeSetProp(encode, DmtxPropModuleSize, 1);
    dmtxEncodeSetProp(encode, DmtxPropMarginSize, 0);
    ASSERT_EQ(dmtxEncodeDataMatrix(encode, static_cast<int>(text.size()),
                                   reinterpret_cast<unsigned char*>(text.data())),
              DmtxPass);
    const int side = dmtxImageGetProp(encode->image, DmtxPropWidth);
    // Made with 2 pixels per module and a quiet zone of 1, and cut back with the same two numbers.
    const cv::Mat modules = modulesOf(made(OCUVEX_CODE_DATA_MATRIX, text, 2, 1), 2, 1);
    ASSERT_EQ(modules.cols, side) << text;
    ASSERT_EQ(modules.rows, dmtxImageGetProp(encode->image, DmtxPropHeight)) << text;
    for (int r = 0; r < modules.rows; ++r)
      for (int c = 0; c < side; ++c) {
        int value = 0;
        // libdmtx counts rows from the bottom.
        dmtxImageGetPixelValue(encode->image, c, modules.rows - 1 - r, 0, &value);
        // Both sides are true for a dark module: 0 in makeCode's picture, less than 128 in
        // libdmtx's.
        EXPECT_EQ(modules.at<uint8_t>(r, c) == 0, value < 128) << text << " at " << r << ", " << c;
      }
    // Frees the encoder together with its image, so everything needed from encode->image has to be
    // read before this.
    dmtxEncodeDestroy(&encode);
  }
}

// The bars of a one-dimensional code's picture: its middle row from the first dark pixel to the
// last.
cv::Mat barsOf(const cv::Mat& picture) {
  // Bars run from top to bottom, so one row across them carries the whole pattern.
  const cv::Mat row = picture.row(picture.rows / 2);
  std::vector<cv::Point> dark;
  cv::findNonZero(row < 128, dark);
  // A row without dark pixels has no first or last one to cut at; the caller sees the empty
  // matrix.
  if (dark.empty()) return cv::Mat();
  // Gives a mask, 255 where a bar is and 0 in the gaps, and not the grey values. The column range
  // excludes its end, hence the + 1: dark pixels from 30 to 314 give 285 columns, the 95 modules
  // of an EAN-13 at 3 pixels each.
  return row.colRange(dark.front().x, dark.back().x + 1) < 128;
}

// GNU barcode's pictures (tests/data/codes/tools, 3 pixels per module): makeCode's bars of the
// same text are the same.
TEST(CodesMake, Ean13AndCode128BarsAreGnuBarcodes) {
  const struct {
    int32_t format;
    const char* text;
    const char* picture;
  } cases[] = {{OCUVEX_CODE_EAN_13, "400638133393", "codes/tools/barcode-ean13.png"},
               {OCUVEX_CODE_CODE_128, "OCUVEX-128", "codes/tools/barcode-code128.png"}};
  for (const auto& c : cases) {
    const cv::Mat expected = barsOf(cv::imread(host::dataPath(c.picture), cv::IMREAD_GRAYSCALE));
    ASSERT_FALSE(expected.empty()) << c.picture;
    // The quiet zone does not matter here, as barsOf cuts both pictures to their bars; the module
    // size must be the 3 pixels of the stored pictures, since nothing is rescaled.
    const cv::Mat bars = barsOf(made(c.format, c.text, 3, 10));
    ASSERT_EQ(bars.cols, expected.cols) << c.text;
    EXPECT_EQ(cv::countNonZero(bars != expected), 0) << c.text;
  }
}

// ---- pictures as a camera gives them -----------------------------------------------------------

enum class Spoil { kNone, kBlur, kNoise };

// One picture for cameraPicture to build: the format picks the text and the quiet zone, the other
// fields the placing and the damage.
struct Camera {
  int32_t format;
  double angle;   // degrees, anticlockwise as OpenCV turns
  double module;  // pixels per module in the picture
  // A share of the top side's length: 0.15 leaves it 85 % as long as the bottom side.
  double tilt;    // perspective: the far side this much shorter (0: none)
  Spoil spoil;
  // Not looked at when spoil is kNone.
  double amount;  // blur sigma or noise sigma
};

void PrintTo(const Camera& c, std::ostream* os) {
  *os << formatName(c.format) << " turned " << c.angle << ", module " << c.module << ", tilt "
      << c.tilt << ", spoil " << static_cast<int>(c.spoil) << " " << c.amount;
}

// The EAN-13 text has its check digit, so the text written is also the text expected from
// readCodes. Code 128 is served by the default.
const char* cameraText(int32_t format) {
  switch (format) {
    case OCUVEX_CODE_QR: return "https://ocuvex.example/part/4711";
    case OCUVEX_CODE_DATA_MATRIX: return "PCB-0815-REV-C";
    case OCUVEX_CODE_EAN_13: return "4006381333931";
    default: return "LOT-2026-12-25";
  }
}

cv::Mat fruits(cv::Size size) {
  // Stretches the photograph to the size asked for without keeping its proportions; the result has
  // three channels, which code pictures must match before they are copied in.
  cv::Mat photo = cv::imread(host::dataPath("measure/fruits.jpg"), cv::IMREAD_COLOR), out;
  cv::resize(photo, out, size, 0, 0, cv::INTER_LINEAR);
  return out;
}

// The code, written with 8-pixel modules, laid onto the photograph by a homography: scaled to
// the module size, turned about its centre, its far side shortened; then blurred or noisy.
// `symbolCorners` receives where the symbol's corners (clockwise from its top left) are.
cv::Mat cameraPicture(const Camera& c, std::array<cv::Point2d, 4>& symbolCorners) {
  const int32_t quiet = codes_test::standardQuietZone(c.format);
  const cv::Mat code = made(c.format, cameraText(c.format), 8, quiet);
  cv::Mat picture = fruits(cv::Size(1000, 1000));
  // From the 8-pixel modules of the written code to the module size wanted: 0.5 for modules of 4
  // pixels.
  const double scale = c.module / 8.0;
  const cv::Point2d centre(500, 500);
  const double halfW = code.cols * scale / 2, halfH = code.rows * scale / 2;
  const double a = c.angle * CV_PI / 180;
  // Corners of the whole code picture before turning, the far (top) side shortened by the tilt.
  const cv::Point2d shape[4] = {{-halfW * (1 - c.tilt), -halfH},
                                {halfW * (1 - c.tilt), -halfH},
                                {halfW, halfH},
                                {-halfW, halfH}};
  // The outer edges of the corner pixels, half a pixel beyond their centres. The order is that of
  // shape, because getPerspectiveTransform pairs the points by index.
  std::vector<cv::Point2f> from = {{-0.5f, -0.5f},
                                   {code.cols - 0.5f, -0.5f},
                                   {code.cols - 0.5f, code.rows - 0.5f},
                                   {-0.5f, code.rows - 0.5f}},
                           to;
  // Turns about the centre. With y pointing down, these signs turn anticlockwise as seen: at 90
  // degrees the point (halfW, 0) lands straight above the centre.
  for (const cv::Point2d& p : shape)
    to.emplace_back(centre.x + p.x * std::cos(a) + p.y * std::sin(a),
                    centre.y - p.x * std::sin(a) + p.y * std::cos(a));
  const cv::Mat h = cv::getPerspectiveTransform(from, to);
  // Smoothed first as a lens would, then sampled: no aliasing at small modules.
  cv::Mat colour, smooth;
  cv::cvtColor(code, colour, cv::COLOR_GRAY2BGR);
  // The sigma is in pixels of the 8-pixel code and comes to 0.35 pixels in the final picture: 0.7
  // for modules of 4 pixels, about 0.93 for modules of 3. The lower bound keeps it positive, as
  // GaussianBlur derives the kernel size from it.
  cv::GaussianBlur(colour, smooth, cv::Size(), std::max(0.01, 0.35 / scale));
  // BORDER_TRANSPARENT leaves the photograph untouched wherever the code does not reach. This
  // needs picture to have the output size and the type of smooth already, which is why the code
  // was turned into colour first.
  cv::warpPerspective(smooth, picture, h, picture.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
  // The symbol's first edge in pixels of the written code, again half a pixel before the first
  // pixel centre: 4 * 8 - 0.5 = 31.5 for QR.
  const double q = quiet * 8 - 0.5;
  const std::vector<cv::Point2d> symbol = {{q, q},
                                           {code.cols - 1 - q, q},
                                           {code.cols - 1 - q, code.rows - 1 - q},
                                           {q, code.rows - 1 - q}};
  std::vector<cv::Point2d> placed;
  // The same homography that placed the code places its corners, so the expected positions follow
  // the turn, the scale and the slant.
  cv::perspectiveTransform(symbol, placed, h);
  std::copy(placed.begin(), placed.end(), symbolCorners.begin());
  // Blur and noise come after the code is laid in, so they spoil the photograph around it as well;
  // neither moves the corners already computed.
  if (c.spoil == Spoil::kBlur) cv::GaussianBlur(picture, picture, cv::Size(), c.amount);
  if (c.spoil == Spoil::kNoise) {
    cv::Mat noise(picture.size(), CV_32FC3), values;
    // A fixed seed gives the same noise in each run, so a failing case can be repeated.
    cv::RNG rng(4711);
    rng.fill(noise, cv::RNG::NORMAL, 0, c.amount);
    // The noise is added in floating point because it has negative values; the conversion back
    // rounds and clamps to 0 to 255.
    picture.convertTo(values, CV_32FC3);
    values += noise;
    values.convertTo(picture, CV_8UC3);
  }
  return picture;
}

class CodesCamera : public ::testing::TestWithParam<Camera> {};

// Reads each picture twice, in colour and in grey. Text and corners are checked against
// cameraPicture's own placing; the grey reading then has to give the same texts in the same order.
TEST_P(CodesCamera, ReadsTheCodeOnTheColourPhotograph) {
  const Camera& c = GetParam();
  std::array<cv::Point2d, 4> symbol;
  const cv::Mat picture = cameraPicture(c, symbol);
  const Reading r = readAll(picture, c.format);
  ASSERT_EQ(r.status, 0);
  // Looks for the wanted kind instead of taking the first result, so the count of results is left
  // open here.
  const auto it = std::find_if(r.codes.begin(), r.codes.end(),
                               [&](const codes_test::Found& f) { return f.kind == c.format; });
  ASSERT_NE(it, r.codes.end()) << "not read";
  EXPECT_EQ(it->text, cameraText(c.format));
  // The first corner is the symbol's top left however it is turned: a 2-D code's finder
  // corners, the smallest turned rectangle around a 1-D code's bars (which a slant makes a
  // trapezoid: the rectangle takes in its longer side).
  const double slack = codes_test::twoDimensional(c.format)
                           ? c.module + 1.5
                           : 2 * c.module + 2 + c.tilt * cv::norm(symbol[2] - symbol[3]);
  // At 4 pixels per module the slack is 5.5 pixels for a two-dimensional code and 10 for an
  // upright 1-D one. A slanted 1-D code gets the tilt's share of its bottom side on top, since the
  // rectangle's top corners stand out beyond the shortened side.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(it->corners[2 * i], symbol[i].x, slack) << "corner " << i;
    EXPECT_NEAR(it->corners[2 * i + 1], symbol[i].y, slack) << "corner " << i;
  }
  // The grey picture reads the same.
  cv::Mat grey;
  cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
  const Reading g = readAll(grey, c.format);
  ASSERT_EQ(g.status, 0);
  // Equal counts are needed before the loop indexes both lists together.
  ASSERT_EQ(g.count, r.count);
  for (int i = 0; i < r.count; ++i) EXPECT_EQ(g.codes[i].text, r.codes[i].text);
}

// Nine turns and six harder cases for each of the four formats: 60 cases. The harder ones change
// one or two things at a time and are turned as well, save for one upright small code.
std::vector<Camera> cameraCases() {
  std::vector<Camera> cases;
  for (int32_t format :
       {OCUVEX_CODE_QR, OCUVEX_CODE_DATA_MATRIX, OCUVEX_CODE_EAN_13, OCUVEX_CODE_CODE_128}) {
    for (double angle : {0.0, 13.0, 45.0, 90.0, 137.0, 180.0, 222.0, 271.0, 318.0})
      cases.push_back({format, angle, 4, 0, Spoil::kNone, 0});
    cases.push_back({format, 24, 4, 0.15, Spoil::kNone, 0});  // seen at a slant
    cases.push_back({format, 160, 4, 0.1, Spoil::kNone, 0});
    cases.push_back({format, 33, 4, 0, Spoil::kBlur, 1.0});
    cases.push_back({format, 201, 4, 0, Spoil::kNoise, 12});
    cases.push_back({format, 0, 3, 0, Spoil::kNone, 0});  // small
    cases.push_back({format, 76, 3, 0, Spoil::kNone, 0});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(TurnedTiltedBlurredNoisySmall, CodesCamera,
                         ::testing::ValuesIn(cameraCases()));

// ---- several codes in one picture ----------------------------------------------------------

struct Placed {
  int32_t format;
  const char* text;
  // The quiet zone is part of that picture, so the symbol itself starts further in: 16 pixels for
  // a QR code of 4-pixel modules.
  cv::Point at;  // top left of the code's picture
};

// Listed in a different order from the one readCodes must give. With the quiet zones added the
// symbols' tops are at 316, 84, 106, 324, 653 and 630, so the test below can tell sorted results
// from results in the order of placing.
const Placed kSeveral[] = {
    {OCUVEX_CODE_QR, "first QR", {120, 300}},
    {OCUVEX_CODE_DATA_MATRIX, "first Data Matrix", {700, 80}},
    {OCUVEX_CODE_QR, "second QR", {900, 90}},
    {OCUVEX_CODE_DATA_MATRIX, "second Data Matrix", {420, 320}},
    {OCUVEX_CODE_EAN_13, "5901234123457", {60, 620}},
    {OCUVEX_CODE_CODE_128, "Code 128 below", {560, 600}},
};

cv::Mat severalCodes() {
  cv::Mat picture = fruits(cv::Size(1280, 960));
  for (const Placed& p : kSeveral) {
    const int32_t module = codes_test::twoDimensional(p.format) ? 4 : 3;
    const cv::Mat code = made(p.format, p.text, module, codes_test::standardQuietZone(p.format));
    cv::Mat colour;
    cv::cvtColor(code, colour, cv::COLOR_GRAY2BGR);
    // Writes through into the photograph because the code has the same size and type as the
    // rectangle it is copied to; the rectangle has to lie inside the picture.
    colour.copyTo(picture(cv::Rect(p.at, code.size())));
  }
  return picture;
}

TEST(CodesSeveral, AreGivenTwoDimensionalFirstThenTopToBottomAndLeftToRight) {
  // The format mask is left at 0, which asks for every format: four different ones come back.
  const Reading r = readAll(severalCodes());
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.count, 6);
  // By their tops the two-dimensional codes run 84, 106, 316, 324. The 1-D codes follow with an
  // order of their own: Code 128 at 630, then EAN-13 at 653.
  const char* const order[] = {"first Data Matrix",  "second QR",      "first QR",
                               "second Data Matrix", "Code 128 below", "5901234123457"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.codes[i].text, order[i]) << i;
  // Compares the y of each first corner within the two-dimensional group; the pair of 1-D codes is
  // compared after it, as the order starts afresh there.
  for (int i = 1; i < 4; ++i) EXPECT_LE(r.codes[i - 1].corners[1], r.codes[i].corners[1]);
  EXPECT_LE(r.codes[4].corners[1], r.codes[5].corners[1]);
}

TEST(CodesSeveral, GiveOnlyTheFormatsAskedFor) {
  Image image = Image::of(severalCodes());
  // The formats are a mask, so counts add up: two QR codes and one EAN-13 give 3. A mask whose
  // formats are not in the picture is no error: status 0 and count 0.
  const struct {
    int32_t formats;
    int32_t count;
  } cases[] = {{OCUVEX_CODE_QR, 2},
               {OCUVEX_CODE_DATA_MATRIX, 2},
               {OCUVEX_CODE_EAN_13 | OCUVEX_CODE_CODE_128, 2},
               {OCUVEX_CODE_QR | OCUVEX_CODE_EAN_13, 3},
               {OCUVEX_CODE_CODE_39 | OCUVEX_CODE_UPC_E, 0}};
  for (const auto& c : cases) {
    const Reading r = readAll(image, c.formats);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.count, c.count) << c.formats;
    for (const auto& f : r.codes) EXPECT_NE(f.kind & c.formats, 0) << c.formats;
  }
}

TEST(CodesSeveral, FillTheFirstCapacityPlacesAndCountThemAll) {
  Image image = Image::of(severalCodes());
  const Reading all = readAll(image);
  ASSERT_EQ(all.count, 6);
  for (int32_t capacity : {0, 1, 4}) {
    // Room for the largest capacity, 4, and one element more in each array, filled with marks, so
    // that a write past the capacity shows.
    std::vector<char> texts(4 * 64 + 1, 'x');
    std::vector<int32_t> kinds(5, -1);
    std::vector<double> corners(40, -1);
    int32_t count = -1;
    {
      host::Capture quiet;
      // With capacity 0 the three result arrays may be null; count is still required and gets the
      // total.
      ASSERT_EQ(
          readCodes(HOST_REF(image), 0, capacity, 64, capacity ? texts.data() : nullptr,
                    capacity ? kinds.data() : nullptr, capacity ? corners.data() : nullptr, &count),
          0);
    }
    // The count is of all codes found and not of those written, so a host can ask with capacity 0
    // first and then size its arrays.
    EXPECT_EQ(count, 6);
    // A smaller capacity cuts the same ordered list short; it does not choose other codes.
    for (int32_t i = 0; i < capacity; ++i) {
      EXPECT_EQ(std::string(texts.data() + 64 * i), all.codes[i].text);
      EXPECT_EQ(kinds[i], all.codes[i].kind);
      for (int k = 0; k < 8; ++k) EXPECT_EQ(corners[8 * i + k], all.codes[i].corners[k]);
    }
    // The first element past the results: for capacity 1 that is byte 64, kind 1 and corner value
    // 8.
    EXPECT_EQ(texts[64 * capacity], 'x') << "nothing beyond the capacity";
    EXPECT_EQ(kinds[capacity], -1);
    EXPECT_EQ(corners[8 * capacity], -1);
  }
}

// How many of the results carry the text.
std::ptrdiff_t timesGiven(const Reading& r, const std::string& text) {
  return std::count_if(r.codes.begin(), r.codes.end(),
                       [&](const codes_test::Found& f) { return f.text == text; });
}

// Codes with their own quiet zones on a busy 1080p picture: every code is given once, however many
// of the turned scans read it again (one of them reads a Code 128 to a single point at its edge).
TEST(CodesSeveral, AreEachGivenOnce) {
  const struct {
    int32_t format;
    const char* text;
    int32_t module, quiet;
    cv::Point at;
  } codes[] = {{OCUVEX_CODE_QR, "https://ocuvex.example/part/0001", 5, 4, {60, 60}},
               {OCUVEX_CODE_QR, "SERIAL 0042-7731", 6, 4, {540, 60}},
               {OCUVEX_CODE_QR, "LOT 2026/12 BOX 18", 5, 4, {1020, 60}},
               {OCUVEX_CODE_EAN_13, "4006381333931", 3, 11, {1020, 420}},
               {OCUVEX_CODE_EAN_13, "9780201379624", 3, 11, {1440, 420}},
               {OCUVEX_CODE_CODE_128, "LOT 42/A-7", 2, 10, {60, 800}},
               {OCUVEX_CODE_CODE_128, "PART 7731-B", 2, 10, {540, 800}}};
  cv::Mat picture;
  // In grey the picture has one channel like makeCode's output, so the codes can be copied in
  // without conversion.
  cv::cvtColor(fruits(cv::Size(1920, 1080)), picture, cv::COLOR_BGR2GRAY);
  for (const auto& c : codes) {
    const cv::Mat code = made(c.format, c.text, c.module, c.quiet);
    code.copyTo(picture(cv::Rect(c.at, code.size())));
  }
  const Reading r = readAll(picture, OCUVEX_CODE_QR | OCUVEX_CODE_EAN_13 | OCUVEX_CODE_CODE_128);
  ASSERT_EQ(r.status, 0);
  // Together with one match per text this rules out both repeated codes and readings that belong
  // to none of the seven.
  EXPECT_EQ(r.count, 7);
  for (const auto& c : codes) EXPECT_EQ(timesGiven(r, c.text), 1) << c.text;
}

// Data Matrix codes of small and of large modules spread over a busy 1080p picture, QR and
// barcodes beside them: every one is found, the small ones too.
TEST(CodesSeveral, DataMatrixCodesAreAllFoundOnABusyPicture) {
  const struct {
    const char* text;
    int32_t module;
    cv::Point at;
  } codes[] = {{"DM small 1", 3, {1700, 900}},
               {"DM small 2", 3, {900, 950}},
               {"DM small 3", 3, {1750, 80}},
               {"DM large", 9, {1300, 500}},
               {"DM mid", 5, {80, 880}}};
  cv::Mat picture;
  cv::cvtColor(fruits(cv::Size(1920, 1080)), picture, cv::COLOR_BGR2GRAY);
  for (const auto& c : codes) {
    const cv::Mat code = made(OCUVEX_CODE_DATA_MATRIX, c.text, c.module, 2);
    code.copyTo(picture(cv::Rect(c.at, code.size())));
  }
  // The QR code and the bars are there to be passed over: the reading asks for Data Matrix alone,
  // and the count of 5 shows that neither is given.
  const cv::Mat qr = made(OCUVEX_CODE_QR, "beside", 5, 4);
  qr.copyTo(picture(cv::Rect(cv::Point(60, 60), qr.size())));
  const cv::Mat bars = made(OCUVEX_CODE_CODE_128, "BARS 123", 2, 10);
  bars.copyTo(picture(cv::Rect(cv::Point(500, 500), bars.size())));
  const Reading r = readAll(picture, OCUVEX_CODE_DATA_MATRIX);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.count, 5);
  for (const auto& c : codes) EXPECT_EQ(timesGiven(r, c.text), 1) << c.text;
}

// Texts are cut at a character boundary, NUL-terminated, in slots of slotBytes.
TEST(CodesTexts, AreCutToTheirSlotAtACharacterBoundary) {
  const std::string text =
      "Gr\xc3\xbc\xc3\x9f"
      "e \xe6\x97\xa5";  // G r ü ß e space 日
  Image image = Image::of(made(OCUVEX_CODE_QR, text, 4, 4));
  // The text has 11 bytes and the terminating NUL takes one more, so 12 is the first slot that
  // holds it whole. A slot of 4 has room for 3 bytes, which would split the two-byte ü, so it is
  // left out; 5 holds it. A slot of 11 has room for 10 bytes, one too few for the last character.
  // A slot of 1 holds just the NUL.
  const struct {
    int32_t slotBytes;
    const char* expected;
  } cases[] = {{1, ""},
               {3, "Gr"},
               {4, "Gr"},
               {5, "Gr\xc3\xbc"},
               {9,
                "Gr\xc3\xbc\xc3\x9f"
                "e "},
               {11,
                "Gr\xc3\xbc\xc3\x9f"
                "e "},
               {12, text.c_str()},
               {40, text.c_str()}};
  for (const auto& c : cases) {
    // One byte more than readCodes is told of, marked to show a write past the slot.
    std::vector<char> slot(c.slotBytes + 1, 'x');
    int32_t kind = -1, count = -1;
    double corners[8];
    {
      host::Capture quiet;
      ASSERT_EQ(readCodes(HOST_REF(image), OCUVEX_CODE_QR, 1, c.slotBytes, slot.data(), &kind,
                          corners, &count),
                0);
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(std::string(slot.data()), c.expected) << c.slotBytes;
    EXPECT_EQ(slot[c.slotBytes], 'x') << "nothing beyond the slot";
  }
}

// ---- refusals ------------------------------------------------------------------------------

struct ReadRefusal {
  // Serves as the case's printed name through PrintTo.
  const char* what;
  // The OpenCV type of the image handed in, the first thing these cases vary.
  int type;
  int32_t formats, capacity, slotBytes, status;
};

void PrintTo(const ReadRefusal& c, std::ostream* os) { *os << c.what; }

class CodesReadRefusals : public ::testing::TestWithParam<ReadRefusal> {};

// A refused call must leave every output as it was: the arrays and count keep their marks, and the
// image's handle, width, height and type stay the same.
TEST_P(CodesReadRefusals, ChangeNothing) {
  const ReadRefusal& c = GetParam();
  Image image = Image::of(cv::Mat(20, 20, c.type, cv::Scalar::all(200)));
  const auto before = std::make_tuple(image.handle, image.width, image.height, image.type);
  std::vector<char> texts(2 * 8, 'x');
  std::vector<int32_t> kinds(2, -1);
  std::vector<double> corners(16, -1);
  int32_t count = -1;
  {
    host::Capture quiet;
    EXPECT_EQ(readCodes(HOST_REF(image), c.formats, c.capacity, c.slotBytes, texts.data(),
                        kinds.data(), corners.data(), &count),
              c.status);
  }
  EXPECT_EQ(count, -1);
  EXPECT_EQ(texts, std::vector<char>(16, 'x'));
  EXPECT_EQ(kinds, std::vector<int32_t>(2, -1));
  EXPECT_EQ(corners, std::vector<double>(16, -1));
  EXPECT_EQ(std::make_tuple(image.handle, image.width, image.height, image.type), before);
}

// The first row is wrong in type, formats, capacity and slotBytes at once and must give 22, so the
// image type is judged before the rest. The other arguments share status 21, so their order among
// themselves does not show.
INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, CodesReadRefusals,
    ::testing::Values(ReadRefusal{"type 2", CV_16UC1, 1 << 20, -1, 0, 22},
                      ReadRefusal{"type 5", CV_32FC1, 0, 2, 8, 22},
                      ReadRefusal{"type 6", CV_64FC1, 0, 2, 8, 22},
                      ReadRefusal{"an unknown format bit", CV_8UC1, 4096, -1, 0, 21},
                      ReadRefusal{"formats negative", CV_8UC3, -1, 2, 8, 21},
                      ReadRefusal{"capacity negative", CV_8UC1, 0, -1, 0, 21},
                      ReadRefusal{"slotBytes 0", CV_8UC1, 0, 2, 0, 21},
                      ReadRefusal{"slotBytes negative", CV_8UC3, 0, 2, -5, 21}));

TEST(CodesRead, RefusesNullPointersAndHandlesFirst) {
  Image image = Image::of(made(OCUVEX_CODE_QR, "refused", 2, 4));
  char texts[8];
  int32_t kinds[1], count = -1;
  double corners[8];
  // A handle value that does not belong to the image, and one of 0: the first must give 20, the
  // second counts as missing and gives 2.
  ImageHandle stale = image.handle + 16, none = 0;
  // One row more than the image has, so the size does not fit the buffer behind the handle; this
  // too gives 20.
  int32_t tall = image.height + 1;
  PixelType odd = 1;  // fits the buffer, not one of the five
  int32_t statuses[10];
  {
    host::Capture quiet(2);
    // The unknown format bit 4096 would give 21 by itself. Getting 2 here shows that null pointers
    // are judged before it, as the stale handle (20) and the odd type (5) are in later calls.
    statuses[0] = readCodes(nullptr, &image.width, &image.height, &image.type, 4096, 1, 8, texts,
                            kinds, corners, &count);
    statuses[1] = readCodes(HOST_REF(image), 0, 1, 8, texts, kinds, corners, nullptr);
    statuses[2] = readCodes(HOST_REF(image), 0, 1, 8, nullptr, kinds, corners, &count);
    statuses[3] = readCodes(HOST_REF(image), 0, 1, 8, texts, nullptr, corners, &count);
    statuses[4] = readCodes(HOST_REF(image), 0, 1, 8, texts, kinds, nullptr, &count);
    statuses[5] = readCodes(&stale, &image.width, &image.height, &image.type, 4096, -1, 0, texts,
                            kinds, corners, &count);
    statuses[6] = readCodes(&image.handle, &image.width, &tall, &image.type, 0, 1, 8, texts, kinds,
                            corners, &count);
    host::Capture views;
    statuses[7] = readCodes(&none, &image.width, &image.height, &image.type, 4096, 1, 8, texts,
                            kinds, corners, &count);
    statuses[8] = readCodes(&image.handle, &image.width, &image.height, &odd, 4096, 1, 8, texts,
                            kinds, corners, &count);
    // Null arrays are accepted because capacity is 0; the same null pointers were refused above
    // with capacity 1.
    statuses[9] = readCodes(HOST_REF(image), 0, 0, 8, nullptr, nullptr, nullptr, &count);
  }
  const int32_t expected[10] = {2, 2, 2, 2, 2, 20, 20, 2, 5, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(statuses[i], expected[i]) << i;
  EXPECT_EQ(count, 1) << "only the last call, which counts, writes";
}

// Finding no code is a success with count 0, not a failure status.
TEST(CodesRead, FindsNothingInAPhotographWithoutCodes) {
  const Reading r = readAll(fruits(cv::Size(512, 480)));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.count, 0);
}

struct MakeRefusal {
  const char* what;
  int32_t format;
  // Owns its characters, because the texts that are too long are built at run time and have to
  // live as long as the test parameters.
  std::string text;
  int32_t moduleSize, quietZone, status;
};

void PrintTo(const MakeRefusal& c, std::ostream* os) { *os << c.what; }

class CodesMakeRefusals : public ::testing::TestWithParam<MakeRefusal> {};

// The image handed in must survive a refusal whole: same handle, size and type, and the pixels
// still all 7.
TEST_P(CodesMakeRefusals, ChangeNothing) {
  const MakeRefusal& c = GetParam();
  Image image = Image::of(cv::Mat(3, 4, CV_8UC3, cv::Scalar::all(7)));
  const auto before = std::make_tuple(image.handle, image.width, image.height, image.type);
  {
    host::Capture quiet;
    EXPECT_EQ(makeCode(HOST_REF(image), c.format, c.text.c_str(), c.moduleSize, c.quietZone),
              c.status);
  }
  EXPECT_EQ(std::make_tuple(image.handle, image.width, image.height, image.type), before);
  // countNonZero takes a single channel, so the three colour channels are laid out as one first.
  EXPECT_EQ(cv::countNonZero(image.pixels().reshape(1) != 7), 0);
}

// makeCode takes exactly one format, so a mask of two is refused although readCodes accepts one.
// The QR text is one byte longer than the 2953 that still fit. "caf\xe9" breaks off inside a UTF-8
// sequence, while the Code 128 text is valid UTF-8 but holds a character outside ASCII.
INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, CodesMakeRefusals,
    ::testing::Values(
        MakeRefusal{"format 0", 0, "x", 0, -1, 21},
        MakeRefusal{"a format only read", OCUVEX_CODE_EAN_8, "1234567", 2, 4, 21},
        MakeRefusal{"two formats", OCUVEX_CODE_QR | OCUVEX_CODE_DATA_MATRIX, "x", 2, 4, 21},
        MakeRefusal{"moduleSize 0", OCUVEX_CODE_QR, "x", 0, 4, 21},
        MakeRefusal{"moduleSize 65", OCUVEX_CODE_QR, "x", 65, 4, 21},
        MakeRefusal{"quietZone negative", OCUVEX_CODE_DATA_MATRIX, "x", 1, -1, 21},
        MakeRefusal{"quietZone 65", OCUVEX_CODE_CODE_128, "x", 1, 65, 21},
        MakeRefusal{"empty text", OCUVEX_CODE_QR, "", 1, 4, 21},
        MakeRefusal{"not UTF-8", OCUVEX_CODE_DATA_MATRIX, "caf\xe9", 1, 4, 21},
        MakeRefusal{"EAN-13 of 11 digits", OCUVEX_CODE_EAN_13, "40063813339", 1, 4, 21},
        MakeRefusal{"EAN-13 of 14 digits", OCUVEX_CODE_EAN_13, "40063813339310", 1, 4, 21},
        MakeRefusal{"EAN-13 with a letter", OCUVEX_CODE_EAN_13, "40063813339A", 1, 4, 21},
        MakeRefusal{"EAN-13 with a wrong check digit", OCUVEX_CODE_EAN_13, "4006381333932", 1, 4,
                    21},
        MakeRefusal{"Code 128 beyond ASCII", OCUVEX_CODE_CODE_128, "caf\xc3\xa9", 1, 4, 21},
        MakeRefusal{"QR beyond version 40", OCUVEX_CODE_QR, std::string(2954, 'a'), 1, 4, 21},
        MakeRefusal{"Data Matrix beyond 144 x 144", OCUVEX_CODE_DATA_MATRIX, std::string(1600, 'a'),
                    1, 4, 21}));

TEST(CodesMake, RefusesNullPointersAndHandlesFirst) {
  Image image = Image::of(cv::Mat(3, 4, CV_8UC1, cv::Scalar(7)));
  host::Capture quiet;
  // Format, moduleSize and quietZone are wrong as well and would give 21; the null pointer is
  // reported first, and so is the stale handle below.
  EXPECT_EQ(makeCode(HOST_REF(image), 0, nullptr, 0, -1), 2);
  EXPECT_EQ(makeCode(&image.handle, nullptr, &image.height, &image.type, 0, "x", 0, -1), 2);
  ImageHandle stale = image.handle + 16;
  EXPECT_EQ(makeCode(&stale, &image.width, &image.height, &image.type, 0, "x", 0, -1), 20);
  // A handle of 0 gets a new image; so does one whose values do not fit (it is only replaced).
  ImageHandle none = 0;
  // Values that fit no image: with a handle of 0 they are ignored and overwritten. Three bytes fit
  // the smallest QR code, 21 x 21 modules, here one pixel each without a quiet zone.
  int32_t w = -3, h = 0;
  PixelType t = 99;
  EXPECT_EQ(makeCode(&none, &w, &h, &t, OCUVEX_CODE_QR, "new", 1, 0), 0);
  EXPECT_NE(none, 0);
  EXPECT_EQ(w, 21);
  EXPECT_EQ(h, 21);
  EXPECT_EQ(t, 0);
  // The image made for the handle of 0 belongs to the caller, who has to free it.
  freeMemory(&none);
}

// The longest texts each format holds: QR 2953 bytes (version 40, level L), Data Matrix 1556
// (144 x 144).
TEST(CodesMake, HoldsTheLongestTexts) {
  // Version 40 has 17 + 4 * 40 = 177 modules a side. Level M cannot hold this many bytes, so
  // makeCode has to go down to level L for it.
  const cv::Mat qr = made(OCUVEX_CODE_QR, std::string(2953, 'a'), 1, 0);
  EXPECT_EQ(qr.cols, 177);
  const cv::Mat dm = made(OCUVEX_CODE_DATA_MATRIX, std::string(1556, 'a'), 1, 0);
  EXPECT_EQ(dm.cols, 144);
  // The most that level M holds. Level L would fit this text into a smaller version, so a width of
  // 177 shows that level M is kept as long as the text fits.
  const cv::Mat level = made(OCUVEX_CODE_QR, std::string(2331, 'a'), 1, 0);
  EXPECT_EQ(level.cols, 177) << "level M holds 2331 bytes at version 40";
}

}  // namespace
