/* Preparing the input picture before measuring: morphology, colour, smoothing, gradients,
 * contrast, histograms, automatic thresholds, rotation, perspective and flips, driven as a host
 * drives them: every image is four values of the host, re-read after each call. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo.h"

/* Takes the picture through the steps that usually come before measuring and shows the outcome of
   each group, with some calls that are meant to be refused. demo_prepare keeps two running images:
   mask, which goes from grey to Otsu's two values to an opened mask, and work, which is mostly
   reloaded through demo_load because operations overwrite it. Where a reload is absent, the step
   needs what the previous one left. The histogram is the exception in form: the library returns
   counts, and chart_of turns them into pixels that are handed back as an image. */
enum { CHART_W = 256, CHART_H = 120 };

/* The host draws the counts as white bars on black, the tallest bin the full height. */
static void chart_of(const double* counts, uint8_t* chart) {
  /* Starting at 1 rather than 0 keeps the division below defined when all counts are 0. */
  double tallest = 1;
  for (int i = 0; i < CHART_W; ++i)
    if (counts[i] > tallest) tallest = counts[i];
  memset(chart, 0, CHART_W * CHART_H);
  for (int x = 0; x < CHART_W; ++x) {
    /* Adding 0.5 before the cast rounds to the nearest row. With a tallest bin of 200, a count of
       50 gives 0.25 * 119 + 0.5 = 30.25, so 30 rows, y = 90 to 119. The tallest bin gives 119
       rows, and a count of 1 against 1000 gives none. */
    const int bar = (int)(counts[x] / tallest * (CHART_H - 1) + 0.5);
    for (int y = CHART_H - bar; y < CHART_H; ++y) chart[y * CHART_W + x] = 255;
  }
}

void demo_prepare(Demo* demo) {
  BIND(demo, setValues);
  BIND(demo, freeMemory);
  BIND(demo, morphology);
  BIND(demo, convertColor);
  BIND(demo, gaussianBlur);
  BIND(demo, medianBlur);
  BIND(demo, sobel);
  BIND(demo, laplacian);
  BIND(demo, equalizeHistogram);
  BIND(demo, clahe);
  BIND(demo, histogram);
  BIND(demo, normalize);
  BIND(demo, autoThreshold);
  BIND(demo, adaptiveThreshold);
  BIND(demo, rotateImage);
  BIND(demo, warpPerspective);
  BIND(demo, flipImage);

  char title[160], call[160], note[512];
  snprintf(title, sizeof title, "Preparing the picture: %s", demo->picture);
  demo_section(demo, title);

  HostImage work = {0, 0, 0, 0}, mask = {0, 0, 0, 0};
  int32_t status =
      demo_report(demo, "readImage(picture) and typeCast(0)", demo_load(demo, &mask, 1), 0);
  /* Nothing below can work without the picture, so the section stops after the first failed load. */
  if (status != 0) return;

  /* Otsu's mask, then an opening that removes its specks and thin bridges. */
  double level = 0;
  /* Otsu's method picks the level that best separates the grey values into two classes. The call
     replaces the grey pixels of mask with 0 and 255 and writes the chosen level, so the note can
     only be composed afterwards. */
  status = demo_report(demo, "autoThreshold(grey, Otsu)",
                       autoThreshold(REF(mask), OCUVEX_THRESH_OTSU, 0, &level), 0);
  snprintf(note, sizeof note, "Otsu's level %g: 255 above it, 0 at and below", level);
  demo_result(demo, "otsu", "autoThreshold(grey, OCUVEX_THRESH_OTSU, 0, &level)", status, &mask,
              note);
  /* An opening erodes and then dilates: whatever the 9 x 9 ellipse does not fit into disappears,
     while larger areas grow back to about their former size. It works on the two-valued mask left
     by the step above. */
  status =
      demo_report(demo, "morphology(mask, open, ellipse 9 x 9)",
                  morphology(REF(mask), OCUVEX_MORPH_OPEN, OCUVEX_MORPH_SHAPE_ELLIPSE, 9, 9, 1), 0);
  demo_result(demo, "opening",
              "morphology(mask, OCUVEX_MORPH_OPEN, OCUVEX_MORPH_SHAPE_ELLIPSE, 9, 9, 1)", status,
              &mask, "the mask opened: specks and thin bridges gone");
  demo_report(demo, "morphology(kernel 0 wide) refused",
              morphology(REF(mask), OCUVEX_MORPH_OPEN, OCUVEX_MORPH_SHAPE_ELLIPSE, 0, 9, 1), 21);

  /* Colour. */
  demo_load(demo, &work, 0);
  status = demo_report(demo, "convertColor(picture, BGR to HSV)",
                       convertColor(REF(work), OCUVEX_COLOR_BGR_TO_HSV), 0);
  demo_result(demo, "hsv", "convertColor(picture, OCUVEX_COLOR_BGR_TO_HSV)", status, &work,
              "hue, saturation and value shown as blue, green and red");
  /* No reload here: the input is the HSV image just made, which is what makes this a round trip. */
  status = demo_report(demo, "convertColor(HSV to BGR)",
                       convertColor(REF(work), OCUVEX_COLOR_HSV_TO_BGR), 0);
  demo_result(demo, "hsv-back", "convertColor(hsv, OCUVEX_COLOR_HSV_TO_BGR)", status, &work,
              "and back: the picture again, within rounding");
  demo_load(demo, &work, 1);
  /* One channel cannot be read as BGR, so work is loaded as grey on purpose and status 22 is
     expected. */
  demo_report(demo, "convertColor(grey, BGR to HSV) refused",
              convertColor(REF(work), OCUVEX_COLOR_BGR_TO_HSV), 22);

  /* Smoothing. */
  demo_load(demo, &work, 0);
  status = demo_report(demo, "gaussianBlur(picture, 0, 0, 4, 4)",
                       gaussianBlur(REF(work), 0, 0, 4.0, 4.0), 0);
  demo_result(demo, "gaussian", "gaussianBlur(picture, 0, 0, 4.0, 4.0)", status, &work,
              "Gaussian of sigma 4, the kernel's size worked out from it");
  demo_load(demo, &work, 0);
  /* Each value becomes the 41st of the 81 sorted values around it. Being a value that occurs
     there, it does not blend the two sides of an edge as an average would. */
  status = demo_report(demo, "medianBlur(picture, 9)", medianBlur(REF(work), 9), 0);
  demo_result(demo, "median", "medianBlur(picture, 9)", status, &work,
              "median of 9 x 9: edges kept, texture gone");

  /* Gradients, as 32-bit floats that the gallery stretches onto 8 bits. */
  demo_load(demo, &work, 1);
  /* The orders 1 and 0 derive along x only. The result is signed and stored as floats, so work is
     no longer 8-bit grey and must be reloaded before the Laplacian. */
  status = demo_report(demo, "sobel(grey, 1, 0, 3)", sobel(REF(work), 1, 0, 3), 0);
  demo_result(demo, "sobel", "sobel(grey, 1, 0, 3)", status, &work,
              "horizontal derivative (type 5): dark falls, bright rises");
  demo_load(demo, &work, 1);
  status = demo_report(demo, "laplacian(grey, 3)", laplacian(REF(work), 3), 0);
  demo_result(demo, "laplacian", "laplacian(grey, 3)", status, &work,
              "second derivative (type 5), stretched from its minimum to its maximum");

  /* Contrast. */
  demo_load(demo, &work, 1);
  status = demo_report(demo, "equalizeHistogram(grey)", equalizeHistogram(REF(work)), 0);
  demo_result(demo, "equalized", "equalizeHistogram(grey)", status, &work,
              "grey levels spread evenly over 0..255");
  demo_load(demo, &work, 1);
  /* The limit of 3 caps how far a tile may stretch its contrast, which keeps noise in flat tiles
     from being blown up. */
  status = demo_report(demo, "clahe(grey, 3, 8, 8)", clahe(REF(work), 3.0, 8, 8), 0);
  demo_result(demo, "clahe", "clahe(grey, 3.0, 8, 8)", status, &work,
              "contrast equalised per tile of an 8 x 8 grid, limited at 3");
  demo_load(demo, &work, 1);
  /* The darkest value maps to 96 and the brightest to 160; in a picture spanning 0..255, a value
     of 51 lands near 109. */
  status = demo_report(demo, "normalize(grey, 96, 160)", normalize(REF(work), 96, 160), 0);
  demo_result(demo, "normalized", "normalize(grey, 96, 160)", status, &work,
              "the grey range squeezed into 96..160");

  /* The histogram of the grey picture, drawn by the host from the counts. */
  demo_load(demo, &work, 1);
  /* everything keeps handle 0 and stands for no mask, so the whole picture is counted. chart also
     has no buffer yet, but its size must already match what chart_of draws. */
  HostImage everything = {0, 0, 0, 0}, chart = {0, CHART_W, CHART_H, 0};
  double counts[CHART_W];
  /* 256 bins over 0 to 256 make each bin exactly one grey level wide. CHART_W is the bin count,
     the length of counts and the chart's width at once, so these must change together. */
  status = demo_report(demo, "histogram(grey, all, 256, 0, 256)",
                       histogram(REF(work), REF(everything), CHART_W, 0, 256, counts), 0);
  uint8_t* bars = malloc(CHART_W * CHART_H);
  /* counts is uninitialised until histogram succeeds, so the chart is drawn only then. */
  if (bars && status == 0) {
    chart_of(counts, bars);
    demo_report(demo, "setValues(histogram chart)", setValues(REF(chart), bars), 0);
    demo_result(demo, "histogram", "histogram(grey, no mask, 256, 0.0, 256.0, counts)", status,
                &chart, "the counts of the 256 grey levels, drawn by the host");
  }
  free(bars);
  /* Equal limits leave a range of width 0, which cannot be divided into bins. */
  demo_report(demo, "histogram(low = high) refused",
              histogram(REF(work), REF(everything), CHART_W, 5, 5, counts), 21);

  /* Still the grey picture loaded for the histogram, which was only read. In an even area of value
     100 the limit is 95, so the area turns white instead of flickering around its own mean. */
  status = demo_report(demo, "adaptiveThreshold(grey, mean, 15, 5)",
                       adaptiveThreshold(REF(work), 0, 15, 5, 0), 0);
  demo_result(demo, "adaptive", "adaptiveThreshold(grey, 0, 15, 5.0, 0)", status, &work,
              "255 where brighter than the mean of its 15 x 15 block less 5");

  /* Geometry. */
  demo_load(demo, &work, 0);
  /* Pixel centres run from 0 to width - 1, so the middle of 640 columns is 319.5, not 320. */
  snprintf(call, sizeof call, "rotateImage(picture, 30, %g, %g, 1, bilinear, 0)",
           (work.width - 1) / 2.0, (work.height - 1) / 2.0);
  status = demo_report(
      demo, call,
      rotateImage(REF(work), 30, (work.width - 1) / 2.0, (work.height - 1) / 2.0, 1, 1, 0), 0);
  demo_result(demo, "rotated", call, status, &work,
              "turned 30 degrees anticlockwise about its centre, the corners cut off");
  demo_load(demo, &work, 0);
  status = demo_report(demo, "rotateImage(picture, 30, whole image)",
                       rotateImage(REF(work), 30, 0, 0, 1, 1, 1), 0);
  /* Read after the call, which has written the enlarged size back: 640 x 480 turned by 30 degrees
     needs about 794 x 736. */
  snprintf(note, sizeof note, "the whole picture turned, now %d x %d", (int)work.width,
           (int)work.height);
  demo_result(demo, "rotated-whole", "rotateImage(picture, 30, 0, 0, 1.0, 1, 1)", status, &work,
              note);
  demo_report(demo, "rotateImage(scale 0) refused", rotateImage(REF(work), 30, 0, 0, 0, 1, 1), 21);

  /* A tilted quadrilateral of the picture, as a camera sees a rectangle at an angle, mapped
   * onto an upright rectangle. */
  demo_load(demo, &work, 0);
  /* Copied after the reload, when work has the picture's own size again, and before the warp
     changes it to 400 x 300. */
  const double w = work.width, h = work.height;
  /* Corners are paired by position with those in to: top left, top right, bottom right, bottom
     left. For a 1000 x 500 picture (120, 100) goes to (0, 0) and (920, 425) to (399, 299), the
     last pixel of 400 x 300. Reordering only one array would twist the result. */
  const double from[8] = {0.12 * w, 0.2 * h,  0.8 * w, 0.08 * h,
                          0.92 * w, 0.85 * h, 0.2 * w, 0.95 * h};
  const double to[8] = {0, 0, 399, 0, 399, 299, 0, 299};
  status = demo_report(demo, "warpPerspective(picture, quadrilateral, 400 x 300)",
                       warpPerspective(REF(work), from, to, 400, 300, 1), 0);
  demo_result(demo, "rectified", "warpPerspective(picture, from, to, 400, 300, 1)", status, &work,
              "a tilted quadrilateral of the picture straightened into 400 x 300");

  demo_load(demo, &work, 0);
  /* A quarter turn exchanges the sides, 640 x 480 becoming 480 x 640, so the mirror step below
     starts from a fresh load. */
  status = demo_report(demo, "flipImage(picture, rotate 90)",
                       flipImage(REF(work), OCUVEX_FLIP_ROTATE_90), 0);
  demo_result(demo, "turned-90", "flipImage(picture, OCUVEX_FLIP_ROTATE_90)", status, &work,
              "a quarter turn clockwise");
  demo_load(demo, &work, 0);
  status = demo_report(demo, "flipImage(picture, horizontal)",
                       flipImage(REF(work), OCUVEX_FLIP_HORIZONTAL), 0);
  demo_result(demo, "mirrored", "flipImage(picture, OCUVEX_FLIP_HORIZONTAL)", status, &work,
              "left and right swapped");

  /* everything is not listed because it never received a buffer. */
  freeMemory(&work.handle);
  freeMemory(&mask.handle);
  freeMemory(&chart.handle);
}
