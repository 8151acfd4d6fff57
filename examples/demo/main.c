/* Runs every family of exports once, the way a host program would. */
#include <stdio.h>
#include <stdlib.h>

#include "demo.h"

#if defined(_WIN32)
#include <windows.h>
static void* load_library(const char* name) { return (void*)LoadLibraryA(name); }
static void* find_symbol(void* library, const char* name) {
  return (void*)GetProcAddress((HMODULE)library, name);
}
#define DEFAULT_LIBRARY_NAME "Ocuvex.dll"
#else
#include <dlfcn.h>
static void* load_library(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
static void* find_symbol(void* library, const char* name) { return dlsym(library, name); }
#define DEFAULT_LIBRARY_NAME "libocuvex.so"
#endif

#ifndef OCUVEX_DEFAULT_LIBRARY
#define OCUVEX_DEFAULT_LIBRARY DEFAULT_LIBRARY_NAME
#endif
#ifndef OCUVEX_DEMO_DATA
#define OCUVEX_DEMO_DATA "examples/data"
#endif

void* demo_symbol(Demo* demo, const char* name) {
  void* symbol = find_symbol(demo->library, name);
  if (!symbol) {
    fprintf(stderr, "demo: the library has no export %s\n", name);
    exit(2);
  }
  return symbol;
}

int32_t demo_report(Demo* demo, const char* call, int32_t status, int32_t expected) {
  printf("demo: %-48s -> status %d%s\n", call, (int)status, status == expected ? "" : " (!)");
  fflush(stdout);
  if (status != expected) demo->failures++;
  return status;
}

int main(int argc, char** argv) {
  const char* library_name = getenv("OCUVEX_LIBRARY");
  Demo demo = {0};
  demo.data = getenv("OCUVEX_DEMO_DATA") ? getenv("OCUVEX_DEMO_DATA") : OCUVEX_DEMO_DATA;
  demo.image = argc > 1 ? argv[1] : NULL;
  demo.output = argc > 2 ? argv[2] : "demo-output";
  if (!library_name) library_name = OCUVEX_DEFAULT_LIBRARY;
  demo.library = load_library(library_name);
  if (!demo.library) {
    fprintf(stderr, "demo: cannot load %s\n", library_name);
    return 2;
  }
  printf("demo: loaded %s\n", library_name);

  demo_frame(&demo);
  demo_pointops(&demo);
  demo_regions(&demo);
  demo_io(&demo);
  demo_calib(&demo);

  printf("demo: %d unexpected status(es)\n", demo.failures);
  return demo.failures == 0 ? 0 : 1;
}
