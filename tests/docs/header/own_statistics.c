/* A host with functions of its own named like exports (statistics, threshold) includes the header
 * without its prototypes and loads the exports it needs by name, through their function-pointer
 * types. Run with the library's path; returns 0 when the library's measures agree with the
 * host's own. */
#define OCUVEX_NO_PROTOTYPES
#include <dlfcn.h>
#include <math.h>
#include <ocuvex.h>
#include <stdio.h>
#include <string.h>

/* dlsym gives an object pointer; ISO C converts it to a function pointer only through its bytes
 * (what POSIX guarantees to work). */
#define LOAD(pointer, library, name)               \
  do {                                             \
    void* address = dlsym(library, name);          \
    if (!address) return 11;                       \
    memcpy(&(pointer), &address, sizeof(pointer)); \
  } while (0)

/* The host's own mean, under the name of an export. */
static double statistics(const double* values, int count) {
  double sum = 0;
  int i;
  for (i = 0; i < count; ++i) sum += values[i];
  return sum / count;
}

/* The host's own threshold, with another signature than the export's. */
static int threshold(double value) { return value >= 128.0; }

int main(int argc, char** argv) {
  void* library;
  ocuvex_setValues_fn setValues_;
  ocuvex_statistics_fn statistics_;
  ocuvex_freeMemory_fn freeMemory_;
  unsigned char pixels[4 * 3];
  double values[4 * 3];
  ImageHandle image = 0, mask = 0;
  int32_t width = 4, height = 3, maskWidth = 0, maskHeight = 0;
  PixelType type = OCUVEX_GREY8, maskType = OCUVEX_GREY8;
  double mean, deviation, minimum, maximum, count;
  int32_t status;
  int i, bright = 0;

  if (argc < 2 || !(library = dlopen(argv[1], RTLD_NOW))) return 10;
  LOAD(setValues_, library, "setValues");
  LOAD(statistics_, library, "statistics");
  LOAD(freeMemory_, library, "freeMemory");

  for (i = 0; i < 4 * 3; ++i) {
    pixels[i] = (unsigned char)(i * 20);
    values[i] = pixels[i];
    bright += threshold(values[i]);
  }
  status = setValues_(&image, &width, &height, &type, pixels);
  if (status != OCUVEX_OK) return 12;
  status = statistics_(&image, &width, &height, &type, &mask, &maskWidth, &maskHeight, &maskType,
                       &mean, &deviation, &minimum, &maximum, &count);
  freeMemory_(&image);
  if (status != OCUVEX_OK) {
    fprintf(stderr, "statistics: %s\n", ocuvex_status_meaning(status));
    return 13;
  }
  printf("mean %g (own %g), %d bright pixels of %g\n", mean, statistics(values, 12), bright, count);
  return fabs(mean - statistics(values, 12)) < 1e-9 && count == 12 && bright == 5 ? 0 : 14;
}
