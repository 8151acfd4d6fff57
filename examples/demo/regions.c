/* Regions: a polygon becomes a mask and a bounding rectangle, the rectangle crops, the mask
 * selects pixels and measures them, a line is sampled, and the two-valued picture gives the
 * contour table with its nesting. The picture is made by the host itself. */
#include <stdio.h>
#include <stdlib.h>

#include "demo.h"

/* Draws a ring and a block of known geometry and follows them through the region calls, so that
   the printed figures can be checked by hand. A polygon yields a mask and a rectangle; the
   rectangle drives the crop, and the mask drives the selection and the statistics. picture stays
   unchanged throughout, and steps that overwrite their image work on a new one from copy_of.
   Finally the contour table of picture is read back and its contours are drawn again one at a
   time. */
enum { W = 320, H = 240 };

/* A square ring (a square with a square hole) and a solid block, 200 on a background of 0. */
static void draw_shapes(uint8_t* pixels) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      /* The ring covers 120 x 120 pixels less a 40 x 40 hole, 12800 in total, and the block 80 x
         140, 11200. Upper limits are exclusive. */
      const int ring =
          x >= 40 && x < 160 && y >= 40 && y < 160 && !(x >= 80 && x < 120 && y >= 80 && y < 120);
      const int block = x >= 200 && x < 280 && y >= 60 && y < 200;
      pixels[y * W + x] = (uint8_t)(ring || block ? 200 : 0);
    }
}

/* Overwrites *out without reading it, so the caller may pass an uninitialised image, but not one
   that still owns a buffer: its handle would be lost. */
static int32_t copy_of(Demo* demo, ocuvex_setValues_fn setValues, const uint8_t* pixels,
                       HostImage* out) {
  HostImage image = {0, W, H, 0};
  *out = image;
  return demo_report(demo, "setValues(picture copy)", setValues(REF(*out), pixels), 0);
}

void demo_regions(Demo* demo) {
  BIND(demo, freeMemory);
  BIND(demo, setValues);
  BIND(demo, getValues);
  BIND(demo, cropImage);
  BIND(demo, ROIFromMask);
  BIND(demo, extractLine);
  BIND(demo, calculateContours);
  BIND(demo, maskFromContour);
  BIND(demo, statistics);
  demo_section(demo, "Regions, contours and statistics");

  char call[160], note[512];
  uint8_t* pixels = malloc(W * H);
  draw_shapes(pixels);
  HostImage picture;
  /* copy_of fills picture while the arguments are evaluated, before demo_result runs; as only the
     address is passed, the order of the arguments does not matter. */
  demo_result(demo, "shapes", "setValues(shapes)", copy_of(demo, setValues, pixels, &picture),
              &picture, "a ring and a block drawn by the host");

  /* A polygon over part of the ring and the block: the mask and the bounding rectangle. */
  int32_t points[] = {60, 30, 250, 70, 230, 190, 70, 150};
  HostImage mask = {0, W, H, 0};
  double area = 0, length = 0;
  /* points is input and output: the call replaces its first four values with the bounding
     rectangle, so it cannot be const and no longer describes the polygon afterwards. By the
     shoelace formula the area of these corners is 21200. */
  int32_t status = demo_report(demo, "maskFromContour(4 points)",
                               maskFromContour(REF(mask), points, 4, &area, &length), 0);
  snprintf(note, sizeof note, "area %g, length %g, bounding rectangle (%d, %d)-(%d, %d)", area,
           length, points[0], points[1], points[2], points[3]);
  printf("demo: polygon %s\n", note);
  demo_result(demo, "polygon-mask", "maskFromContour(mask, points, 4, &area, &length)", status,
              &mask, note);

  HostImage cropped;
  copy_of(demo, setValues, pixels, &cropped);
  /* Needs the rectangle that maskFromContour left in points; with the original corners the crop
     would be a different one. */
  status = demo_report(demo, "cropImage(bounding rectangle)", cropImage(REF(cropped), points), 0);
  snprintf(note, sizeof note, "the polygon's bounding rectangle: %d x %d", cropped.width,
           cropped.height);
  demo_result(demo, "crop", "cropImage(shapes, rectangle)", status, &cropped, note);
  const int32_t outside[] = {300, 0, 321, 10};
  /* cropped is by now about 190 pixels wide, so a rectangle starting at x = 300 lies beyond it and
     13 is expected. */
  demo_report(demo, "cropImage(past the right edge)", cropImage(REF(cropped), outside), 13);

  HostImage selected;
  copy_of(demo, setValues, pixels, &selected);
  /* The selection is written into its first image, hence the copy; picture is still needed for
     statistics, the line and the contours. */
  status = demo_report(demo, "ROIFromMask(picture, polygon mask)",
                       ROIFromMask(REF(selected), REF(mask)), 0);
  demo_result(demo, "roi", "ROIFromMask(shapes, polygon mask)", status, &selected,
              "the shapes where the polygon mask is set");

  double mean = 0, deviation = 0, minimum = 0, maximum = 0, count = 0;
  /* Only 0 and 200 occur, so the mean is 200 times the share of shape pixels under the mask: a
     quarter of them would give 50. */
  status = demo_report(
      demo, "statistics(picture, polygon mask)",
      statistics(REF(picture), REF(mask), &mean, &deviation, &minimum, &maximum, &count), 0);
  snprintf(note, sizeof note,
           "under the polygon mask: %g pixels, mean %g, deviation %g, minimum %g, maximum %g",
           count, mean, deviation, minimum, maximum);
  printf("demo: %s\n", note);
  demo_result(demo, "statistics-mask", "statistics(shapes, mask, &mean, &sd, &min, &max, &n)",
              status, &mask, note);

  /* Across the ring and its hole: 0, then 200, 0 in the hole, 200, 0 again. */
  const int32_t line[] = {0, 100, 180, 100};
  /* Both ends of the line count, so x = 0 to 180 gives 181 samples. A longer line needs a larger
     array. */
  double profile[181];
  int32_t samples = 0;
  demo_report(demo, "extractLine((0,100)-(180,100), 8)",
              extractLine(REF(picture), line, 8, profile, &samples), 0);
  /* At y = 100 the line crosses the hole: x = 60 lies in the ring and should give 200, x = 100 in
     the hole and should give 0. */
  printf("demo: %d samples, first %g, at x=60 %g, at x=100 %g\n", samples, profile[0], profile[60],
         profile[100]);
  /* The profile plotted by the host: one column per sample, its height the value. */
  enum { PLOT_HEIGHT = 120 };
  uint8_t* plot = malloc((size_t)samples * PLOT_HEIGHT);
  /* Row y is bright when its height above the bottom, scaled to 255, does not exceed the sample.
     For 200 the limit is 200 * 119 / 255 = 93.3, so rows 26 to 119 light up; a sample of 0 still
     lights the bottom row as a baseline. */
  for (int y = 0; y < PLOT_HEIGHT; ++y)
    for (int x = 0; x < samples; ++x)
      plot[y * samples + x] =
          (PLOT_HEIGHT - 1 - y) * 255.0 <= profile[x] * (PLOT_HEIGHT - 1) ? 230 : 30;
  HostImage chart = {0, samples, PLOT_HEIGHT, 0};
  status = demo_report(demo, "setValues(profile chart)", setValues(REF(chart), plot), 0);
  snprintf(note, sizeof note, "%d samples along y = 100: 0, the ring (200), its hole, the ring",
           samples);
  demo_result(demo, "line-profile", "extractLine(shapes, (0,100)-(180,100), 8, profile, &count)",
              status, &chart, note);
  free(plot);
  freeMemory(&chart.handle);

  HostImage table = {0, 0, 0, 0};
  status = demo_report(demo, "calculateContours(picture)",
                       calculateContours(REF(picture), REF(table)), 0);
  /* Two rows belong to one contour, x values above y values, hence height / 2. */
  snprintf(note, sizeof note, "the contour table: %d contours in %d x %d cells of type %d",
           table.height / 2, table.width, table.height, table.type);
  demo_result(demo, "contour-table", "calculateContours(shapes, table)", status, &table, note);
  uint16_t* cells = malloc((size_t)table.width * table.height * sizeof(uint16_t));
  demo_report(demo, "getValues(contour table)", getValues(REF(table), cells), 0);
  for (int i = 0; i < table.height / 2; ++i) {
    /* In the x row, cell 0 is the number of points, cell 2 the first child, and coordinates start
       at cell 3. The y row holds the parent in cell 2 and its coordinates from cell 3 as well. */
    const uint16_t* xs = cells + (size_t)(2 * i) * table.width;
    const uint16_t* ys = xs + table.width;
    /* The cells are unsigned, so 65535 marks a missing parent or child and is printed as -1. */
    printf("demo: contour %d: %u points, parent %d, first child %d, first point (%u, %u)\n", i,
           xs[0], ys[2] == 65535 ? -1 : ys[2], xs[2] == 65535 ? -1 : xs[2], xs[3], ys[3]);
    /* Each contour of the table drawn back as a filled polygon. */
    int32_t* outline = malloc(sizeof(int32_t) * (xs[0] * 2 + 4));
    /* Turns the two separate rows into x, y pairs. The four spare values in outline leave room for
       the rectangle written back by maskFromContour, even for a contour of one point, which fills
       only two. */
    for (int p = 0; p < xs[0]; ++p) {
      outline[2 * p] = xs[3 + p];
      outline[2 * p + 1] = ys[3 + p];
    }
    HostImage filled = {0, W, H, 0};
    double contour_area = 0, contour_length = 0;
    snprintf(call, sizeof call, "maskFromContour(contour %d of the table)", i);
    /* Each contour is filled alone, so the outer border of the ring comes out as a solid square,
       hole included. */
    status = demo_report(
        demo, call, maskFromContour(REF(filled), outline, xs[0], &contour_area, &contour_length),
        0);
    snprintf(note, sizeof note, "contour %d: %u corner points, parent %d, area %g", i, xs[0],
             ys[2] == 65535 ? -1 : ys[2], contour_area);
    char name[32];
    snprintf(name, sizeof name, "contour-%d", i);
    demo_result(demo, name, call, status, &filled, note);
    freeMemory(&filled.handle);
    free(outline);
  }

  /* Freed only after the loop, since xs and ys point into cells. */
  free(cells);
  free(pixels);
  freeMemory(&table.handle);
  freeMemory(&selected.handle);
  freeMemory(&cropped.handle);
  freeMemory(&mask.handle);
  freeMemory(&picture.handle);
}
