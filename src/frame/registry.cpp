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

struct Table {
  std::mutex lock;
  std::unordered_map<const void*, Entry> entries;
};

// The one table of the process; it lives as long as the library is loaded.
Table& table() {
  static Table* instance = new Table();
  return *instance;
}

}  // namespace

void add(Kind kind, const void* address, size_t bytes) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  t.entries[address] = Entry{kind, bytes};
}

size_t remove(const void* address) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  const auto found = t.entries.find(address);
  if (found == t.entries.end()) return 0;
  const size_t bytes = found->second.bytes;
  t.entries.erase(found);
  return bytes;
}

bool live(Kind kind, const void* address, size_t* bytes) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  const auto found = t.entries.find(address);
  if (found == t.entries.end() || found->second.kind != kind) return false;
  if (bytes) *bytes = found->second.bytes;
  return true;
}

}  // namespace ocuvex::registry
