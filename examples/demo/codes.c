/* Read and make codes: one code of each format the library writes, then a photograph with those
 * codes laid on it (one of them turned) as a camera would see labels on parts, every code read
 * back and outlined where it was found. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo.h"

#define MAX_CODES 16
#define SLOT_BYTES 256

static const double kGreen[3] = {60, 220, 60};
static const double kYellow[3] = {0, 230, 255};
static const double kBlack[3] = {0, 0, 0};

typedef struct Sample {
  int32_t format;
  const char* name; /* file name and label */
  const char* text;
  int32_t module_size;
  int32_t quiet_zone;
  int32_t left, top; /* where it goes in the scene */
  double turn;       /* degrees, counter-clockwise */
} Sample;

/* Texts as they are printed on parts and boxes; the EAN-13 has 12 digits, the library adds the
 * check digit. */
static const Sample kSamples[] = {
    {OCUVEX_CODE_QR, "qr", "https://ocuvex.example/part/7731", 6, 4, 60, 60, 0},
    {OCUVEX_CODE_DATA_MATRIX, "data-matrix", "OCX-2026-000417", 8, 2, 780, 70, 0},
    {OCUVEX_CODE_EAN_13, "ean-13", "400638133393", 3, 10, 70, 660, 0},
    {OCUVEX_CODE_CODE_128, "code-128", "LOT 42/A-7", 2, 10, 600, 740, 0},
    {OCUVEX_CODE_QR, "qr-turned", "SERIAL 0042-7731", 5, 4, 400, 320, 25},
};
#define SAMPLE_COUNT ((int)(sizeof kSamples / sizeof kSamples[0]))

/* Lays a grey code onto the colour scene at (left, top), cut at the scene's edges. */
static void lay(uint8_t* scene, int scene_w, int scene_h, const uint8_t* code, int code_w,
                int code_h, int left, int top) {
  for (int y = 0; y < code_h; ++y)
    for (int x = 0; x < code_w; ++x) {
      const int sx = left + x, sy = top + y;
      if (sx < 0 || sy < 0 || sx >= scene_w || sy >= scene_h) continue;
      uint8_t* pixel = scene + 3 * ((size_t)sy * scene_w + sx);
      pixel[0] = pixel[1] = pixel[2] = code[(size_t)y * code_w + x];
    }
}

/* Turns a code about its centre into an image that holds all of it. The corners the turn
 * uncovers must be white like the quiet zone, and the turn fills with 0: so it turns the
 * inverted code and inverts it back. */
static int32_t turn(Demo* demo, HostImage* code, double degrees) {
  BIND(demo, invert);
  BIND(demo, rotateImage);
  int32_t status = invert(REF(*code));
  if (status == 0) status = rotateImage(REF(*code), degrees, 0, 0, 1.0, OCUVEX_INTER_LINEAR, 1);
  if (status == 0) status = invert(REF(*code));
  return status;
}

/* The scene: the photograph enlarged twice, with every sample laid on it. */
static int32_t compose(Demo* demo, HostImage* codes, HostImage* scene) {
  BIND(demo, readImage);
  BIND(demo, typeCast);
  BIND(demo, resize);
  BIND(demo, getValues);
  BIND(demo, setValues);
  char path[4096];
  snprintf(path, sizeof path, "%s/fruits.jpg", demo->data);
  int32_t status = readImage(REF(*scene), path);
  if (status == 0) status = typeCast(REF(*scene), OCUVEX_BGR8);
  int32_t w = scene->width * 2, h = scene->height * 2;
  if (status == 0) status = resize(REF(*scene), &w, &h, OCUVEX_INTER_LINEAR);
  if (status != 0) return status;
  uint8_t* pixels = malloc((size_t)scene->width * scene->height * 3);
  if (!pixels) return 4;
  status = getValues(REF(*scene), pixels);
  for (int i = 0; i < SAMPLE_COUNT && status == 0; ++i) {
    HostImage code = codes[i];
    uint8_t* values = malloc((size_t)code.width * code.height);
    if (!values) {
      status = 4;
      break;
    }
    status = getValues(REF(code), values);
    if (status == 0)
      lay(pixels, scene->width, scene->height, values, code.width, code.height, kSamples[i].left,
          kSamples[i].top);
    free(values);
  }
  if (status == 0) status = setValues(REF(*scene), pixels);
  free(pixels);
  return status;
}

/* Every code found, outlined by its four corners and labelled with its text. */
static void outline(Demo* demo, HostImage* shown, int32_t found, const char* texts,
                    const double* corners) {
  BIND(demo, drawPolygon);
  BIND(demo, drawCircle);
  BIND(demo, drawText);
  for (int i = 0; i < found && i < MAX_CODES; ++i) {
    const double* c = corners + 8 * i;
    const double x[4] = {c[0], c[2], c[4], c[6]}, y[4] = {c[1], c[3], c[5], c[7]};
    drawPolygon(REF(*shown), x, y, 4, OCUVEX_POLYGON_CLOSED, kGreen, 3);
    for (int k = 0; k < 4; ++k) drawCircle(REF(*shown), x[k], y[k], 5, kYellow, OCUVEX_FILLED);
    char label[64];
    snprintf(label, sizeof label, "%d: %.40s", i + 1, texts + (size_t)i * SLOT_BYTES);
    drawText(REF(*shown), label, x[0] + 1, y[0] - 7, 0.6, kBlack, 4);
    drawText(REF(*shown), label, x[0], y[0] - 8, 0.6, kYellow, 1);
  }
}

void demo_codes(Demo* demo) {
  BIND(demo, freeMemory);
  BIND(demo, makeCode);
  BIND(demo, readCodes);
  BIND(demo, getValues);
  BIND(demo, setValues);
  demo_section(demo, "Read and make codes");
  char call[160], made[320], note[512];

  HostImage codes[SAMPLE_COUNT];
  int32_t status = 0;
  for (int i = 0; i < SAMPLE_COUNT; ++i) {
    const Sample* s = &kSamples[i];
    HostImage code = {0, 0, 0, 0};
    snprintf(made, sizeof made, "makeCode(%s, \"%s\", %d, %d)", s->name, s->text,
             (int)s->module_size, (int)s->quiet_zone);
    status = demo_report(demo, made,
                         makeCode(REF(code), s->format, s->text, s->module_size, s->quiet_zone), 0);
    if (status == 0 && s->turn != 0) {
      snprintf(call, sizeof call, "invert, rotateImage(%g, whole), invert", s->turn);
      status = demo_report(demo, call, turn(demo, &code, s->turn), 0);
      snprintf(made + strlen(made), sizeof made - strlen(made), "; %s", call);
    }
    codes[i] = code;
    if (status != 0) {
      for (int k = 0; k <= i; ++k) freeMemory(&codes[k].handle);
      return;
    }
    snprintf(note, sizeof note,
             "%s: %d x %d pixels, modules of %d pixels, %d modules of quiet zone%s", s->text,
             (int)code.width, (int)code.height, (int)s->module_size, (int)s->quiet_zone,
             s->turn != 0 ? ", turned by 25 degrees (the inverted code turned, then inverted "
                            "back, so that the uncovered corners are white)"
                          : "");
    demo_result(demo, s->name, made, status, &code, note);
  }

  HostImage scene = {0, 0, 0, 0};
  status = demo_report(demo, "readImage(fruits.jpg), resize x2, the codes laid on",
                       compose(demo, codes, &scene), 0);
  if (status == 0)
    demo_result(demo, "scene", "readImage(...); resize(...); getValues/setValues", status, &scene,
                "the photograph enlarged to 1024 x 960 with the five codes laid on it as labels");

  char texts[MAX_CODES * SLOT_BYTES];
  int32_t kinds[MAX_CODES], found = 0;
  double corners[8 * MAX_CODES];
  if (status == 0)
    status = demo_report(
        demo, "readCodes(scene, all formats)",
        readCodes(REF(scene), 0, MAX_CODES, SLOT_BYTES, texts, kinds, corners, &found), 0);
  if (status == 0) {
    HostImage shown = {0, scene.width, scene.height, scene.type};
    uint8_t* pixels = malloc((size_t)scene.width * scene.height * 3);
    int32_t copied = pixels ? getValues(REF(scene), pixels) : 4;
    if (copied == 0) copied = setValues(REF(shown), pixels);
    free(pixels);
    if (copied == 0) outline(demo, &shown, found, texts, corners);
    int length = snprintf(note, sizeof note,
                          "%d of the %d codes read (2-D codes first, then top to bottom, left to "
                          "right), outlined by their four corners (yellow dots):",
                          (int)found, SAMPLE_COUNT);
    for (int i = 0; i < found && i < MAX_CODES && length < (int)sizeof note; ++i)
      length += snprintf(note + length, sizeof note - (size_t)length, " %d. kind %d \"%.40s\";",
                         i + 1, (int)kinds[i], texts + (size_t)i * SLOT_BYTES);
    printf("demo: %s\n", note);
    demo_result(demo, "found", "readCodes(...); drawPolygon(...); drawText(...)", copied, &shown,
                note);
    freeMemory(&shown.handle);
  }
  freeMemory(&scene.handle);
  for (int i = 0; i < SAMPLE_COUNT; ++i) freeMemory(&codes[i].handle);
}
