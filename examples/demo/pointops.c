/* Pixel arithmetic, point operations, filters and noise, driven as a host drives them: every
 * image is four values of the host, re-read after each call. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo.h"

typedef int32_t (*SetValuesFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, const void*);
typedef int32_t (*GetValuesFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, void*);
typedef int32_t (*FreeFn)(ImageHandle*);
typedef int32_t (*ArithmeticFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, ImageHandle*,
                                int32_t*, int32_t*, PixelType*, double);
typedef int32_t (*OverlayFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, double, ImageHandle*,
                             int32_t*, int32_t*, PixelType*, double);
typedef int32_t (*TintFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, int32_t);
typedef int32_t (*InvertFn)(ImageHandle*, int32_t*, int32_t*, PixelType*);
typedef int32_t (*RangeFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, double, double);
typedef int32_t (*BlurFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, int32_t, int32_t);
typedef int32_t (*ResizeFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, const int32_t*,
                            const int32_t*, int32_t);
typedef int32_t (*InpaintFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, ImageHandle*, int32_t*,
                             int32_t*, PixelType*, int32_t, int32_t);

enum { W = 320, H = 240 };

/* A grey picture of the host's own: a ramp with a bright square. */
static void fill_picture(uint8_t* pixels) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      pixels[y * W + x] = (x > 100 && x < 180 && y > 60 && y < 140) ? 230 : (uint8_t)(x * 200 / W);
}

/* Hands the picture to the library again, with the picture's own size and type. */
static int32_t set_picture(SetValuesFn setValues, HostImage* image, uint8_t* pixels) {
  fill_picture(pixels);
  image->width = W;
  image->height = H;
  image->type = 0;
  return setValues(&image->handle, &image->width, &image->height, &image->type, pixels);
}

static int count_value(const uint8_t* pixels, int n, uint8_t value) {
  int count = 0;
  for (int i = 0; i < n; ++i) count += pixels[i] == value;
  return count;
}

void demo_pointops(Demo* demo) {
  BIND(demo, SetValuesFn, setValues);
  BIND(demo, GetValuesFn, getValues);
  BIND(demo, FreeFn, freeMemory);
  BIND(demo, ArithmeticFn, addImages);
  BIND(demo, ArithmeticFn, subtractImages);
  BIND(demo, ArithmeticFn, multiplyImages);
  BIND(demo, ArithmeticFn, divideImages);
  BIND(demo, OverlayFn, overlayImages);
  BIND(demo, TintFn, tintImage);
  BIND(demo, InvertFn, invert);
  BIND(demo, RangeFn, threshold);
  BIND(demo, BlurFn, blur);
  BIND(demo, RangeFn, canny);
  BIND(demo, ResizeFn, resize);
  BIND(demo, RangeFn, gaussianNoise);
  BIND(demo, RangeFn, saltPepperNoise);
  BIND(demo, InpaintFn, inpaint);

  uint8_t* picture = malloc(W * H * 3);
  fill_picture(picture);
  HostImage image = {0, W, H, 0};
  HostImage other = {0, W, H, 0};
  HostImage mask = {0, W, H, 0};
  demo_report(demo, "setValues(picture)", setValues(REF(image), picture), 0);
  demo_report(demo, "setValues(other)", setValues(REF(other), picture), 0);

  /* Arithmetic: one family, each step saturated on its own. */
  demo_report(demo, "addImages(picture, none, 40)",
              addImages(REF(image), NULL, NULL, NULL, NULL, 40), 0);
  demo_report(demo, "subtractImages(picture, other, 0)", subtractImages(REF(image), REF(other), 0),
              0);
  demo_report(demo, "multiplyImages(picture, none, 3)",
              multiplyImages(REF(image), NULL, NULL, NULL, NULL, 3), 0);
  demo_report(demo, "divideImages(picture, none, 0)",
              divideImages(REF(image), NULL, NULL, NULL, NULL, 0), 0);
  getValues(REF(image), picture);
  printf("demo: after dividing by 0, %d of %d pixels are 0\n", count_value(picture, W * H, 0),
         W * H);
  HostImage colour = {0, W / 3, H, 16}; /* the picture's bytes read as colour pixels */
  demo_report(demo, "setValues(colour)", setValues(REF(colour), picture), 0);
  demo_report(demo, "addImages(colour) refused", addImages(REF(colour), NULL, NULL, NULL, NULL, 1),
              14);
  freeMemory(&colour.handle);

  /* Point maps, blending and tint. */
  demo_report(demo, "setValues(picture)", set_picture(setValues, &image, picture), 0);
  demo_report(demo, "overlayImages(0.5, other, 0.5)",
              overlayImages(REF(image), 0.5, REF(other), 0.5), 0);
  demo_report(demo, "overlayImages(weight 1.5) refused",
              overlayImages(REF(image), 1.5, REF(other), 0.5), 11);
  demo_report(demo, "invert", invert(REF(image)), 0);
  demo_report(demo, "invert (back)", invert(REF(image)), 0);
  demo_report(demo, "threshold(200, 255)", threshold(REF(image), 200, 255), 0);
  getValues(REF(image), picture);
  printf("demo: threshold marked %d pixels (the bright square has %d)\n",
         count_value(picture, W * H, 255), 79 * 79);

  /* Filters. */
  demo_report(demo, "setValues(picture)", set_picture(setValues, &image, picture), 0);
  demo_report(demo, "blur(5, 5) in place", blur(REF(image), 5, 5), 0);
  demo_report(demo, "blur(0, 5) refused", blur(REF(image), 0, 5), 1);
  demo_report(demo, "canny(50, 150)", canny(REF(image), 50, 150), 0);
  getValues(REF(image), picture);
  printf("demo: canny found %d edge pixels\n", count_value(picture, W * H, 255));
  const int32_t half_width = W / 2, half_height = H / 2;
  demo_report(demo, "resize(160 x 120, bilinear)", resize(REF(image), &half_width, &half_height, 1),
              0);
  printf("demo: the image is now %d x %d, type %d\n", image.width, image.height, image.type);

  /* Noise and inpainting. */
  demo_report(demo, "setValues(picture)", set_picture(setValues, &image, picture), 0);
  demo_report(demo, "tintImage(yellow)", tintImage(REF(image), 5), 0);
  printf("demo: tinted image type %d\n", image.type);
  demo_report(demo, "gaussianNoise(128, 20)", gaussianNoise(REF(other), 128, 20), 0);
  demo_report(demo, "saltPepperNoise(0, 255) on colour refused",
              saltPepperNoise(REF(image), 0, 255), 1);
  demo_report(demo, "saltPepperNoise(0, 255)", saltPepperNoise(REF(other), 0, 255), 0);
  getValues(REF(other), picture);
  printf("demo: salt and pepper: %d black, %d white\n", count_value(picture, W * H, 0),
         count_value(picture, W * H, 255));
  memset(picture, 0, W * H);
  for (int x = 20; x < 300; ++x) picture[(H / 2) * W + x] = 255;
  demo_report(demo, "setValues(mask)", setValues(REF(mask), picture), 0);
  demo_report(demo, "inpaint(colour, mask, 3, Telea)", inpaint(REF(image), REF(mask), 3, 1), 0);
  demo_report(demo, "inpaint(method 7) refused", inpaint(REF(image), REF(mask), 3, 7), 1);

  freeMemory(&image.handle);
  freeMemory(&other.handle);
  freeMemory(&mask.handle);
  free(picture);
}
