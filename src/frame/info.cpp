// Library information exports.
#include <cstring>

#include "frame.h"

using namespace ocuvex;

namespace {
// 40 Latin-1 characters; 0xA9 is the copyright sign. The licence is the one of LICENSE.
constexpr char kNotice[] = "\xA9 2026 Ocuvex devs. Licence: Apache-2.0.";
static_assert(sizeof(kNotice) == 41, "the notice is 40 characters and a zero byte");
}  // namespace

extern "C" {

int32_t copyright(char* text) {
  if (!text) return kNoData;
  std::memcpy(text, kNotice, sizeof(kNotice));
  return kOk;
}

int32_t WinWORD(int32_t value, uint16_t* result) {
  // Doubled in 32-bit unsigned arithmetic so that the wrap is defined; the low 16 bits are kept.
  if (result) *result = static_cast<uint16_t>(static_cast<uint32_t>(value) * 2u);
  return value;
}

int32_t opticalCharacterRecognition(void) { return kError; }

}  // extern "C"
