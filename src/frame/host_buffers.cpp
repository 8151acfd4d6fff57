// The host's pixel buffers: the five types they hold, their sizes, their allocation and freeing.
#include "host_buffers.h"

#include <limits>

#include "frame.h"
#include "log_lines.h"
#include "recycling.h"
#include "registry.h"

namespace ocuvex {

int64_t bufferBytes(int64_t width, int64_t height, int32_t type) {
  // Every type takes at least a byte per pixel, so a pixel count beyond the limit is beyond it in
  // bytes too; checked first, the bit count below cannot overflow.
  if (width * height > std::numeric_limits<int32_t>::max()) return -1;
  const int64_t bits = width * height * bitsPerPixel(type);
  const int64_t bytes = bits / 8;
  return bytes > std::numeric_limits<int32_t>::max() ? -1 : bytes;
}

bool isBufferType(int32_t type) { return bitsPerPixel(type) != 0; }

int bitsPerPixel(int32_t type) {
  switch (type) {
    case CV_8UC1: return 8;
    case CV_16UC1: return 16;
    case CV_32FC1: return 32;
    case CV_64FC1: return 64;
    case CV_8UC3: return 24;
    default: return 0;
  }
}

int32_t allocateBuffer(const ImageRef& image) {
  const int32_t type = *image.type;
  if (!isBufferType(type)) return kBadPixelType;
  if (*image.width <= 0 || *image.height <= 0) return kBadSizeOrMemory;
  const int64_t bytes = bufferBytes(*image.width, *image.height, type);
  void* buffer = bytes < 0 ? nullptr : recycling::take(static_cast<size_t>(bytes));
  *image.handle = handleFromAddress(buffer);
  if (!buffer) return kBadSizeOrMemory;
  registry::add(registry::Kind::Buffer, buffer, static_cast<size_t>(bytes));
  logAllocation(*image.width, *image.height, type, *image.handle);
  return kOk;
}

int32_t freeBuffer(ImageHandle* handle) {
  if (!handle || *handle == 0) return kOk;
  const int64_t old = *handle;
  const size_t bytes = registry::remove(addressFromHandle(old));
  recycling::giveBack(addressFromHandle(old), bytes);
  *handle = 0;
  logBuilt([&](LineText& line) {
    (line << "memory freed which was allocated at pointer ").handle(old);
  });
  return kOk;
}

}  // namespace ocuvex
