/* The smallest Ocuvex host: create an image from the host's own array, run one operation on it,
 * read the result back and free the buffer, checking the status of every call.
 *
 * Build against an installed library, with CMake (CMakeLists.txt beside this file):
 *   cmake -S . -B build -DCMAKE_PREFIX_PATH=<prefix> && cmake --build build
 * or with pkg-config:
 *   cc minimal.c $(pkg-config --cflags --libs ocuvex) -o minimal
 */
#include <ocuvex.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define WIDTH 64
#define HEIGHT 48

/* Prints the failed call with its status; the caller then frees what it holds and ends. */
static int failed(const char* call, int32_t status) {
  fprintf(stderr, "minimal: %s returned status %d\n", call, (int)status);
  return 1;
}

int main(void) {
  /* The library is linked in and loaded with the program; asking for its notice (40 Latin-1
   * characters) shows that it answers. */
  char notice[41];
  int32_t status = copyright(notice);
  if (status != OCUVEX_OK) return failed("copyright", status);
  printf("minimal: library loaded\n");

  /* The host's four values of one image: no buffer yet, 64 x 48 pixels of type 0 (8-bit grey). */
  ImageHandle handle = 0;
  int32_t width = WIDTH, height = HEIGHT;
  PixelType type = 0;
  status = allocateMemory(&handle, &width, &height, &type);
  if (status != OCUVEX_OK) return failed("allocateMemory", status);

  /* The host's own picture: a bright square on a dark background. */
  static uint8_t pixels[WIDTH * HEIGHT];
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x)
      pixels[y * WIDTH + x] = (x >= 16 && x < 48 && y >= 12 && y < 36) ? 200 : 20;
  status = setValues(&handle, &width, &height, &type, pixels);
  if (status != OCUVEX_OK) {
    freeMemory(&handle);
    return failed("setValues", status);
  }

  /* One operation. It writes a new buffer back: handle now holds another value. */
  status = threshold(&handle, &width, &height, &type, 100.0, 255.0);
  if (status != OCUVEX_OK) {
    freeMemory(&handle);
    return failed("threshold", status);
  }

  /* The result, read back with the four values the call wrote. */
  uint8_t* mask = malloc((size_t)width * (size_t)height);
  if (!mask) {
    freeMemory(&handle);
    fprintf(stderr, "minimal: no memory\n");
    return 1;
  }
  status = getValues(&handle, &width, &height, &type, mask);
  if (status != OCUVEX_OK) {
    free(mask);
    freeMemory(&handle);
    return failed("getValues", status);
  }
  long marked = 0;
  for (long i = 0; i < (long)width * height; ++i) marked += mask[i] == 255;
  free(mask);

  status = freeMemory(&handle);
  if (status != OCUVEX_OK) return failed("freeMemory", status);

  printf("minimal: %ld of %d pixels lie between 100 and 255 (expected %d)\n", marked,
         WIDTH * HEIGHT, 32 * 24);
  return marked == 32 * 24 ? 0 : 1;
}
