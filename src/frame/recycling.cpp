#include "recycling.h"

#include <cstdint>
#include <cstring>

#include "memory.h"

namespace ocuvex::recycling {

namespace {

// Buffers of a page and more are kept: the C heap trims or unmaps such memory when it is freed and
// faults its pages in anew when it is allocated again. Each calling thread keeps its own few, so
// that calls from many threads never wait for one another: up to four buffers and 32 MiB (a
// 1920 x 1080 image of 64-bit floats and some smaller ones) per thread, given back to the C heap
// when the thread ends.
constexpr size_t kSmallest = 4096;
constexpr size_t kCount = 4;
constexpr size_t kTotal = 32 * 1024 * 1024;

void* newBuffer(size_t bytes) { return memory::allocate(bytes); }
void freeBuffer(void* buffer) { memory::release(buffer); }

// An AddressSanitizer build frees every buffer at once, so that a use after free is still found.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeeping = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeeping = false;
#else
constexpr bool kKeeping = true;
#endif
#else
constexpr bool kKeeping = true;
#endif

// Every buffer has kPadding zeroed bytes after its last pixel. FFmpeg's scaler (behind OpenCV's
// video writer) loads 16 bytes at a time and reads up to a few bytes past the end of a frame whose
// lines are a multiple of 32 bytes long; OpenCV copies a frame into a padded buffer only near a
// page's end. The padding keeps those loads inside the buffer, on defined values. An
// AddressSanitizer build has none, so that it still finds the library's own overruns.
constexpr size_t kPadding = kKeeping ? 64 : 0;
// Where the library's memory keeps a thread's freed blocks itself (the Windows library's: in a
// DLL, the thread-local store below is gone before its destructors run, so its buffers would stay
// allocated after every thread that ends), buffers are not kept here as well.
bool keepsHere() { return kKeeping && !memory::keepsFreedBlocks(); }

struct Kept {
  void* buffer = nullptr;
  size_t bytes = 0;
};

// The newest first. Derived state only: no host value lives here, only memory the library owns.
// Plain data, so that it stays usable while the thread's other objects are destroyed.
struct Store {
  Kept kept[kCount];
  bool closed = false;  // the thread is ending: buffers given back now are freed at once
};

thread_local Store store;

// Frees the thread's kept buffers when it ends.
struct Closer {
  ~Closer() {
    store.closed = true;
    for (Kept& k : store.kept) {
      freeBuffer(k.buffer);
      k = Kept{};
    }
  }
};

thread_local Closer closer;

// The padding is zeroed at every take, so that it holds zeros whatever the buffer's last user did.
void* padded(void* buffer, size_t bytes) {
  if (buffer) std::memset(static_cast<unsigned char*>(buffer) + bytes, 0, kPadding);
  return buffer;
}

}  // namespace

void* take(size_t bytes) {
  if (keepsHere() && bytes >= kSmallest) {
    for (size_t i = 0; i < kCount; ++i) {
      if (store.kept[i].bytes != bytes) continue;
      void* buffer = store.kept[i].buffer;
      for (size_t j = i; j + 1 < kCount; ++j) store.kept[j] = store.kept[j + 1];
      store.kept[kCount - 1] = Kept{};
      return padded(buffer, bytes);
    }
  }
  if (bytes > SIZE_MAX - kPadding) return nullptr;
  return padded(newBuffer(bytes + kPadding), bytes);
}

void giveBack(void* buffer, size_t bytes) {
  if (!buffer) return;
  if (!keepsHere() || bytes < kSmallest || bytes > kTotal || store.closed)
    return freeBuffer(buffer);
  (void)&closer;  // its first use in a thread arranges the thread's clean-up
  // The newest first; whatever no longer fits the count or the total is freed.
  Kept all[kCount + 1] = {Kept{buffer, bytes}};
  for (size_t i = 0; i < kCount; ++i) all[i + 1] = store.kept[i];
  size_t count = 0, total = 0;
  for (const Kept& k : all) {
    if (!k.buffer) continue;
    if (count < kCount && total + k.bytes <= kTotal) {
      store.kept[count++] = k;
      total += k.bytes;
    } else {
      freeBuffer(k.buffer);
    }
  }
  for (; count < kCount; ++count) store.kept[count] = Kept{};
}

}  // namespace ocuvex::recycling
