/* The demo host: loads Ocuvex by name, resolves each export by name and drives it with the
 * host's own four values per image, as a measurement environment or a ctypes script does. */
#ifndef OCUVEX_DEMO_H
#define OCUVEX_DEMO_H

#include <stdint.h>

#include "ocuvex.h"

typedef struct Demo {
  void* library;          /* the loaded library */
  const char* image;      /* the input picture */
  const char* output;     /* folder for every result */
  const char* data;       /* folder of the bundled data */
  int failures;           /* calls whose status was not the one expected */
} Demo;

/* An image as a host keeps it. */
typedef struct HostImage {
  ImageHandle handle;
  int32_t width;
  int32_t height;
  PixelType type;
} HostImage;

#define REF(image) &(image).handle, &(image).width, &(image).height, &(image).type

/* Resolves an export by name; ends the demo when the library lacks it. */
void* demo_symbol(Demo* demo, const char* name);
#define BIND(demo, type, name) type name = (type)demo_symbol((demo), #name)

/* Prints one progress line for a call and its status; counts a status other than expected. */
int32_t demo_report(Demo* demo, const char* call, int32_t status, int32_t expected);

/* The steps, one per family of exports. */
void demo_frame(Demo* demo);
void demo_pointops(Demo* demo);
void demo_regions(Demo* demo);
void demo_io(Demo* demo);
void demo_calib(Demo* demo);

#endif
