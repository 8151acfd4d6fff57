// The sizes of the buffers the library hands to hosts, for the frame's sources only.
#pragma once

#include <cstdint>

namespace ocuvex {

// Byte count of a buffer; -1 when it does not fit the 32-bit signed limit of the interface.
int64_t bufferBytes(int64_t width, int64_t height, int32_t type);

}  // namespace ocuvex
