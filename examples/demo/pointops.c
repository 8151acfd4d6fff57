/* Pixel arithmetic, point operations, filters and noise on the input picture, driven as a host
 * drives them: every image is four values of the host, re-read after each call. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo.h"

/* Loads the input picture as grey or colour and takes it through arithmetic, blending, filters,
   noise and inpainting, with a few calls that are expected to be refused. demo_load is the common
   start: it reads the picture into the caller's four values and casts it to type 0 or 16, and when
   the read fails it skips the cast and returns the read's status. Operations write their result
   back into the image they are given, so demo_pointops reloads work before a new chain and leaves
   it alone where a step builds on the last. scratch damages host pixels for the inpainting at the
   end. */
int32_t demo_load(Demo* demo, HostImage* image, int grey) {
  BIND(demo, readImage);
  BIND(demo, typeCast);
  int32_t status = readImage(REF(*image), demo->picture);
  if (status == 0) status = typeCast(REF(*image), grey ? 0 : 16);
  return status;
}

/* Draws white scratches into a colour picture and marks them in a mask of the host. */
static void scratch(uint8_t* colour, uint8_t* mask, int width, int height) {
  /* The caller passes fresh malloc memory, so unmarked pixels have to be set to 0 here. */
  memset(mask, 0, (size_t)width * height);
  for (int line = 1; line <= 3; ++line) {
    for (int x = 0; x < width; ++x) {
      const int y = height * line / 4 + (x - width / 2) * (line - 2) / 4;
      for (int dy = -1; dy <= 1; ++dy) {
        if (y + dy < 0 || y + dy >= height) continue;
        const size_t at = (size_t)(y + dy) * width + x;
        mask[at] = 255;
        /* The colour buffer holds three interleaved bytes per pixel, hence 3 * at, while the mask
           holds one. */
        colour[3 * at] = colour[3 * at + 1] = colour[3 * at + 2] = 255;
      }
    }
  }
}

void demo_pointops(Demo* demo) {
  BIND(demo, setValues);
  BIND(demo, getValues);
  BIND(demo, freeMemory);
  BIND(demo, addImages);
  BIND(demo, subtractImages);
  BIND(demo, multiplyImages);
  BIND(demo, divideImages);
  BIND(demo, overlayImages);
  BIND(demo, tintImage);
  BIND(demo, invert);
  BIND(demo, threshold);
  BIND(demo, blur);
  BIND(demo, canny);
  BIND(demo, resize);
  BIND(demo, gaussianNoise);
  BIND(demo, saltPepperNoise);
  BIND(demo, inpaint);

  char title[160], call[160];
  snprintf(title, sizeof title, "Point operations and filters: %s", demo->picture);
  demo_section(demo, title);

  /* Handle 0 stands for an image without a buffer; the first load fills in handle, size and type. */
  HostImage colour = {0, 0, 0, 0}, grey = {0, 0, 0, 0}, smooth = {0, 0, 0, 0};
  HostImage work = {0, 0, 0, 0};
  int32_t status =
      demo_report(demo, "readImage(picture) and typeCast(16)", demo_load(demo, &colour, 0), 0);
  /* Each later step starts from this same picture, so an unreadable one ends the section here. */
  if (status != 0) return;
  demo_result(demo, "picture", "readImage(&h, &w, &ht, &t, picture)", status, &colour,
              "the input picture, read by the library");
  status = demo_report(demo, "readImage(picture) and typeCast(0)", demo_load(demo, &grey, 1), 0);
  demo_result(demo, "grey", "typeCast(&h, &w, &ht, &t, 0)", status, &grey,
              "three channels to one through OpenCV's grey weights");

  /* Arithmetic on the grey picture, each step saturated on its own. */
  demo_load(demo, &work, 1);
  /* The four NULLs take the place of a second image, which leaves the constant as the operand: 100
     becomes 160, and 230 becomes 255 rather than 290. */
  status = demo_report(demo, "addImages(grey, none, 60)",
                       addImages(REF(work), NULL, NULL, NULL, NULL, 60), 0);
  demo_result(demo, "add", "addImages(grey, NULL, 60)", status, &work, "brighter by 60, saturated");
  /* smooth is kept apart from work because its blurred result is the second operand of the
     subtraction below. */
  demo_load(demo, &smooth, 1);
  status = demo_report(demo, "blur(grey copy, 15, 15)", blur(REF(smooth), 15, 15), 0);
  demo_result(demo, "blur-grey", "blur(grey, 15, 15)", status, &smooth, "box blur in place");
  demo_load(demo, &work, 1);
  /* Saturation keeps only pixels brighter than their surroundings: 150 - 120 gives 30, but 120 -
     150 gives 0. */
  status = demo_report(demo, "subtractImages(grey, blurred grey, 0)",
                       subtractImages(REF(work), REF(smooth), 0), 0);
  demo_result(demo, "subtract", "subtractImages(grey, blurred, 0)", status, &work,
              "what the blur took away (bright details)");
  /* work is deliberately not reloaded, so this multiplies the difference: 30 becomes 120, and 64
     or more ends at 255. */
  status = demo_report(demo, "multiplyImages(difference, none, 4)",
                       multiplyImages(REF(work), NULL, NULL, NULL, NULL, 4), 0);
  demo_result(demo, "multiply", "multiplyImages(difference, NULL, 4)", status, &work,
              "the details four times stronger");
  demo_load(demo, &work, 1);
  status = demo_report(demo, "divideImages(grey, none, 2)",
                       divideImages(REF(work), NULL, NULL, NULL, NULL, 2), 0);
  demo_result(demo, "divide", "divideImages(grey, NULL, 2)", status, &work, "half as bright");
  /* The last argument of demo_report is the status expected, so a refusal with 14 is the wanted
     outcome. The call gets colour itself, and the later getValues relies on its pixels still being
     intact. */
  demo_report(demo, "addImages(colour) refused", addImages(REF(colour), NULL, NULL, NULL, NULL, 1),
              14);

  /* Blending, tint, invert, threshold. */
  HostImage noise = {0, 0, 0, 0};
  /* Loading the picture first gives noise the same size and type as the picture it is blended with
     below. */
  demo_load(demo, &noise, 0);
  status = demo_report(demo, "gaussianNoise(colour copy, 128, 60)",
                       gaussianNoise(REF(noise), 128, 60), 0);
  demo_result(demo, "noise-colour", "gaussianNoise(colour, 128, 60)", status, &noise,
              "every channel an independent normal draw");
  demo_load(demo, &work, 0);
  /* The weights add up to 1, so the blend stays within 0..255: 200 under a noise value of 128
     gives 140 + 38.4, about 178. */
  status = demo_report(demo, "overlayImages(picture 0.7, noise 0.3)",
                       overlayImages(REF(work), 0.7, REF(noise), 0.3), 0);
  demo_result(demo, "overlay", "overlayImages(picture, 0.7, noise, 0.3)", status, &work,
              "0.7 x picture + 0.3 x noise");
  demo_report(demo, "overlayImages(weight 1.5) refused",
              overlayImages(REF(work), 1.5, REF(noise), 0.5), 11);
  static const char* const colours[] = {"red", "green", "blue", "cyan", "magenta", "yellow"};
  /* Steps of 3 run only tints 0 and 3, red and cyan. The index goes to the library and also picks
     the name, so the order of colours must match the library's tint numbers. */
  for (int32_t tint = 0; tint < 6; tint += 3) {
    demo_load(demo, &work, 0);
    snprintf(call, sizeof call, "tintImage(picture, %d)", (int)tint);
    status = demo_report(demo, call, tintImage(REF(work), tint), 0);
    char name[32];
    snprintf(name, sizeof name, "tint-%s", colours[tint]);
    demo_result(demo, name, call, status, &work, colours[tint]);
  }
  demo_load(demo, &work, 0);
  status = demo_report(demo, "invert(picture)", invert(REF(work)), 0);
  demo_result(demo, "invert", "invert(picture)", status, &work, "255 - v per channel");
  demo_load(demo, &work, 1);
  status = demo_report(demo, "threshold(grey, 100, 180)", threshold(REF(work), 100, 180), 0);
  demo_result(demo, "threshold", "threshold(grey, 100, 180)", status, &work,
              "255 where 100 <= v <= 180");

  /* Filters. */
  demo_load(demo, &work, 0);
  status = demo_report(demo, "blur(picture, 9, 9)", blur(REF(work), 9, 9), 0);
  demo_result(demo, "blur", "blur(picture, 9, 9)", status, &work, "box blur, in place");
  demo_report(demo, "blur(0, 5) refused", blur(REF(work), 0, 5), 1);
  demo_load(demo, &work, 0);
  /* Canny uses two limits: a gradient above 150 starts an edge, and one between 50 and 150 counts
     only where it connects to such an edge. */
  status = demo_report(demo, "canny(picture, 50, 150)", canny(REF(work), 50, 150), 0);
  demo_result(demo, "canny", "canny(picture, 50, 150)", status, &work, "edges of the grey picture");
  demo_load(demo, &work, 0);
  /* Taken before the call because resize overwrites work.width and work.height; the caption below
     still needs these values. Integer division rounds down, so 641 gives 320. */
  const int32_t half_width = work.width / 2, half_height = work.height / 2;
  status = demo_report(demo, "resize(half size, bicubic)",
                       resize(REF(work), &half_width, &half_height, 2), 0);
  snprintf(call, sizeof call, "resize(picture, %d, %d, 2)", (int)half_width, (int)half_height);
  demo_result(demo, "resize", call, status, &work, "half the size, bicubic");

  /* Noise images and inpainting. */
  demo_load(demo, &work, 1);
  status =
      demo_report(demo, "saltPepperNoise(grey, 0, 255)", saltPepperNoise(REF(work), 0, 255), 0);
  demo_result(demo, "salt-pepper", "saltPepperNoise(grey, 0, 255)", status, &work,
              "about half the pixels 0, the others 255");
  demo_report(demo, "saltPepperNoise(colour) refused", saltPepperNoise(REF(colour), 0, 255), 1);

  const size_t pixels = (size_t)colour.width * colour.height;
  uint8_t* bytes = malloc(pixels * 3);
  uint8_t* marks = malloc(pixels);
  HostImage damaged = {0, 0, 0, 0}, mask = {0, 0, 0, 0};
  /* The order matters: getValues may write only once both buffers exist. It fills pixels * 3
     bytes, which fits because demo_load cast colour to type 16. */
  if (bytes && marks && getValues(REF(colour), bytes) == 0) {
    scratch(bytes, marks, colour.width, colour.height);
    /* With handle 0 the host has to state size and type itself before setValues. mask keeps type 0
       from its initialiser, one byte per pixel as in marks. */
    damaged.width = mask.width = colour.width;
    damaged.height = mask.height = colour.height;
    damaged.type = 16;
    status = demo_report(demo, "setValues(scratched picture)", setValues(REF(damaged), bytes), 0);
    demo_result(demo, "scratched", "setValues(scratched picture)", status, &damaged,
                "white scratches drawn by the host");
    demo_report(demo, "setValues(scratch mask)", setValues(REF(mask), marks), 0);
    /* inpaint replaces the pixels whose mask value is not 0, so damaged and mask must agree in
       size and position; scratch marks both at the same index. */
    status = demo_report(demo, "inpaint(scratched, mask, 3, Telea)",
                         inpaint(REF(damaged), REF(mask), 3, 1), 0);
    demo_result(demo, "inpaint", "inpaint(scratched, mask, 3, 1)", status, &damaged,
                "the scratches filled in from their surroundings");
    demo_report(demo, "inpaint(method 7) refused", inpaint(REF(damaged), REF(mask), 3, 7), 1);
  } else {
    printf("demo: the picture's pixels could not be read (!)\n");
    /* No demo_report call covers this branch, so the failure is counted by hand. */
    demo->failures++;
  }
  /* Reached from both branches; free accepts NULL, so a failed malloc needs no special case. */
  free(bytes);
  free(marks);

  /* The handles are read only now, since operations may have replaced the values held earlier. */
  freeMemory(&colour.handle);
  freeMemory(&grey.handle);
  freeMemory(&smooth.handle);
  freeMemory(&work.handle);
  freeMemory(&noise.handle);
  freeMemory(&damaged.handle);
  freeMemory(&mask.handle);
}
