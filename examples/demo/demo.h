/* The demo host: loads Ocuvex by name, resolves each export by name and drives it with the
 * host's own four values per image, as a measurement environment or a ctypes script does. Every
 * result goes into one output folder as an image file, with an index.html that shows each one
 * beside the call that made it. */
#ifndef OCUVEX_DEMO_H
#define OCUVEX_DEMO_H

#include <stdint.h>

/* The demo resolves every export by name into a local variable named like the export, so it
 * takes the header's function-pointer types and leaves out its prototypes. */
#define OCUVEX_NO_PROTOTYPES
#include "ocuvex.h"

#define DEMO_MAX_CARDS 640

/* One result of the gallery: a picture (a file in the output folder), the call and its status. */
typedef struct DemoCard {
  char section[128];
  char picture[160];
  char call[160];
  char note[512];
  char link[160]; /* another file of the result (a video, a parameter file), or empty */
  int32_t status;
  int tiny; /* a picture of a few pixels, enlarged without smoothing */
} DemoCard;

typedef struct Demo {
  void* library;       /* the loaded library */
  const char* picture; /* the input picture of the current section */
  const char* label;   /* the current section's prefix for file names */
  const char* output;  /* folder for every result */
  const char* data;    /* folder of the bundled data */
  int failures;        /* calls whose status was not the one expected */
  char section[128];   /* heading of the current section */
  int card_count;
  DemoCard cards[DEMO_MAX_CARDS];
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
#define BIND(demo, name) ocuvex_##name##_fn name = (ocuvex_##name##_fn)demo_symbol((demo), #name)

/* Prints one progress line for a call and its status; counts a status other than expected. */
int32_t demo_report(Demo* demo, const char* call, int32_t status, int32_t expected);

/* Starts a section of the gallery (and prints its heading). */
void demo_section(Demo* demo, const char* title);

/* Writes the path of a file of the output folder into path: "<output>/<label>-<name>". */
void demo_path(const Demo* demo, const char* name, char* path, int size);

/* Saves image as "<label>-<name>.png" in the output folder and adds its card with the call that
 * made it and that call's status. Types 0 and 16 are written as they are; for the others the host
 * stretches the values from their minimum to their maximum onto 8 bits first. */
DemoCard* demo_result(Demo* demo, const char* name, const char* call, int32_t status,
                      const HostImage* image, const char* note);

/* Adds a card for a file already in the output folder (file names relative to it). Both return
 * the card, or NULL when there is none (the gallery is full, or the picture was not saved). */
DemoCard* demo_card(Demo* demo, const char* picture, const char* call, int32_t status,
                    const char* note, const char* link);

/* Reads the current picture into a fresh image of the host (which it replaces), as colour
 * (type 16) or grey (type 0); the status of the first call that failed, else 0. */
int32_t demo_load(Demo* demo, HostImage* image, int grey);

/* Writes index.html: one card per result, grouped by section; 0 when it cannot be written. */
int demo_write_index(const Demo* demo, const char* path);

/* Creates a folder and its missing parents; 0 when it cannot be made. */
int demo_make_folder(const char* path);

/* The steps, one per family of exports. */
void demo_frame(Demo* demo);
void demo_pointops(Demo* demo);
void demo_prepare(Demo* demo);
void demo_regions(Demo* demo);
void demo_measure(Demo* demo);
void demo_locate(Demo* demo);
void demo_codes(Demo* demo);
void demo_io(Demo* demo);
void demo_calib(Demo* demo);
/* Millimetres on one photograph's board plane, with the calibration's camera model (camera 9
 * values, distortion 5), from the folder of chessboard photographs. */
void demo_plane(Demo* demo, const char* chessboards, const double* camera,
                const double* distortion);

#endif
