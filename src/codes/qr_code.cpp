// The modules of a new QR code, through libqrencode.
#include <qrencode.h>

#include <algorithm>
#include <memory>

#include "codes/codes.h"

namespace ocuvex::codes {
namespace {

struct CodeDeleter {
  void operator()(QRcode* code) const { QRcode_free(code); }
};
struct InputDeleter {
  void operator()(QRinput* input) const { QRinput_free(input); }
};

// The ECI number of UTF-8: without it a reader guesses the character set of 8-bit data, and ZBar
// tries Shift JIS first.
constexpr unsigned kUtf8Eci = 26;

bool ascii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

QRcode* encoded(const std::string& text, QRecLevel level) {
  // ASCII in the modes libqrencode picks for it (digits and capitals take less room).
  if (ascii(text)) return QRcode_encodeString(text.c_str(), 0, level, QR_MODE_8, 1);
  std::unique_ptr<QRinput, InputDeleter> input(QRinput_new2(0, level));
  if (!input) throw std::bad_alloc();
  if (QRinput_appendECIheader(input.get(), kUtf8Eci) != 0 ||
      QRinput_append(input.get(), QR_MODE_8, static_cast<int>(text.size()),
                     reinterpret_cast<const unsigned char*>(text.data())) != 0)
    return nullptr;
  return QRcode_encodeInput(input.get());
}

}  // namespace

std::optional<cv::Mat> qrModules(const std::string& text) {
  // Level M (15 % of the code words may be lost); a text too long for it at the largest version
  // is written with level L.
  std::unique_ptr<QRcode, CodeDeleter> code(encoded(text, QR_ECLEVEL_M));
  if (!code) code.reset(encoded(text, QR_ECLEVEL_L));
  if (!code) return std::nullopt;
  cv::Mat modules(code->width, code->width, CV_8UC1);
  for (int r = 0; r < code->width; ++r)
    for (int c = 0; c < code->width; ++c)
      modules.at<uint8_t>(r, c) = code->data[r * code->width + c] & 1;
  return modules;
}

}  // namespace ocuvex::codes
