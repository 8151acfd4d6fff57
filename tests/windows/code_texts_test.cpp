// QR codes whose bytes are text in one of the character sets the QR decoder tells apart (Shift
// JIS, Latin-1, Big5, UTF-8) read back as that text in UTF-8, the same characters the Linux
// library gives: the DLL converts them over Windows' code pages.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "host.h"
#include "ocuvex.h"

namespace {

struct CodeText {
  const char* name;
  std::string bytes;  // what the code holds
  QRencodeMode mode;  // QR_MODE_8: bytes as they are; QR_MODE_KANJI: Shift JIS kanji as such
  std::string utf8;   // what readCodes gives
};

void PrintTo(const CodeText& text, std::ostream* out) { *out << text.name; }

// The code at 4 pixels a module with a quiet zone of 4 modules, black on white.
cv::Mat qrImage(const CodeText& text) {
  QRcode* code = text.mode == QR_MODE_8
                     ? QRcode_encodeData(static_cast<int>(text.bytes.size()),
                                         reinterpret_cast<const unsigned char*>(text.bytes.data()),
                                         0, QR_ECLEVEL_M)
                     : QRcode_encodeString(text.bytes.c_str(), 0, QR_ECLEVEL_M, QR_MODE_KANJI, 1);
  if (!code) return cv::Mat();
  const int modules = code->width + 8;
  cv::Mat image(modules, modules, CV_8UC1, cv::Scalar(255));
  for (int y = 0; y < code->width; ++y)
    for (int x = 0; x < code->width; ++x)
      if (code->data[y * code->width + x] & 1) image.at<uint8_t>(y + 4, x + 4) = 0;
  QRcode_free(code);
  cv::Mat scaled;
  cv::resize(image, scaled, cv::Size(), 4, 4, cv::INTER_NEAREST);
  return scaled;
}

class QrTextTest : public ::testing::TestWithParam<CodeText> {};

TEST_P(QrTextTest, ReadsAsTheSameUtf8AsOnLinux) {
  const cv::Mat pixels = qrImage(GetParam());
  ASSERT_FALSE(pixels.empty());
  host::Image image = host::Image::of(pixels);
  const int32_t capacity = 2, slotBytes = 128;
  std::vector<char> texts(capacity * slotBytes, '\x7f');
  int32_t kinds[capacity] = {};
  double corners[capacity * 8] = {};
  int32_t count = -1;
  ASSERT_EQ(readCodes(HOST_REF(image), OCUVEX_CODE_QR, capacity, slotBytes, texts.data(), kinds,
                      corners, &count),
            0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(kinds[0], OCUVEX_CODE_QR);
  EXPECT_EQ(std::string(texts.data()), GetParam().utf8);
}

// The expected texts are glibc's conversions, which the Linux library uses.
INSTANTIATE_TEST_SUITE_P(
    WindowsCodeTexts, QrTextTest,
    ::testing::Values(
        CodeText{"Ascii", "Ocuvex 0.2 \\ ~", QR_MODE_8, "Ocuvex 0.2 \\ ~"},
        // "日本語": also valid bytes of Big5's user-defined area, which is not Big5 text.
        CodeText{"ShiftJis", "\x93\xfa\x96\x7b\x8c\xea", QR_MODE_8,
                 "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        CodeText{"ShiftJisKanjiMode", "\x93\xfa\x96\x7b\x8c\xea", QR_MODE_KANJI,
                 "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        // "表" ends in byte 0x5C; single bytes 0x5C and 0x7E are the yen sign and the overline.
        CodeText{"ShiftJisYenAndOverline", "\x95\x5c\x5c\x7e\x93\xfa", QR_MODE_8,
                 "\xe8\xa1\xa8\xc2\xa5\xe2\x80\xbe\xe6\x97\xa5"},
        CodeText{"Latin1",
                 "caf\xe9 \xfc"
                 "ber",
                 QR_MODE_8,
                 "caf\xc3\xa9 \xc3\xbc"
                 "ber"},
        // "中文"
        CodeText{"Big5", "\xa4\xa4\xa4\xe5", QR_MODE_8, "\xe4\xb8\xad\xe6\x96\x87"},
        // "été €" after a byte-order mark, which marks the text as UTF-8 and is dropped.
        CodeText{"Utf8WithByteOrderMark", "\xef\xbb\xbf\xc3\xa9t\xc3\xa9 \xe2\x82\xac", QR_MODE_8,
                 "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"}),
    [](const ::testing::TestParamInfo<CodeText>& info) { return std::string(info.param.name); });

}  // namespace
