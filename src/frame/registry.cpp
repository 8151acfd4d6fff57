#include "registry.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace ocuvex::registry {

namespace {

struct Entry {
  Kind kind;
  size_t bytes;
};

struct alignas(64) Table {
  std::mutex lock;
  std::unordered_map<const void*, Entry> entries;
};

// Every export looks its handles up: the objects are spread over tables of their own, each with
// its own lock, so that concurrent calls rarely wait for one another.
constexpr size_t kTables = 256;  // the hash below takes the top 8 bits

// The table of one address. Every bit of the address counts: the C heap gives each thread its own
// arena, and buffers of different threads often differ only in the bits that name the arena.
Table& table(const void* address) {
  static Table* tables = new Table[kTables];
  const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
  // Fibonacci hashing: the top bits of the product depend on all bits of the address.
  return tables[(bits * 0x9E3779B97F4A7C15ull) >> 56];
}

}  // namespace

void add(Kind kind, const void* address, size_t bytes) {
  Table& t = table(address);
  std::lock_guard<std::mutex> guard(t.lock);
  t.entries[address] = Entry{kind, bytes};
}

size_t remove(const void* address) {
  Table& t = table(address);
  std::lock_guard<std::mutex> guard(t.lock);
  const auto found = t.entries.find(address);
  if (found == t.entries.end()) return 0;
  const size_t bytes = found->second.bytes;
  t.entries.erase(found);
  return bytes;
}

bool live(Kind kind, const void* address, size_t* bytes) {
  Table& t = table(address);
  std::lock_guard<std::mutex> guard(t.lock);
  const auto found = t.entries.find(address);
  if (found == t.entries.end() || found->second.kind != kind) return false;
  if (bytes) *bytes = found->second.bytes;
  return true;
}

}  // namespace ocuvex::registry
