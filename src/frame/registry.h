// The live objects the library has handed to hosts: image buffers with their sizes, capture
// streams and video writers. A host may pass back a handle that was freed or closed since, or one
// that was never ours; the registry lets every export refuse such a handle instead of touching
// foreign memory.
#pragma once

#include <cstddef>

namespace ocuvex::registry {

enum class Kind { Buffer, Stream, Writer };

void add(Kind kind, const void* address, size_t bytes = 0);
// Returns the buffer size stored with the object (0 for other kinds or an unknown address).
size_t remove(const void* address);
// True when address is a live object of that kind; a buffer's size is stored through bytes.
bool live(Kind kind, const void* address, size_t* bytes = nullptr);

}  // namespace ocuvex::registry
