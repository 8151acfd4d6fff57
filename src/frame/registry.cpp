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
constexpr size_t kTables = 64;

// The table of one address; the lowest bits are dropped, as allocations are aligned.
Table& table(const void* address) {
  static Table* tables = new Table[kTables];
  const auto bits = reinterpret_cast<uintptr_t>(address) >> 4;
  return tables[(bits ^ (bits >> 6) ^ (bits >> 12)) % kTables];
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
