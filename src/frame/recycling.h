// Pixel buffers handed from one write-back to the next within a calling thread. The C heap gives
// such buffers back to the system when they are freed and faults their pages in anew when they are
// allocated again, which costs more than the copy into them; a host that processes frame after
// frame of one size frees one such buffer per call and allocates the next of the same size.
#pragma once

#include <cstddef>

namespace ocuvex::recycling {

// A buffer of bytes: one this thread gave back lately, else a new one from the C heap (null when
// there is no memory). Never a buffer that is still in use. Zeroed padding follows the bytes
// (see recycling.cpp); it is no part of the buffer's size anywhere else.
void* take(size_t bytes);
// Ends the use of a buffer of bytes taken with take (by any thread): kept for this thread's next
// take of that size while few are kept, else freed.
void giveBack(void* buffer, size_t bytes);

}  // namespace ocuvex::recycling
