// The library information exports.
#include <gtest/gtest.h>

#include <cstring>

#include "host.h"

namespace {

TEST(Copyright, WritesFortyLatin1CharactersAndOneZeroByte) {
  char text[64];
  // The filler differs from zero and from the text, so a byte that was not written can be
  // recognised.
  std::memset(text, 0x55, sizeof text);
  EXPECT_EQ(copyright(text), 0);
  EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xA9);
  EXPECT_EQ(std::strlen(text), 40u);
  EXPECT_EQ(text[40], 0);
  EXPECT_EQ(text[41], 0x55);  // nothing beyond the 41 bytes
}

TEST(WinWORD, StoresTwiceTheValueCutToSixteenBits) {
  const struct {
    // The return value stays uncut while the stored one wraps: 40000 * 2 = 80000, minus 65536 is
    // 14464.
    int32_t value;
    uint16_t stored;
  } cases[] = {{1000, 2000}, {32768, 0}, {-1, 65534}, {0, 0}, {40000, 14464}};
  for (const auto& c : cases) {
    // Starts at 1 so that a stored 0 proves a write.
    uint16_t result = 1;
    EXPECT_EQ(WinWORD(c.value, &result), c.value);
    EXPECT_EQ(result, c.stored) << c.value;
  }
}

TEST(OpticalCharacterRecognition, AlwaysReportsFailure) {
  EXPECT_EQ(opticalCharacterRecognition(), 1);
}

}  // namespace
