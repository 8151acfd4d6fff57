/* Not a test: prints how long canny and blur take on a 1920 x 1080 grey image, for the thread
 * speed-up figures of OpenCV's parallel framework inside the DLL. Run it once with
 * OPENCV_FOR_THREADS_NUM=1 and once without (all processors):
 *   threads_figures [ROUNDS] */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "ocuvex.h"

/* GetProcAddress returns an untyped address, so these types must repeat each export's parameters
   and calling convention exactly; the casts in main hide any mismatch from the compiler. */
typedef int32_t(OCUVEX_CALL* SetValuesFn)(ImageHandle*, int32_t*, int32_t*, PixelType*,
                                          const void*);
typedef int32_t(OCUVEX_CALL* CannyFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, double,
                                      double);
typedef int32_t(OCUVEX_CALL* BlurFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, int32_t,
                                     int32_t);
typedef int32_t(OCUVEX_CALL* FreeFn)(ImageHandle*);

/* Divides the counter's ticks by its ticks per second, so only differences between two calls mean
   anything: 25,000 ticks at 10 MHz are 2.5 ms. */
static double now_ms(void) {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * (double)count.QuadPart / (double)frequency.QuadPart;
}

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? atoi(argv[1]) : 20;
  const int32_t w = 1920, h = 1080;
  unsigned char* pixels = malloc((size_t)w * h);
  HMODULE library = LoadLibraryA(OCUVEX_LIBRARY_PATH);
  if (!pixels || !library) return 2;
  SetValuesFn setValues = (SetValuesFn)(void*)GetProcAddress(library, "setValues");
  CannyFn canny = (CannyFn)(void*)GetProcAddress(library, "canny");
  BlurFn blur = (BlurFn)(void*)GetProcAddress(library, "blur");
  FreeFn freeMemory = (FreeFn)(void*)GetProcAddress(library, "freeMemory");
  uint32_t seed = 12345;
  for (size_t i = 0; i < (size_t)w * h; ++i) {
    /* The fixed seed and the unsigned wrap modulo 2^32 give the same pixels in every run, so runs
       with different thread counts compare like with like. The first step gives 3554416254, whose
       bits 16 to 23 make pixel 220. */
    seed = seed * 1103515245u + 12345u;
    pixels[i] = (unsigned char)((seed >> 16) & 0xFF);
  }
  /* Used only for the printed label; nothing here sets the thread count. */
  const char* threads = getenv("OPENCV_FOR_THREADS_NUM");
  for (int which = 0; which < 2; ++which) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
      /* Each round loads the pixels anew, before the clock starts, because the filters replace the
         image behind the handle and a later round would otherwise filter an earlier result. */
      ImageHandle handle = 0;
      int32_t width = w, height = h;
      PixelType type = 0;
      if (setValues(&handle, &width, &height, &type, pixels) != 0) return 3;
      const double start = now_ms();
      const int32_t status = which == 0 ? canny(&handle, &width, &height, &type, 50.0, 150.0)
                                        : blur(&handle, &width, &height, &type, 15, 15);
      const double took = now_ms() - start;
      if (status != 0) return 4;
      /* The minimum drops rounds slowed by other processes or by first-call set-up. */
      if (took < best) best = took;
      freeMemory(&handle);
    }
    printf("%s 1920x1080 type 0, OPENCV_FOR_THREADS_NUM=%s: best of %d %.2f ms\n",
           which == 0 ? "canny(50, 150)" : "blur(15 x 15)", threads ? threads : "(all)", rounds,
           best);
  }
  free(pixels);
  return 0;
}
