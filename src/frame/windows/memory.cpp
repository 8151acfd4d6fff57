// The Windows library's memory. Two faults of the Windows heap made the library slow there:
// - it gives every large block back to the system when it is freed, so each buffer of a few
//   hundred KiB and more comes back as fresh pages, faulted in one by one (about 1.5 µs per 4 KiB
//   under Wine: 0.8 ms for a 2 MB image);
// - it takes one lock per call, on which all of OpenCV's worker threads queue when their stripes
//   allocate (Canny's stacks, for instance).
// So the library's OpenCV allocates its matrices here, the frame its pixel buffers and the
// library's C++ code (OpenCV, the C++ runtime, the frame: all linked statically into the DLL) its
// operator new blocks: each thread
// keeps the blocks it freed in free lists of its own, bounded per thread and in all, and takes
// them back without a lock. Misses go to a heap of the library's own, never to the host's heap,
// so the host's allocations and its own OpenCV (if it has one) are untouched.
#include "frame/memory.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <opencv2/core.hpp>

namespace ocuvex::memory {

namespace {

// Every block starts after a header that tells its class and capacity; the user's bytes are
// aligned to 16 (operator new's alignment), matrices' large blocks to 64 as OpenCV aligns them.
struct Header {
  uint32_t sizeClass;
  uint32_t offset;  // from the heap's block to the user's bytes
  size_t capacity;  // the user's bytes
};
constexpr size_t kAlignment = 16;
constexpr size_t kLargeAlignment = 64;
static_assert(sizeof(Header) <= kAlignment, "the header fits before an aligned block");

// Small classes: multiples of 16 up to 256 bytes, then four classes per doubling up to 64 KiB.
// Larger blocks are kept whole, by capacity, in a short list per thread.
constexpr size_t kSmallLimit = 64 * 1024;
constexpr uint32_t kSmallClasses = 16 + 8 * 4;
constexpr uint32_t kLargeClass = kSmallClasses;
constexpr size_t kPage = 4096;

// Bounds: small blocks up to 8 MiB per thread, 256 MiB in all on 64-bit Windows and 64 MiB in all
// in the address space of a 32-bit process (Canny's edge stacks, for instance, are deques of
// 512-byte nodes, some 12,000 of them for a 1920 x 1080 picture of noise: kept only in part, most
// of them went back to the heap, under its lock, at every call); large blocks up to 8 per thread,
// 64 MiB per thread and 512 MiB in all on 64-bit Windows, 32 MiB per thread and 128 MiB in all in
// 32 bits. A block kept for reuse is one whose capacity is at most an eighth more than the
// request, so a small request never holds a large block.
constexpr size_t kSmallPerThread = 8 * 1024 * 1024;
constexpr size_t kSmallInAll = (sizeof(void*) == 8 ? 256 : 64) * size_t{1024 * 1024};
// A thread takes its share of the small bound in all in steps of this, so that keeping a small
// block seldom touches the shared count.
constexpr size_t kSmallStep = 1024 * 1024;
constexpr size_t kLargeCount = 8;
constexpr size_t kLargePerThread = (sizeof(void*) == 8 ? 64 : 32) * size_t{1024 * 1024};
constexpr size_t kLargeInAll = (sizeof(void*) == 8 ? 512 : 128) * size_t{1024 * 1024};

uint32_t smallClass(size_t bytes) {
  if (bytes <= 256) return static_cast<uint32_t>((bytes + 15) / 16 - 1);
  uint32_t log = 0;
  for (size_t rest = bytes - 1; rest > 1; rest >>= 1) ++log;  // floor(log2(bytes - 1)), 8..15
  const size_t base = size_t{1} << log;
  const size_t step = (bytes - 1 - base) / (base / 4);
  return 16 + (log - 8) * 4 + static_cast<uint32_t>(step);
}

size_t classBytes(uint32_t sizeClass) {
  if (sizeClass < 16) return (sizeClass + 1) * size_t{16};
  const size_t base = size_t{1} << (8 + (sizeClass - 16) / 4);
  return base + ((sizeClass - 16) % 4 + 1) * (base / 4);
}

struct Kept {
  void* block = nullptr;
  size_t capacity = 0;
};

// One thread's kept blocks; reached only by its thread, and by the unload under the registry's
// lock. Small blocks are linked through their first word.
struct Cache {
  void* small[kSmallClasses];
  size_t smallBytes;
  size_t smallShare;        // of kSmallInAll, taken for this thread: smallBytes never exceeds it
  Kept large[kLargeCount];  // the newest first
  size_t largeBytes;
  Cache* previous;
  Cache* next;
};

// All of it is constant-initialised: operator new is called before any constructor of the DLL
// runs, and after the last destructor.
std::atomic<HANDLE> heap{nullptr};
std::atomic<DWORD> slot{TLS_OUT_OF_INDEXES};
std::atomic<size_t> largeKept{0};
std::atomic<size_t> smallShares{0};
SRWLOCK registryLock = SRWLOCK_INIT;
Cache* registry = nullptr;

// A thread whose cache has been given back keeps this in its slot: its blocks go straight to the
// heap from then on (destructors of its thread-local objects may still free some).
Cache* const kEnded = reinterpret_cast<Cache*>(uintptr_t{1});

HANDLE ownHeap() {
  HANDLE current = heap.load(std::memory_order_acquire);
  if (current) return current;
  HANDLE made = HeapCreate(0, 0, 0);
  if (!made) return nullptr;
  if (heap.compare_exchange_strong(current, made, std::memory_order_acq_rel)) return made;
  HeapDestroy(made);  // another thread made it first
  return current;
}

DWORD ownSlot() {
  DWORD current = slot.load(std::memory_order_acquire);
  if (current != TLS_OUT_OF_INDEXES) return current;
  const DWORD made = TlsAlloc();
  if (made == TLS_OUT_OF_INDEXES) return made;
  if (slot.compare_exchange_strong(current, made, std::memory_order_acq_rel)) return made;
  TlsFree(made);
  return current;
}

// The calling thread's cache, made at its first use; null when none can be had. TlsGetValue
// clears the thread's last error, which the library's callers may be about to read.
Cache* threadCache() {
  const DWORD index = ownSlot();
  if (index == TLS_OUT_OF_INDEXES) return nullptr;
  const DWORD lastError = GetLastError();
  Cache* cache = static_cast<Cache*>(TlsGetValue(index));
  if (!cache) {
    HANDLE own = ownHeap();
    cache = own ? static_cast<Cache*>(HeapAlloc(own, HEAP_ZERO_MEMORY, sizeof(Cache))) : nullptr;
    if (cache) {
      AcquireSRWLockExclusive(&registryLock);
      cache->next = registry;
      if (registry) registry->previous = cache;
      registry = cache;
      ReleaseSRWLockExclusive(&registryLock);
      TlsSetValue(index, cache);
    }
  }
  SetLastError(lastError);
  return cache == kEnded ? nullptr : cache;
}

Header* headerOf(void* user) {
  return reinterpret_cast<Header*>(static_cast<char*>(user) - sizeof(Header));
}

// A new block from the library's heap: the user's bytes aligned, the header just before them.
void* fresh(uint32_t sizeClass, size_t capacity, size_t alignment) {
  HANDLE own = ownHeap();
  if (!own) return nullptr;
  const size_t slack = sizeof(Header) + alignment;
  if (capacity > SIZE_MAX - slack) return nullptr;
  char* block = static_cast<char*>(HeapAlloc(own, 0, capacity + slack));
  if (!block) return nullptr;
  const uintptr_t first = reinterpret_cast<uintptr_t>(block) + sizeof(Header);
  char* user = reinterpret_cast<char*>((first + alignment - 1) & ~(uintptr_t{alignment} - 1));
  Header* header = headerOf(user);
  header->sizeClass = sizeClass;
  header->offset = static_cast<uint32_t>(user - block);
  header->capacity = capacity;
  return user;
}

void destroy(void* user) {
  HeapFree(heap.load(std::memory_order_acquire), 0,
           static_cast<char*>(user) - headerOf(user)->offset);
}

void* takeSmall(Cache* cache, size_t bytes) {
  const uint32_t sizeClass = smallClass(bytes);
  if (cache && cache->small[sizeClass]) {
    void* user = cache->small[sizeClass];
    cache->small[sizeClass] = *static_cast<void**>(user);
    cache->smallBytes -= classBytes(sizeClass);
    return user;
  }
  return fresh(sizeClass, classBytes(sizeClass), kAlignment);
}

void* takeLarge(Cache* cache, size_t bytes) {
  if (bytes > SIZE_MAX - kPage) return nullptr;
  if (cache) {
    size_t best = kLargeCount;
    for (size_t i = 0; i < kLargeCount; ++i) {
      const size_t capacity = cache->large[i].capacity;
      if (capacity >= bytes && capacity - bytes <= bytes / 8 &&
          (best == kLargeCount || capacity < cache->large[best].capacity))
        best = i;
    }
    if (best != kLargeCount) {
      const Kept taken = cache->large[best];
      for (size_t j = best; j + 1 < kLargeCount; ++j) cache->large[j] = cache->large[j + 1];
      cache->large[kLargeCount - 1] = Kept{};
      cache->largeBytes -= taken.capacity;
      largeKept.fetch_sub(taken.capacity, std::memory_order_relaxed);
      return taken.block;
    }
  }
  return fresh(kLargeClass, (bytes + kPage - 1) / kPage * kPage, kLargeAlignment);
}

// Widens the thread's share of the small bound in all so that `bytes` more fit in it.
bool smallShareFor(Cache* cache, size_t bytes) {
  if (cache->smallBytes + bytes <= cache->smallShare) return true;
  if (cache->smallShare + kSmallStep > kSmallPerThread) return false;
  if (smallShares.fetch_add(kSmallStep, std::memory_order_relaxed) + kSmallStep > kSmallInAll) {
    smallShares.fetch_sub(kSmallStep, std::memory_order_relaxed);
    return false;
  }
  cache->smallShare += kSmallStep;
  return true;
}

void keepSmall(Cache* cache, void* user, uint32_t sizeClass) {
  const size_t bytes = classBytes(sizeClass);
  if (!cache || !smallShareFor(cache, bytes)) return destroy(user);
  *static_cast<void**>(user) = cache->small[sizeClass];
  cache->small[sizeClass] = user;
  cache->smallBytes += bytes;
}

void dropOldestLarge(Cache* cache) {
  for (size_t i = kLargeCount; i-- > 0;) {
    Kept& oldest = cache->large[i];
    if (!oldest.block) continue;
    cache->largeBytes -= oldest.capacity;
    largeKept.fetch_sub(oldest.capacity, std::memory_order_relaxed);
    destroy(oldest.block);
    oldest = Kept{};
    return;
  }
}

void keepLarge(Cache* cache, void* user, size_t capacity) {
  if (!cache || capacity > kLargePerThread) return destroy(user);
  while (cache->large[kLargeCount - 1].block || cache->largeBytes + capacity > kLargePerThread)
    dropOldestLarge(cache);
  if (largeKept.fetch_add(capacity, std::memory_order_relaxed) + capacity > kLargeInAll) {
    largeKept.fetch_sub(capacity, std::memory_order_relaxed);
    return destroy(user);
  }
  for (size_t j = kLargeCount - 1; j > 0; --j) cache->large[j] = cache->large[j - 1];
  cache->large[0] = Kept{user, capacity};
  cache->largeBytes += capacity;
}

// Frees all a cache keeps (it is out of the registry or the registry's lock is held).
void emptyCache(Cache* cache) {
  for (uint32_t c = 0; c < kSmallClasses; ++c) {
    while (void* user = cache->small[c]) {
      cache->small[c] = *static_cast<void**>(user);
      destroy(user);
    }
  }
  for (size_t i = 0; i < kLargeCount; ++i) dropOldestLarge(cache);
  smallShares.fetch_sub(cache->smallShare, std::memory_order_relaxed);
  HeapFree(heap.load(std::memory_order_acquire), 0, cache);
}

}  // namespace

void* allocate(size_t bytes) {
  if (bytes == 0) bytes = 1;
  Cache* cache = threadCache();
  return bytes <= kSmallLimit ? takeSmall(cache, bytes) : takeLarge(cache, bytes);
}

// A block goes to the free lists of the thread that frees it, whichever thread took it: every
// block is a block of the one heap on its own, so any thread may keep it or free it.
void release(void* user) {
  if (!user) return;
  const Header* header = headerOf(user);
  Cache* cache = threadCache();
  if (header->sizeClass == kLargeClass) return keepLarge(cache, user, header->capacity);
  keepSmall(cache, user, header->sizeClass);
}

bool keepsFreedBlocks() { return true; }

namespace {

// OpenCV's standard allocator (matrix.cpp) with the kept blocks in place of fastMalloc.
class KeptMatAllocator final : public cv::MatAllocator {
 public:
  cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                         cv::AccessFlag, cv::UMatUsageFlags) const override {
    size_t total = CV_ELEM_SIZE(type);
    for (int i = dims - 1; i >= 0; --i) {
      if (step) {
        if (data && step[i] != cv::Mat::AUTO_STEP) {
          CV_Assert(total <= step[i]);
          total = step[i];
        } else {
          step[i] = total;
        }
      }
      total *= sizes[i];
    }
    uchar* bytes = data ? static_cast<uchar*>(data) : static_cast<uchar*>(memory::allocate(total));
    if (!bytes) CV_Error(cv::Error::StsNoMem, "Failed to allocate a matrix");
    cv::UMatData* u = new cv::UMatData(this);
    u->data = u->origdata = bytes;
    u->size = total;
    if (data) u->flags |= cv::UMatData::USER_ALLOCATED;
    return u;
  }

  bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override {
    return u != nullptr;
  }

  void deallocate(cv::UMatData* u) const override {
    if (!u) return;
    CV_Assert(u->urefcount == 0);
    CV_Assert(u->refcount == 0);
    if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
      memory::release(u->origdata);
      u->origdata = nullptr;
    }
    delete u;
  }
};

// Never destroyed: matrices of static objects may be released after every destructor has run.
alignas(KeptMatAllocator) unsigned char allocatorStorage[sizeof(KeptMatAllocator)];
const bool kInstalled = [] {
  cv::Mat::setDefaultAllocator(new (allocatorStorage) KeptMatAllocator);
  return true;
}();

}  // namespace

void threadEnds() {
  const DWORD index = slot.load(std::memory_order_acquire);
  if (index == TLS_OUT_OF_INDEXES) return;
  Cache* cache = static_cast<Cache*>(TlsGetValue(index));
  TlsSetValue(index, kEnded);
  if (!cache || cache == kEnded) return;
  AcquireSRWLockExclusive(&registryLock);
  if (cache->previous) cache->previous->next = cache->next;
  if (cache->next) cache->next->previous = cache->previous;
  if (registry == cache) registry = cache->next;
  ReleaseSRWLockExclusive(&registryLock);
  emptyCache(cache);
}

void libraryUnloads() {
  // No thread calls into a library being unloaded; the calling thread's slot and every other
  // thread's go with it.
  AcquireSRWLockExclusive(&registryLock);
  while (Cache* cache = registry) {
    registry = cache->next;
    emptyCache(cache);
  }
  ReleaseSRWLockExclusive(&registryLock);
  const DWORD index = slot.exchange(TLS_OUT_OF_INDEXES);
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
  if (HANDLE own = heap.exchange(nullptr)) HeapDestroy(own);
}

}  // namespace ocuvex::memory

// The library's C++ code allocates through the kept blocks. The C++ runtime is linked into the
// DLL, so these replace operator new and delete for the DLL's code only, never the host's.
void* operator new(size_t bytes) {
  if (void* user = ocuvex::memory::allocate(bytes)) return user;
  throw std::bad_alloc();
}
void* operator new[](size_t bytes) { return operator new(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
  return ocuvex::memory::allocate(bytes);
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
  return ocuvex::memory::allocate(bytes);
}
void operator delete(void* user) noexcept { ocuvex::memory::release(user); }
void operator delete[](void* user) noexcept { ocuvex::memory::release(user); }
void operator delete(void* user, size_t) noexcept { ocuvex::memory::release(user); }
void operator delete[](void* user, size_t) noexcept { ocuvex::memory::release(user); }
void operator delete(void* user, const std::nothrow_t&) noexcept { ocuvex::memory::release(user); }
void operator delete[](void* user, const std::nothrow_t&) noexcept {
  ocuvex::memory::release(user);
}
