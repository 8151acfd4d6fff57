// readCodes on pictures of codes it did not make: the examples shipped with ZBar's sources and
// codes written by Debian's qrencode, dmtxwrite and GNU barcode (tests/data/codes), each read to
// the text it holds.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "codes.h"

namespace {

struct Picture {
  const char* file;
  int32_t formats;
  int32_t kind;
  const char* text;
};

void PrintTo(const Picture& c, std::ostream* os) { *os << c.file << " formats " << c.formats; }

class CodesPictures : public ::testing::TestWithParam<Picture> {};

TEST_P(CodesPictures, AreReadToTheirTexts) {
  const Picture& c = GetParam();
  const cv::Mat picture = cv::imread(host::dataPath(c.file), cv::IMREAD_UNCHANGED);
  ASSERT_FALSE(picture.empty()) << c.file;
  // The host's image as the file holds it: grey pictures as type 0, colour ones as type 16.
  cv::Mat image;
  if (picture.channels() == 1)
    picture.convertTo(image, CV_8U, picture.depth() == CV_16U ? 1.0 / 257 : 1.0);
  else
    image = cv::imread(host::dataPath(c.file), cv::IMREAD_COLOR);
  const codes_test::Reading r = codes_test::readAll(image, c.formats);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.codes[0].kind, c.kind);
  EXPECT_EQ(r.codes[0].text, c.text);
  // The corners lie in the picture.
  for (int i = 0; i < 4; ++i) {
    EXPECT_GE(r.codes[0].corners[2 * i], -1);
    EXPECT_LE(r.codes[0].corners[2 * i], image.cols);
    EXPECT_GE(r.codes[0].corners[2 * i + 1], -1);
    EXPECT_LE(r.codes[0].corners[2 * i + 1], image.rows);
  }
}

// The texts of ZBar's examples are those its own check of them (examples/sha1sum) expects.
INSTANTIATE_TEST_SUITE_P(
    ZbarExamples, CodesPictures,
    ::testing::Values(
        Picture{"codes/zbar-examples/codabar.png", 0, OCUVEX_CODE_CODABAR, "A9876543210B"},
        Picture{"codes/zbar-examples/code-128.png", 0, OCUVEX_CODE_CODE_128,
                "https://github.com/mchehab/zbar"},
        Picture{"codes/zbar-examples/code-39.png", 0, OCUVEX_CODE_CODE_39, "ZBAR-9876543210"},
        Picture{"codes/zbar-examples/code-93.png", 0, OCUVEX_CODE_CODE_93, "ZBAR-9876543210"},
        Picture{"codes/zbar-examples/code-upc-a.png", 0, OCUVEX_CODE_EAN_13, "0987654321012"},
        Picture{"codes/zbar-examples/code-upc-a.png", OCUVEX_CODE_UPC_A, OCUVEX_CODE_UPC_A,
                "987654321012"},
        Picture{"codes/zbar-examples/databar.png", 0, OCUVEX_CODE_DATABAR, "0198765432109879"},
        Picture{"codes/zbar-examples/databar-exp.png", OCUVEX_CODE_DATABAR, OCUVEX_CODE_DATABAR,
                "019876543210987905012345"},
        Picture{"codes/zbar-examples/ean-13.png", 0, OCUVEX_CODE_EAN_13, "9789876543217"},
        Picture{"codes/zbar-examples/ean-8.png", 0, OCUVEX_CODE_EAN_8, "98765430"},
        Picture{"codes/zbar-examples/i2-5.png", 0, OCUVEX_CODE_INTERLEAVED_2_OF_5, "9876543210"},
        Picture{"codes/zbar-examples/qr-code.png", 0, OCUVEX_CODE_QR,
                "https://github.com/mchehab/zbar"}));

// The texts tools/make.sh gave the programs; EAN, UPC and Code 93 readers give the check digits
// the programs added.
INSTANTIATE_TEST_SUITE_P(
    OtherPrograms, CodesPictures,
    ::testing::Values(
        Picture{"codes/tools/qrencode-url.png", 0, OCUVEX_CODE_QR, "https://www.debian.org/"},
        Picture{"codes/tools/qrencode-level-h.png", 0, OCUVEX_CODE_QR,
                "Ocuvex reads QR codes, level H"},
        Picture{"codes/tools/qrencode-8bit.png", OCUVEX_CODE_QR, OCUVEX_CODE_QR,
                "0123456789 in 8-bit mode"},
        Picture{"codes/tools/dmtxwrite-square.png", 0, OCUVEX_CODE_DATA_MATRIX,
                "Data Matrix from dmtxwrite"},
        Picture{"codes/tools/dmtxwrite-rectangle.png", 0, OCUVEX_CODE_DATA_MATRIX, "RECT 12345"},
        Picture{"codes/tools/dmtxwrite-c40.png", OCUVEX_CODE_DATA_MATRIX, OCUVEX_CODE_DATA_MATRIX,
                "C40 TEXT 2026"},
        Picture{"codes/tools/barcode-ean13.png", 0, OCUVEX_CODE_EAN_13, "4006381333931"},
        Picture{"codes/tools/barcode-ean8.png", 0, OCUVEX_CODE_EAN_8, "96385074"},
        Picture{"codes/tools/barcode-upca.png", OCUVEX_CODE_UPC_A, OCUVEX_CODE_UPC_A,
                "036000291452"},
        Picture{"codes/tools/barcode-upce.png", 0, OCUVEX_CODE_UPC_E, "01234565"},
        Picture{"codes/tools/barcode-code128.png", 0, OCUVEX_CODE_CODE_128, "OCUVEX-128"},
        Picture{"codes/tools/barcode-code39.png", 0, OCUVEX_CODE_CODE_39, "OCUVEX 39"},
        Picture{"codes/tools/barcode-code93.png", 0, OCUVEX_CODE_CODE_93, "CODE-93"},
        Picture{"codes/tools/barcode-i25.png", 0, OCUVEX_CODE_INTERLEAVED_2_OF_5, "12345678"},
        Picture{"codes/tools/barcode-codabar.png", 0, OCUVEX_CODE_CODABAR, "A40156B"}));

}  // namespace
