// The memory the library's pixel buffers come from. The Windows library has its own
// (windows/memory.cpp): its OpenCV's matrices and its C++ code's operator new take blocks from a
// heap of the library's own, through free lists of each calling thread. Other systems keep their C
// library's allocator (memory_posix.cpp), which already has a front end per thread.
#pragma once

#include <cstddef>

namespace ocuvex::memory {

// A block of at least `bytes` from the library's memory, null when there is none. Aligned as
// operator new aligns.
void* allocate(size_t bytes);
// Ends the use of a block of allocate (on any thread).
void release(void* block);

// True where this memory keeps the blocks a thread releases for that thread's next allocations
// (the Windows library's: a block is kept by its thread while it keeps few).
bool keepsFreedBlocks();

// Called by the DLL's entry point on Windows (windows/dll.cpp):
// The calling thread ends: the blocks it keeps go back to the library's heap.
void threadEnds();
// The library is unloaded while the process goes on: all it keeps goes back to the system. At
// the process's end nothing is given back (the system takes the address space as a whole; other
// threads were stopped wherever they were).
void libraryUnloads();

}  // namespace ocuvex::memory
