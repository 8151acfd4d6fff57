/* Find a part however it lies: a plate's model cut from its reference picture, found turned in
 * the next picture; the calipers and the outline, drawn in the plate's own coordinates, placed on
 * the found plate by its pose. */
#include <stdio.h>
#include <stdlib.h>

#include "demo.h"

static const double kGreen[3] = {60, 220, 60};
static const double kRed[3] = {40, 40, 230};
static const double kYellow[3] = {0, 230, 255};

/* The plate's drawing, in the model's pixels: the model is cut from the reference picture with
 * the plate's centre at its own centre (112.5, 74.5). Outline 200 x 124, chamfered top right. */
#define MODEL_CX 112.5
#define MODEL_CY 74.5
static const double kOutlineX[5] = {-100, 73, 100, 100, -100};
static const double kOutlineY[5] = {-62, -62, -35, 62, 62};

/* A new image of the host with the pixels of another (types 0 and 16). */
static int32_t duplicate(Demo* demo, const HostImage* source, HostImage* copy) {
  BIND(demo, getValues);
  BIND(demo, setValues);
  const size_t bytes = (size_t)source->width * source->height * (source->type == 16 ? 3 : 1);
  uint8_t* pixels = malloc(bytes);
  HostImage from = *source, to = {0, source->width, source->height, source->type};
  int32_t status = pixels ? getValues(REF(from), pixels) : 4;
  if (status == 0) status = setValues(REF(to), pixels);
  free(pixels);
  *copy = to;
  return status;
}

static int32_t grey_picture(Demo* demo, const char* name, HostImage* image) {
  BIND(demo, readImage);
  BIND(demo, typeCast);
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", demo->data, name);
  HostImage read = {0, 0, 0, 0};
  int32_t status = readImage(REF(read), path);
  if (status == 0) status = typeCast(REF(read), OCUVEX_GREY8);
  *image = read;
  return status;
}

/* A caliper: a line in the plate's drawing (about its centre) placed on the found plate; the
 * first two edges it crosses, their distance, drawn. */
static double caliper(Demo* demo, const double* pose, const HostImage* model, HostImage* grey,
                      HostImage* shown, double x0, double y0, double x1, double y1) {
  BIND(demo, transformPoints);
  BIND(demo, findEdges);
  BIND(demo, drawLine);
  BIND(demo, drawCircle);
  double x[2] = {MODEL_CX + x0, MODEL_CX + x1}, y[2] = {MODEL_CY + y0, MODEL_CY + y1};
  double ex[8], ey[8], at[8], slope[8];
  int32_t edges = 0;
  demo_report(demo, "transformPoints(pose, model size, 0, 2, caliper ends)",
              transformPoints(pose, model->width, model->height, 0, 2, x, y), 0);
  demo_report(demo, "findEdges(plate, caliper, 1, 15, any)",
              findEdges(REF(*grey), x[0], y[0], x[1], y[1], 1.0, 15, OCUVEX_POLARITY_ANY, 8, ex, ey,
                        at, slope, &edges),
              0);
  drawLine(REF(*shown), x[0], y[0], x[1], y[1], kYellow, 1);
  for (int i = 0; i < edges && i < 2; ++i) drawCircle(REF(*shown), ex[i], ey[i], 3, kRed, 2);
  return edges >= 2 ? at[1] - at[0] : 0;
}

static void locate(Demo* demo) {
  BIND(demo, freeMemory);
  BIND(demo, cropImage);
  BIND(demo, findShape);
  BIND(demo, transformPoints);
  BIND(demo, typeCast);
  BIND(demo, drawPolygon);
  BIND(demo, drawText);
  char note[512], label[96];
  HostImage model, plate, shown;
  int32_t status = demo_report(demo, "readImage(plate-reference.jpg), typeCast(0)",
                               grey_picture(demo, "plate-reference.jpg", &model), 0);
  const int32_t corners[] = {207, 165, 433, 315};
  status =
      demo_report(demo, "cropImage(reference, model corners)", cropImage(REF(model), corners), 0);
  demo_result(demo, "plate-model", "cropImage(reference, {207, 165, 433, 315})", status, &model,
              "the model: the plate cut from its reference picture, 226 x 150 pixels, the plate's "
              "centre at the model's centre");
  demo_report(demo, "readImage(plate.jpg), typeCast(0)", grey_picture(demo, "plate.jpg", &plate),
              0);

  double pose[5 * 4] = {0};
  int32_t found = 0;
  status = demo_report(demo, "findShape(plate, model, 0, 360, 0.9, 1.1, 0.7, SAME)",
                       findShape(REF(plate), REF(model), 0, 360, 0.9, 1.1, 0.7,
                                 OCUVEX_SHAPE_POLARITY_SAME, 4, pose, &found),
                       0);
  if (status != 0 || found < 1) {
    printf("demo: the plate was not found\n");
    demo->failures++;
    freeMemory(&model.handle);
    freeMemory(&plate.handle);
    return;
  }
  duplicate(demo, &plate, &shown);
  typeCast(REF(shown), OCUVEX_BGR8);

  /* The outline, from the drawing onto the found plate. */
  double ox[5], oy[5];
  for (int i = 0; i < 5; ++i) ox[i] = MODEL_CX + kOutlineX[i], oy[i] = MODEL_CY + kOutlineY[i];
  demo_report(demo, "transformPoints(pose, model size, 0, 5, outline)",
              transformPoints(pose, model.width, model.height, 0, 5, ox, oy), 0);
  drawPolygon(REF(shown), ox, oy, 5, OCUVEX_POLYGON_CLOSED, kGreen, 2);

  /* Two calipers: across the slot (its width), and across the plate clear of the holes (its
   * height). */
  const double slot = caliper(demo, pose, &model, &plate, &shown, -10, 12, -10, 42);
  const double across = caliper(demo, pose, &model, &plate, &shown, 30, -75, 30, 75);
  snprintf(label, sizeof label, "%.2f deg, score %.3f", pose[2], pose[4]);
  drawText(REF(shown), label, 12, 24, 0.6, kGreen, 1);
  snprintf(note, sizeof note,
           "%d found: the plate at (%.2f, %.2f), turned %.3f degrees, scale %.4f, score %.3f "
           "(drawn at (262.25, 281.6), 23.5 degrees); the outline and two calipers placed with "
           "transformPoints: slot %.2f px wide (drawn 17.4), plate %.2f px high (drawn 124)",
           found, pose[0], pose[1], pose[2], pose[3], pose[4], slot, across);
  printf("demo: %s\n", note);
  demo_result(demo, "plate-found",
              "findShape(...); transformPoints(...) x3; findEdges(...) x2; drawPolygon(...)",
              status, &shown, note);
  freeMemory(&shown.handle);
  freeMemory(&model.handle);
  freeMemory(&plate.handle);
}

void demo_locate(Demo* demo) {
  demo_section(demo, "Find a part however it lies");
  locate(demo);
}
