/* Locate, measure and show: a pattern found in the photograph, the edges a caliper line crosses,
 * the blobs of a thresholded picture, the segments and circles of a drawn picture and a circle
 * fitted to edge points, each result drawn onto the picture the operator looks at. */
#include <stdio.h>
#include <stdlib.h>

#include "demo.h"

/* Runs the library's search and measuring calls and draws what they find onto colour copies.
   demo_measure reads the bundled photograph twice, in colour and in grey; matches, edges and blobs
   measure in the grey one and draw on a duplicate of the colour one, so neither original changes.
   shapes needs no photograph and works on a picture it draws itself. Each function reports its
   statuses, saves its pictures with demo_result and frees the images it made. MAX_FOUND is the
   capacity of the result arrays and is passed to the calls that fill them. */
#define MAX_FOUND 64

/* The channels run blue, green, red, which is why kRed has its largest value last. */
static const double kGreen[3] = {60, 220, 60};
static const double kRed[3] = {40, 40, 230};
static const double kBlue[3] = {230, 120, 30};
static const double kYellow[3] = {0, 230, 255};
static const double kWhite[3] = {255, 255, 255};

/* A new image of the host with the pixels of another (types 0 and 16). */
static int32_t duplicate(Demo* demo, const HostImage* source, HostImage* copy) {
  BIND(demo, getValues);
  BIND(demo, setValues);
  /* Type 16 has three bytes per pixel and type 0 one: a 64 x 56 grey image takes 3584 bytes, the
     same size in colour 10752. */
  const size_t bytes = (size_t)source->width * source->height * (source->type == 16 ? 3 : 1);
  uint8_t* pixels = malloc(bytes);
  /* The descriptor is copied because source is const. The target starts with handle 0, so
     setValues gives it pixels of its own and the two images share none. */
  HostImage from = *source, to = {0, source->width, source->height, source->type};
  /* Running out of memory is reported as 4, and the copy then keeps handle 0. */
  int32_t status = pixels ? getValues(REF(from), pixels) : 4;
  if (status == 0) status = setValues(REF(to), pixels);
  free(pixels);
  *copy = to;
  return status;
}

/* The bundled photograph, colour (type 16) or grey (type 0). */
static int32_t photograph(Demo* demo, int grey, HostImage* image) {
  BIND(demo, readImage);
  BIND(demo, typeCast);
  char path[4096];
  snprintf(path, sizeof path, "%s/fruits.jpg", demo->data);
  HostImage read = {0, 0, 0, 0};
  int32_t status = readImage(REF(read), path);
  /* The cast is skipped when reading failed, so the status returned is that of the first call that
     went wrong. */
  if (status == 0) status = typeCast(REF(read), grey ? 0 : 16);
  *image = read;
  return status;
}

/* The pattern's matches boxed on the photograph, each with its score. */
static void matches(Demo* demo, const HostImage* colour, const HostImage* grey) {
  BIND(demo, freeMemory);
  BIND(demo, cropImage);
  BIND(demo, matchTemplate);
  BIND(demo, drawRectangle);
  BIND(demo, drawText);
  char note[512], label[32];
  HostImage pattern, shown;
  /* cropImage changes the image it is given, so the pattern starts as a full copy and grey stays
     whole for the search. */
  duplicate(demo, grey, &pattern);
  /* Left, top, right and bottom: 260 - 196 = 64 pixels wide and 206 - 150 = 56 high. */
  const int32_t corners[] = {196, 150, 260, 206};
  int32_t status =
      demo_report(demo, "cropImage(grey, pattern corners)", cropImage(REF(pattern), corners), 0);
  demo_result(demo, "pattern", "cropImage(grey, {196, 150, 260, 206})", status, &pattern,
              "the pattern looked for: 64 x 56 pixels of the grey photograph");

  double x[MAX_FOUND], y[MAX_FOUND], score[MAX_FOUND];
  int32_t count = 0;
  HostImage image = *grey;
  status = demo_report(demo, "matchTemplate(grey, pattern, CCOEFF_NORMED, 0.4, 40)",
                       matchTemplate(REF(image), REF(pattern), OCUVEX_MATCH_CCOEFF_NORMED, 0.4, 40,
                                     MAX_FOUND, x, y, score, &count),
                       0);
  duplicate(demo, colour, &shown);
  /* Keeps the loop within the arrays should count be larger than MAX_FOUND. */
  const int shown_count = count < MAX_FOUND ? count : MAX_FOUND;
  /* At most five boxes are drawn; the first match, which the note calls the best, is green and the
     others yellow. */
  for (int i = 0; i < shown_count && i < 5; ++i) {
    /* A match is given by its centre, while drawRectangle takes the top left corner. For the 64 x
       56 pattern at (227.5, 177.5) that is 227.5 - 31.5 = 196 and 177.5 - 27.5 = 150, the corner
       it was cut from. */
    const double left = x[i] - (pattern.width - 1) / 2.0, top = y[i] - (pattern.height - 1) / 2.0;
    drawRectangle(REF(shown), left, top, pattern.width, pattern.height, i == 0 ? kGreen : kYellow,
                  2);
    snprintf(label, sizeof label, "%.3f", score[i]);
    drawText(REF(shown), label, left, top - 4, 0.5, i == 0 ? kGreen : kYellow, 1);
  }
  snprintf(note, sizeof note,
           "%d places scored 0.4 or more, 40 pixels apart; best at (%.2f, %.2f), score %.4f "
           "(the pattern's centre is (227.5, 177.5)); the best five boxed",
           count, count ? x[0] : 0, count ? y[0] : 0, count ? score[0] : 0);
  printf("demo: %s\n", note);
  demo_result(demo, "matches", "matchTemplate(...); drawRectangle(...); drawText(...)", status,
              &shown, note);
  freeMemory(&shown.handle);
  freeMemory(&pattern.handle);
}

/* The edges a line across the photograph crosses, marked along it. */
static void edges(Demo* demo, const HostImage* colour, const HostImage* grey) {
  BIND(demo, freeMemory);
  BIND(demo, findEdges);
  BIND(demo, drawLine);
  BIND(demo, drawCircle);
  char note[512];
  /* Also used to draw the white line, so the picture shows the very line that was measured. */
  const double x0 = 20, y0 = 250, x1 = 490, y1 = 300;
  double x[MAX_FOUND], y[MAX_FOUND], position[MAX_FOUND], strength[MAX_FOUND];
  int32_t count = 0;
  HostImage image = *grey;
  int32_t status = demo_report(demo, "findEdges(grey, (20,250)-(490,300), 2, 4, any)",
                               findEdges(REF(image), x0, y0, x1, y1, 2.0, 4.0, OCUVEX_POLARITY_ANY,
                                         MAX_FOUND, x, y, position, strength, &count),
                               0);
  HostImage shown;
  /* Measuring is done in the grey image and drawing on this colour copy; both come from the same
     file, so the coordinates agree. */
  duplicate(demo, colour, &shown);
  drawLine(REF(shown), x0, y0, x1, y1, kWhite, 1);
  /* Each edge within the array's limit gets a circle of radius 5. The sign of its strength picks
     the colour: red above 0 for rising, blue otherwise. */
  const int shown_count = count < MAX_FOUND ? count : MAX_FOUND;
  for (int i = 0; i < shown_count; ++i)
    drawCircle(REF(shown), x[i], y[i], 5, strength[i] > 0 ? kRed : kBlue, 2);
  snprintf(note, sizeof note,
           "%d edges of at least 4 grey levels per pixel along the white line (red: rising, "
           "blue: falling); first at %.2f pixels, slope %.1f",
           count, count ? position[0] : 0, count ? strength[0] : 0);
  printf("demo: %s\n", note);
  demo_result(demo, "edges", "findEdges(...); drawLine(...); drawCircle(...)", status, &shown,
              note);
  freeMemory(&shown.handle);
}

/* The blobs of the thresholded photograph (its darkest places: the kiwi's seeds above all),
 * boxed and numbered on the photograph. */
static void blobs(Demo* demo, const HostImage* colour, const HostImage* grey) {
  BIND(demo, freeMemory);
  BIND(demo, threshold);
  BIND(demo, analyzeBlobs);
  BIND(demo, drawRectangle);
  BIND(demo, drawText);
  char note[512], number[16];
  HostImage mask;
  duplicate(demo, grey, &mask);
  /* threshold turns the copy itself into the mask, which is then saved and searched for blobs. */
  int32_t status = demo_report(demo, "threshold(grey, 0, 40)", threshold(REF(mask), 0, 40), 0);
  demo_result(demo, "dark-mask", "threshold(grey, 0, 40)", status, &mask,
              "the photograph's darkest places: grey 0 to 40");
  double area[MAX_FOUND], cx[MAX_FOUND], cy[MAX_FOUND];
  int32_t left[MAX_FOUND], top[MAX_FOUND], width[MAX_FOUND], height[MAX_FOUND], count = 0;
  status = demo_report(demo, "analyzeBlobs(mask, 8, 20, 2000)",
                       analyzeBlobs(REF(mask), OCUVEX_CONNECTIVITY_8, 20, 2000, MAX_FOUND, area, cx,
                                    cy, left, top, width, height, &count),
                       0);
  HostImage shown;
  duplicate(demo, colour, &shown);
  const int shown_count = count < MAX_FOUND ? count : MAX_FOUND;
  double largest = 0;
  for (int i = 0; i < shown_count; ++i) {
    /* The box is one pixel larger on each side so that it does not cover the blob: left 10 and
       width 5 are drawn from 9 with width 7. */
    drawRectangle(REF(shown), left[i] - 1, top[i] - 1, width[i] + 2, height[i] + 2, kYellow, 1);
    snprintf(number, sizeof number, "%d", i + 1);
    /* Placed just right of the box, with numbers starting at 1 in the order analyzeBlobs returned
       the blobs. */
    drawText(REF(shown), number, left[i] + width[i] + 2, top[i] + 8, 0.4, kWhite, 1);
    if (area[i] > largest) largest = area[i];
  }
  snprintf(note, sizeof note,
           "%d blobs of 20 to 2000 pixels in that mask, boxed and numbered in label order; the "
           "largest has %g pixels",
           count, largest);
  printf("demo: %s\n", note);
  demo_result(demo, "blobs", "analyzeBlobs(...); drawRectangle(...); drawText(...)", status, &shown,
              note);
  freeMemory(&shown.handle);
  freeMemory(&mask.handle);
}

/* Segments and circles found in a picture drawn by the library itself, then a circle fitted to
 * edge points measured around one disc. */
static void shapes(Demo* demo) {
  BIND(demo, setValues);
  BIND(demo, freeMemory);
  BIND(demo, canny);
  BIND(demo, typeCast);
  BIND(demo, houghLines);
  BIND(demo, houghCircles);
  BIND(demo, findEdges);
  BIND(demo, fitShape);
  BIND(demo, drawLine);
  BIND(demo, drawCircle);
  BIND(demo, drawPolygon);
  char note[512];
  /* An enum gives constant expressions, which the size of the static array below requires. */
  enum { W = 400, H = 300 };
  static uint8_t ground[W * H];
  for (int i = 0; i < W * H; ++i) ground[i] = 30;
  /* Without a handle at first; setValues turns the ground of grey level 30 into an image of type
     0. */
  HostImage drawn = {0, W, H, 0};
  setValues(REF(drawn), ground);
  const double grey[3] = {200, 200, 200};
  drawLine(REF(drawn), 20, 30, 380, 60, grey, 2);
  drawLine(REF(drawn), 40, 280, 250, 180, grey, 2);
  /* The centre is deliberately not whole; according to the note below it is rounded to pixels, so
     (110.3, 150.6) is drawn at (110, 151). */
  drawCircle(REF(drawn), 110.3, 150.6, 45, grey, OCUVEX_FILLED);
  int32_t status = demo_report(demo, "drawCircle(picture, (300, 200), 60, filled)",
                               drawCircle(REF(drawn), 300, 200, 60, grey, OCUVEX_FILLED), 0);
  demo_result(demo, "drawn", "drawLine(...) x2; drawCircle(..., OCUVEX_FILLED) x2", status, &drawn,
              "two lines and two discs drawn by the library on a grey ground");

  HostImage edge_image;
  /* canny replaces the picture with its edges, so it works on a copy. houghLines takes that edge
     image, while houghCircles takes the drawn picture itself. */
  duplicate(demo, &drawn, &edge_image);
  canny(REF(edge_image), 50, 150);
  double x0[MAX_FOUND], y0[MAX_FOUND], x1[MAX_FOUND], y1[MAX_FOUND];
  int32_t segments = 0, circles = 0;
  status = demo_report(demo, "houghLines(edges, 1, pi/180, 60, 80, 5)",
                       houghLines(REF(edge_image), 1, 3.14159265358979 / 180, 60, 80, 5, MAX_FOUND,
                                  x0, y0, x1, y1, &segments),
                       0);
  double cx[MAX_FOUND], cy[MAX_FOUND], radius[MAX_FOUND];
  demo_report(demo, "houghCircles(picture, 1, 60, 100, 15, 20, 90)",
              houghCircles(REF(drawn), 1, 60, 100, 15, 20, 90, MAX_FOUND, cx, cy, radius, &circles),
              0);
  HostImage shown;
  duplicate(demo, &drawn, &shown);
  /* The copy is still type 0 here and needs three channels before red and green can show. */
  typeCast(REF(shown), 16);
  /* Both loops stop at MAX_FOUND as well as at the count, because the arrays hold no more than
     that. */
  for (int i = 0; i < segments && i < MAX_FOUND; ++i)
    drawLine(REF(shown), x0[i], y0[i], x1[i], y1[i], kRed, 2);
  for (int i = 0; i < circles && i < MAX_FOUND; ++i) {
    drawCircle(REF(shown), cx[i], cy[i], radius[i], kGreen, 2);
    /* The small filled disc marks the centre found. */
    drawCircle(REF(shown), cx[i], cy[i], 2, kGreen, OCUVEX_FILLED);
  }
  snprintf(note, sizeof note,
           "%d segments (red) in the picture's Canny edges and %d circles (green, with their "
           "centres); the first circle at (%.1f, %.1f), radius %.1f",
           segments, circles, circles ? cx[0] : 0, circles ? cy[0] : 0, circles ? radius[0] : 0);
  printf("demo: %s\n", note);
  demo_result(demo, "hough", "houghLines(...); houghCircles(...); drawLine/drawCircle", status,
              &shown, note);
  /* Freed here because the same variable takes a new copy for the fitted circle further down. */
  freeMemory(&shown.handle);

  /* Calipers outward from near the first disc's centre: the first edge of each is on its rim. */
  enum { RAYS = 16 };
  double px[RAYS], py[RAYS];
  int32_t points = 0;
  /* The rays turn by 360 / 16 = 22.5 degrees: (ux, uy) is rotated by that angle's cosine and
   * sine each time. */
  const double turn_cos = 0.92387953251128674, turn_sin = 0.38268343236508976;
  /* The first ray points right. After one turn the direction is (0.924, 0.383) and after four, 90
     degrees, it is (0, 1), straight down in the image. */
  double ux = 1, uy = 0;
  for (int i = 0; i < RAYS; ++i) {
    double ex[1], ey[1], position[1], strength[1];
    int32_t found = 0;
    /* The start (104, 146) is inside the disc, about 8 pixels off its centre, so the rim lies some
       37 to 53 pixels away, within the ray's 80. The disc is brighter than the ground, so leaving
       it is a falling edge, and one result per ray is enough. */
    const int32_t ray = findEdges(REF(drawn), 104, 146, 104 + 80 * ux, 146 + 80 * uy, 1.5, 20,
                                  OCUVEX_POLARITY_FALLING, 1, ex, ey, position, strength, &found);
    /* The new x is held back because the next line still needs the old ux; overwriting it first
       would bend the rotation. */
    const double next_x = ux * turn_cos - uy * turn_sin;
    uy = ux * turn_sin + uy * turn_cos;
    ux = next_x;
    /* A ray that fails or finds nothing is left out, so px and py stay without gaps and points may
       end below 16. */
    if (ray == 0 && found > 0) {
      px[points] = ex[0];
      py[points++] = ey[0];
    }
  }
  double circle[3] = {0, 0, 0}, rms = 0;
  /* Only the points collected are passed. The result holds centre x, centre y and radius, in the
     order drawCircle uses them below. */
  status = demo_report(demo, "fitShape(16 edge points, CIRCLE)",
                       fitShape(px, py, points, OCUVEX_SHAPE_CIRCLE, circle, &rms), 0);
  duplicate(demo, &drawn, &shown);
  typeCast(REF(shown), 16);
  drawCircle(REF(shown), circle[0], circle[1], circle[2], kGreen, 2);
  /* Joins the points in ray order, which goes once around the rim, so the closed polygon does not
     cross itself. */
  drawPolygon(REF(shown), px, py, points, OCUVEX_POLYGON_CLOSED, kYellow, 1);
  for (int i = 0; i < points; ++i) drawCircle(REF(shown), px[i], py[i], 2, kRed, OCUVEX_FILLED);
  snprintf(note, sizeof note,
           "%d rim points from calipers (red, joined in yellow) and the least-squares circle "
           "(green): centre (%.2f, %.2f), radius %.2f, RMS distance %.3f; drawn at (110.3, "
           "150.6) with radius 45, both rounded to whole pixels",
           points, circle[0], circle[1], circle[2], rms);
  printf("demo: %s\n", note);
  demo_result(demo, "fitted-circle", "findEdges(...) x16; fitShape(..., OCUVEX_SHAPE_CIRCLE)",
              status, &shown, note);
  freeMemory(&shown.handle);
  freeMemory(&edge_image.handle);
  freeMemory(&drawn.handle);
}

void demo_measure(Demo* demo) {
  BIND(demo, freeMemory);
  demo_section(demo, "Locate, measure and show");
  HostImage colour, grey;
  /* photograph fills in colour even when it fails. Without a colour picture the whole section
     stops, shapes included. */
  if (demo_report(demo, "readImage(fruits.jpg), colour", photograph(demo, 0, &colour), 0) != 0)
    return;
  /* If only the grey version fails, the three photograph steps are skipped, but shapes still runs
     because it draws its own picture. */
  if (demo_report(demo, "readImage(fruits.jpg), grey", photograph(demo, 1, &grey), 0) == 0) {
    matches(demo, &colour, &grey);
    edges(demo, &colour, &grey);
    blobs(demo, &colour, &grey);
  }
  shapes(demo);
  /* The two photographs are shared by the steps above, which take them as const, and are released
     only after the last of them. */
  freeMemory(&grey.handle);
  freeMemory(&colour.handle);
}
