/* Millimetres: the measuring plane of one chessboard photograph (with the camera model the
 * calibration gave), a caliper across a row of squares, each square's width in millimetres, and
 * the whole overlay drawn in one call. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "demo.h"

#define SQUARE_MM 25.0 /* the board's squares, taken as 25 mm */
#define MAX_EDGES 32
#define MAX_ITEMS 80
#define SLOT 24

typedef struct Overlay {
  int32_t n;
  double items[MAX_ITEMS * OCUVEX_OVERLAY_ITEM_VALUES];
  char texts[MAX_ITEMS * SLOT];
} Overlay;

static void add_item(Overlay* o, int kind, const double* g, int count, double blue, double green,
                     double red, int thickness, const char* text) {
  if (o->n >= MAX_ITEMS) return;
  double* v = o->items + o->n * OCUVEX_OVERLAY_ITEM_VALUES;
  memset(v, 0, OCUVEX_OVERLAY_ITEM_VALUES * sizeof *v);
  v[0] = kind;
  for (int k = 0; k < count; ++k) v[1 + k] = g[k];
  v[7] = blue;
  v[8] = green;
  v[9] = red;
  v[10] = thickness;
  snprintf(o->texts + o->n * SLOT, SLOT, "%s", text ? text : "");
  o->n++;
}

void demo_plane(Demo* demo, const char* chessboards, const double* camera,
                const double* distortion) {
  BIND(demo, readImage);
  BIND(demo, freeMemory);
  BIND(demo, calibratePlane);
  BIND(demo, pixelsToWorld);
  BIND(demo, findEdges);
  BIND(demo, drawOverlay);
  BIND(demo, convertColor);
  demo_section(demo, "Millimetres on the board's plane");

  char path[4200];
  snprintf(path, sizeof path, "%s/left12.jpg", chessboards);
  HostImage board = {0, 0, 0, 0};
  if (demo_report(demo, "readImage(left12.jpg)", readImage(REF(board), path), 0) != 0) return;
  if (board.type == OCUVEX_GREY8)
    demo_report(demo, "convertColor(left12, grey to colour)",
                convertColor(REF(board), OCUVEX_COLOR_GREY_TO_BGR), 0);
  double h[9], rms = 0;
  int32_t status =
      demo_report(demo, "calibratePlane(left12, 9x6, 25 mm, calibrated model)",
                  calibratePlane(REF(board), 9, 6, SQUARE_MM, camera, distortion, h, &rms), 0);
  if (status != 0) {
    freeMemory(&board.handle);
    return;
  }

  /* A caliper through the middle of the first row of squares, from a quarter of a square before
   * the first inner corner to a quarter after the last (the outer squares are cut short): its
   * ends found on the plane and mapped back into the picture (the lens' distortion applied). */
  double ends_x[2] = {-0.25 * SQUARE_MM, 8.25 * SQUARE_MM},
         ends_y[2] = {0.5 * SQUARE_MM, 0.5 * SQUARE_MM};
  demo_report(demo, "pixelsToWorld(caliper ends, plane -> pixels)",
              pixelsToWorld(h, camera, distortion, 1, 2, ends_x, ends_y), 0);
  double x[MAX_EDGES], y[MAX_EDGES], position[MAX_EDGES], strength[MAX_EDGES];
  int32_t count = 0;
  demo_report(demo, "findEdges(left12, across the first row of squares)",
              findEdges(REF(board), ends_x[0], ends_y[0], ends_x[1], ends_y[1], 1.5, 20,
                        OCUVEX_POLARITY_ANY, MAX_EDGES, x, y, position, strength, &count),
              0);
  if (count > MAX_EDGES) count = MAX_EDGES;

  /* The edges on the plane: each square's width is the distance between two edges there. */
  double wx[MAX_EDGES], wy[MAX_EDGES];
  memcpy(wx, x, sizeof x);
  memcpy(wy, y, sizeof y);
  demo_report(demo, "pixelsToWorld(edges, pixels -> plane)",
              pixelsToWorld(h, camera, distortion, 0, count, wx, wy), 0);

  Overlay overlay = {0};
  const double caliper[4] = {ends_x[0], ends_y[0], ends_x[1], ends_y[1]};
  add_item(&overlay, OCUVEX_OVERLAY_LINE, caliper, 4, 255, 255, 0, 1, NULL);
  /* Light squares look wider than dark ones in a photograph (the light spreads), so a square's
   * own width alternates; the pitch, half the distance between two edges of the same kind,
   * leaves that out: it is what the labels show. */
  double narrowest = 1e9, widest = 0, smallest = 1e9, largest = 0;
  for (int i = 0; i < count; ++i) {
    const double marker[4] = {x[i], y[i], 9, OCUVEX_MARKER_CROSS};
    add_item(&overlay, OCUVEX_OVERLAY_MARKER, marker, 4, 0, 0, 255, 1, NULL);
    if (i >= 1) {
      const double width = hypot(wx[i] - wx[i - 1], wy[i] - wy[i - 1]);
      if (width < narrowest) narrowest = width;
      if (width > widest) widest = width;
    }
    if (i < 1 || i + 1 >= count) continue;
    const double pitch = hypot(wx[i + 1] - wx[i - 1], wy[i + 1] - wy[i - 1]) / 2;
    if (pitch < smallest) smallest = pitch;
    if (pitch > largest) largest = pitch;
    char label[SLOT];
    snprintf(label, sizeof label, "%.2f", pitch);
    const double at[4] = {x[i] + 8, y[i] + 4, 0.4, OCUVEX_TEXT_BOXED};
    add_item(&overlay, OCUVEX_OVERLAY_TEXT, at, 4, 0, 0, 0, 1, label);
  }
  /* The plane's axes: 50 mm along x and y from its origin, found in the picture. */
  double axes_x[3] = {0, 2 * SQUARE_MM, 0}, axes_y[3] = {0, 0, 2 * SQUARE_MM};
  pixelsToWorld(h, camera, distortion, 1, 3, axes_x, axes_y);
  const double x_axis[5] = {axes_x[0], axes_y[0], axes_x[1], axes_y[1], 0.15};
  const double y_axis[5] = {axes_x[0], axes_y[0], axes_x[2], axes_y[2], 0.15};
  const double origin[3] = {axes_x[0], axes_y[0], 6};
  add_item(&overlay, OCUVEX_OVERLAY_ARROW, x_axis, 5, 0, 0, 255, 2, NULL);
  add_item(&overlay, OCUVEX_OVERLAY_ARROW, y_axis, 5, 0, 200, 0, 2, NULL);
  add_item(&overlay, OCUVEX_OVERLAY_CIRCLE, origin, 3, 255, 0, 255, 2, NULL);
  char heading[SLOT];
  snprintf(heading, sizeof heading, "rms %.2f mm", rms);
  const double title[4] = {10, 25, 0.6, OCUVEX_TEXT_BOXED};
  add_item(&overlay, OCUVEX_OVERLAY_TEXT, title, 4, 0, 0, 0, 1, heading);

  status = demo_report(demo, "drawOverlay(caliper, edges, widths, axes)",
                       drawOverlay(REF(board), overlay.n, overlay.items, SLOT, overlay.texts), 0);
  char note[512];
  snprintf(note, sizeof note,
           "the board's plane from this photograph (its corners %.2f mm rms from it, with the "
           "lens model); a caliper across the first row of squares: %d edges, the squares "
           "%.2f to %.2f mm wide (light ones look wider), their pitch %.2f to %.2f mm (25 mm "
           "squares); %d items drawn in one call",
           rms, (int)count, count > 1 ? narrowest : 0, count > 1 ? widest : 0,
           count > 2 ? smallest : 0, count > 2 ? largest : 0, (int)overlay.n);
  printf("demo: %s\n", note);
  demo_result(demo, "millimetres",
              "calibratePlane(...); pixelsToWorld(...); findEdges(...); drawOverlay(...)", status,
              &board, note);
  freeMemory(&board.handle);
}
