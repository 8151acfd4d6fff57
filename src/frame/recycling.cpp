#include "recycling.h"

#include <cstdlib>
#include <mutex>

namespace ocuvex::recycling {

namespace {

// Only buffers that the C heap would map and unmap on their own are kept: two of them at most,
// and no more than 64 MiB in all (two 1920 x 1080 images of 64-bit floats).
constexpr size_t kSmallest = 256 * 1024;
constexpr size_t kCount = 2;
constexpr size_t kTotal = 64 * 1024 * 1024;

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

struct Kept {
  void* buffer = nullptr;
  size_t bytes = 0;
};

// The newest first. Derived state only: no host value lives here, only memory the library owns.
struct Store {
  std::mutex lock;
  Kept kept[kCount];
};

Store& store() {
  static Store* instance = new Store();  // never destroyed: calls may still run at exit
  return *instance;
}

}  // namespace

void* take(size_t bytes) {
  if (kKeeping && bytes >= kSmallest) {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    for (size_t i = 0; i < kCount; ++i) {
      if (s.kept[i].bytes != bytes) continue;
      void* buffer = s.kept[i].buffer;
      for (size_t j = i; j + 1 < kCount; ++j) s.kept[j] = s.kept[j + 1];
      s.kept[kCount - 1] = Kept{};
      return buffer;
    }
  }
  return std::malloc(bytes);
}

void giveBack(void* buffer, size_t bytes) {
  if (!buffer) return;
  if (!kKeeping || bytes < kSmallest || bytes > kTotal) return std::free(buffer);
  Kept dropped[kCount + 1];
  size_t droppedCount = 0;
  {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    // The newest first; whatever no longer fits the count or the total is dropped.
    Kept all[kCount + 1] = {Kept{buffer, bytes}};
    for (size_t i = 0; i < kCount; ++i) all[i + 1] = s.kept[i];
    size_t count = 0, total = 0;
    for (const Kept& k : all) {
      if (!k.buffer) continue;
      if (count < kCount && total + k.bytes <= kTotal) {
        s.kept[count++] = k;
        total += k.bytes;
      } else {
        dropped[droppedCount++] = k;
      }
    }
    for (; count < kCount; ++count) s.kept[count] = Kept{};
  }
  // Freed outside the lock: returning memory to the system may take a while.
  for (size_t i = 0; i < droppedCount; ++i) std::free(dropped[i].buffer);
}

}  // namespace ocuvex::recycling
