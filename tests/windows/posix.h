// The few POSIX calls the tests use, on Windows (included before every test source of a Windows
// build): the environment of the C runtime, which the library shares with its host, and fresh
// scratch folders.
#pragma once

#include <direct.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
extern "C++" {
#include <atomic>
#include <random>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

// Descriptors are not inherited by the programs a test starts there unless asked for.
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#define F_DUPFD_CLOEXEC 1030
inline int mkostemp(char* pattern, int) { return mkstemp(pattern); }
inline int fcntl(int fd, int command, int) { return command == F_DUPFD_CLOEXEC ? _dup(fd) : -1; }

// An empty value removes the variable from the C runtime's environment.
inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

// Replaces the trailing XXXXXX of `pattern` until a new folder of that name could be made.
inline char* mkdtemp(char* pattern) {
  static std::atomic<unsigned> counter{0};
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const size_t length = strlen(pattern);
  if (length < 6) return nullptr;
  std::random_device seed;
  std::mt19937 draw(seed() ^ counter.fetch_add(1));
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = length - 6; i < length; ++i) pattern[i] = digits[draw() % 36];
    if (_mkdir(pattern) == 0) return pattern;
  }
  return nullptr;
}
}
#endif
