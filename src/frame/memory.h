// The Windows library's own memory: its OpenCV's matrices and its C++ code's operator new take
// blocks from a heap of the library's own, through free lists of each calling thread (see
// memory_windows.cpp). Other systems keep their C library's allocator, which already keeps freed
// blocks and has a front end per thread.
#pragma once

#include <cstddef>

namespace ocuvex::memory {

// A block of at least `bytes` from the library's memory, null when there is none: one that this
// thread gave back lately, else a new one. Aligned as operator new aligns.
void* allocate(size_t bytes);
// Ends the use of a block of allocate (on any thread): kept by this thread while it keeps few.
void release(void* block);

// The calling thread ends: the blocks it keeps go back to the library's heap.
void threadEnds();

// The library is unloaded while the process goes on: all it keeps goes back to the system. At
// the process's end nothing is given back (the system takes the address space as a whole; other
// threads were stopped wherever they were).
void libraryUnloads();

}  // namespace ocuvex::memory
