/* A Windows host that loads Ocuvex.dll at run time (LoadLibrary, GetProcAddress) instead of
 * linking its import library, with the header's function-pointer types (ocuvex_canny_fn, ...),
 * checking every step: the DLL loads, every export it needs resolves, every call succeeds.
 * It reads a picture, finds its Canny edges and prints how many pixels are edges.
 *
 * From the package's folder (the DLL of the host's process type beside the program):
 *   MinGW-w64:  gcc -Wall -Wextra -I include examples/runtime/runtime.c -o runtime.exe
 *   MSVC:       cl /nologo /W4 /I include examples\runtime\runtime.c /Fe:runtime.exe
 *   runtime.exe examples/data/fruits.jpg
 */
#define OCUVEX_NO_PROTOTYPES /* this host declares no export itself: it resolves them */
#include <ocuvex.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

/* GetProcAddress's result as the one function type that converts to every other without a
 * warning (GCC's -Wcast-function-type); NULL when the DLL has no such export. */
typedef void (*any_function)(void);

static any_function resolve(HMODULE library, const char* name) {
  FARPROC address = GetProcAddress(library, name);
  if (!address)
    fprintf(stderr, "runtime: Ocuvex.dll has no export %s (error %lu)\n", name,
            (unsigned long)GetLastError());
  return (any_function)address;
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "examples/data/fruits.jpg";
  /* Quiet: the library reads OCUVEX_LOG at its first line, so setting it now is early enough. */
  if (!getenv("OCUVEX_LOG")) SetEnvironmentVariableA("OCUVEX_LOG", "off");

  HMODULE library = LoadLibraryA("Ocuvex.dll");
  if (!library) {
    /* 126: not found; 193: the DLL of the other process type. */
    fprintf(stderr, "runtime: Ocuvex.dll does not load (error %lu)\n",
            (unsigned long)GetLastError());
    return 1;
  }
  ocuvex_copyright_fn copyright_ = (ocuvex_copyright_fn)resolve(library, "copyright");
  ocuvex_readImage_fn readImage_ = (ocuvex_readImage_fn)resolve(library, "readImage");
  ocuvex_typeCast_fn typeCast_ = (ocuvex_typeCast_fn)resolve(library, "typeCast");
  ocuvex_canny_fn canny_ = (ocuvex_canny_fn)resolve(library, "canny");
  ocuvex_statistics_fn statistics_ = (ocuvex_statistics_fn)resolve(library, "statistics");
  ocuvex_freeMemory_fn freeMemory_ = (ocuvex_freeMemory_fn)resolve(library, "freeMemory");
  if (!copyright_ || !readImage_ || !typeCast_ || !canny_ || !statistics_ || !freeMemory_) return 1;

  char notice[41];
  int32_t status = copyright_(notice);
  if (status != OCUVEX_OK) {
    fprintf(stderr, "runtime: copyright returned %d\n", (int)status);
    return 1;
  }

  /* The four values of one image: no buffer yet. */
  ImageHandle handle = 0;
  int32_t width = 0, height = 0;
  PixelType type = 0;
  status = readImage_(&handle, &width, &height, &type, path);
  if (status != OCUVEX_OK) {
    fprintf(stderr, "runtime: readImage of %s returned %d\n", path, (int)status);
    return 1;
  }
  /* Each call writes a new buffer back: the handle changes, the four values are re-read. */
  status = typeCast_(&handle, &width, &height, &type, OCUVEX_GREY8);
  if (status == OCUVEX_OK) status = canny_(&handle, &width, &height, &type, 50.0, 150.0);
  double mean = 0, deviation = 0, minimum = 0, maximum = 0, count = 0;
  ImageHandle noMask = 0;
  int32_t maskWidth = 0, maskHeight = 0;
  PixelType maskType = 0;
  if (status == OCUVEX_OK)
    status = statistics_(&handle, &width, &height, &type, &noMask, &maskWidth, &maskHeight,
                         &maskType, &mean, &deviation, &minimum, &maximum, &count);
  int32_t freed = freeMemory_(&handle);
  if (status != OCUVEX_OK || freed != OCUVEX_OK) {
    fprintf(stderr, "runtime: a call returned %d (freeMemory %d)\n", (int)status, (int)freed);
    return 1;
  }
  /* Canny's edges are 255, the rest 0: the mean tells how many there are. */
  printf("runtime: %s: %d x %d, %.0f of %.0f pixels are edges\n", path, (int)width, (int)height,
         mean / 255.0 * count, count);
  return 0;
}
