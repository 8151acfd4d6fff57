// Handles: the addresses hosts hold as numbers, and the registry's checks that a handle a host
// passes names a live object of the library.
#include <string>

#include "frame.h"
#include "platform.h"
#include "registry.h"

namespace ocuvex {

int64_t handleFromAddress(const void* address) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(address));
}

void* addressFromHandle(int64_t handle) {
  // Unsigned narrowing is defined to keep exactly the pointer-sized low part; a signed one is
  // implementation-defined where pointers have 32 bits.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint64_t>(handle)));
}

std::string handleText(int64_t handle) {
  return platform::unsignedText(static_cast<uint64_t>(handle));
}

namespace {

bool refuse(const char* exportName, int64_t handle, const char* what) {
  errorLine(std::string(exportName) + ": handle " + handleText(handle) + " " + what);
  return false;
}

bool checkObject(const char* exportName, const int64_t* handle, registry::Kind kind) {
  if (!handle || *handle == 0) return true;
  if (registry::live(kind, addressFromHandle(*handle))) return true;
  return refuse(exportName, *handle, "does not name a live object of the library");
}

}  // namespace

bool checkReadable(const char* exportName, const ImageRef& image) {
  if (!image.handle || *image.handle == 0) return true;
  size_t bytes = 0;
  if (!registry::live(registry::Kind::Buffer, addressFromHandle(*image.handle), &bytes))
    return refuse(exportName, *image.handle, "does not name a live buffer of the library");
  // A pixel takes at least one byte: a pixel count beyond the buffer's bytes does not fit, and
  // below it the byte count cannot overflow.
  const int64_t pixels = static_cast<int64_t>(*image.width) * *image.height;
  const int64_t pixelBytes = CV_ELEM_SIZE(*image.type & CV_MAT_TYPE_MASK);
  if (*image.width < 0 || *image.height < 0 || pixels > static_cast<int64_t>(bytes) ||
      pixels * pixelBytes > static_cast<int64_t>(bytes))
    return refuse(exportName, *image.handle, "names a buffer that its image does not fit");
  return true;
}

bool checkReplaceable(const char* exportName, const ImageHandle* handle) {
  return checkObject(exportName, handle, registry::Kind::Buffer);
}

bool checkStream(const char* exportName, const int64_t* handle) {
  return checkObject(exportName, handle, registry::Kind::Stream);
}

bool checkWriter(const char* exportName, const int64_t* handle) {
  return checkObject(exportName, handle, registry::Kind::Writer);
}

void registerStream(const void* stream) { registry::add(registry::Kind::Stream, stream); }
void registerWriter(const void* writer) { registry::add(registry::Kind::Writer, writer); }
void unregisterObject(const void* object) { registry::remove(object); }

}  // namespace ocuvex
