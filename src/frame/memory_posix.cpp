// The library's memory on POSIX systems: the C library's allocator. Its pixel buffers are kept
// for reuse by recycling.cpp.
#include <cstdlib>

#include "memory.h"

namespace ocuvex::memory {

void* allocate(size_t bytes) { return std::malloc(bytes); }
void release(void* block) { std::free(block); }
bool keepsFreedBlocks() { return false; }

}  // namespace ocuvex::memory
