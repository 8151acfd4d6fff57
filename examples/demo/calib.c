/* Calibration: an automatic calibration on the bundled chessboard photographs, then
 * undistortion of a host image with the camera model it returned. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo.h"

#if defined(_WIN32)
#include <direct.h>
#define getcwd _getcwd
#define chdir _chdir
#define make_folder(path) _mkdir(path)
#define full_path(relative, absolute) _fullpath((absolute), (relative), sizeof(absolute))
#else
#include <sys/stat.h>
#include <unistd.h>
#define make_folder(path) mkdir((path), 0755)
#define full_path(relative, absolute) realpath((relative), (absolute))
#endif

typedef int32_t (*CalibrateCameraFn)(int32_t, const char*, const char*, int32_t, int32_t, double*,
                                     double*, double*, int32_t, int32_t, int32_t, int32_t, int32_t,
                                     int32_t);
typedef int32_t (*UndistortFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, const double*,
                               const double*);
typedef int32_t (*SetValuesFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, const void*);
typedef int32_t (*GetValuesFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, void*);
typedef int32_t (*FreeFn)(ImageHandle*);

/* The camera number -1 is written as the text "-1": the calibration reads the image list of that
 * name from the working directory. */
#define LIST_CAMERA (-1)
#define LIST_NAME "-1"

static const char* const photographs[] = {"left01", "left02", "left03", "left04", "left05",
                                          "left06", "left07", "left08", "left09", "left11",
                                          "left12", "left13", "left14"};
#define PHOTOGRAPHS (sizeof photographs / sizeof photographs[0])

/* An image list: an OpenCV storage whose first node is the sequence of image paths. */
static int write_image_list(const char* chessboards) {
  FILE* list = fopen(LIST_NAME, "w");
  if (!list) return 0;
  fprintf(list, "%%YAML:1.0\n---\nimages:\n");
  for (size_t i = 0; i < PHOTOGRAPHS; ++i)
    fprintf(list, "  - \"%s/%s.jpg\"\n", chessboards, photographs[i]);
  fclose(list);
  return 1;
}

static void write_pgm(const char* path, const uint8_t* pixels, int width, int height) {
  FILE* file = fopen(path, "wb");
  if (!file) return;
  fprintf(file, "P5\n%d %d\n255\n", width, height);
  fwrite(pixels, 1, (size_t)width * height, file);
  fclose(file);
}

/* Undistorts a grid drawn by the host: its straight lines come out bent by the lens model. */
static void undistort_grid(Demo* demo, const double* camera, const double* distortion) {
  BIND(demo, UndistortFn, undistort);
  BIND(demo, SetValuesFn, setValues);
  BIND(demo, GetValuesFn, getValues);
  BIND(demo, FreeFn, freeMemory);

  HostImage grid = {0, 640, 480, 0};
  uint8_t* pixels = malloc(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = (x % 40 == 0 || y % 40 == 0) ? 255 : 40;
  demo_report(demo, "setValues(640x480 grid)", setValues(REF(grid), pixels), 0);
  demo_report(demo, "undistort(grid, calibrated model)", undistort(REF(grid), camera, distortion),
              0);
  if (demo_report(demo, "getValues(undistorted grid)", getValues(REF(grid), pixels), 0) == 0) {
    char path[4096];
    snprintf(path, sizeof path, "%s/undistorted-grid.pgm", demo->output);
    write_pgm(path, pixels, grid.width, grid.height);
    printf("demo: undistorted grid written to %s\n", path);
  }
  demo_report(demo, "freeMemory(grid)", freeMemory(&grid.handle), 0);
  free(pixels);
}

void demo_calib(Demo* demo) {
  BIND(demo, CalibrateCameraFn, calibrateCamera);

  char chessboards[4096], relative[4096], previous[4096];
  snprintf(relative, sizeof relative, "%s/chessboard", demo->data);
  if (!full_path(relative, chessboards) || !getcwd(previous, sizeof previous)) {
    printf("demo: no chessboard photographs in %s\n", relative);
    demo->failures++;
    return;
  }
  make_folder(demo->output);
  if (chdir(demo->output) != 0 || !write_image_list(chessboards)) {
    printf("demo: cannot write the image list into %s\n", demo->output);
    demo->failures++;
    return;
  }

  /* Automatic run: no key is needed, the call ends after the first calibration. The parameter
   * file goes to the default name in the working directory (the output folder). */
  double camera[9], distortion[5], error = 0;
  demo_report(demo, "calibrateCamera(image list, 9x6 chessboard, auto)",
              calibrateCamera(LIST_CAMERA, "", "CHESSBOARD", 9, 6, camera, distortion, &error, 1,
                              (int32_t)PHOTOGRAPHS, 0, 0, 0, 0),
              0);
  if (chdir(previous) != 0) printf("demo: cannot return to %s\n", previous);
  printf("demo: fx %.2f fy %.2f cx %.2f cy %.2f, k1 %.4f k2 %.4f, average error %.4f px\n",
         camera[0], camera[4], camera[2], camera[5], distortion[0], distortion[1], error);
  printf("demo: parameter file %s/CameraCalibration.xml\n", demo->output);

  undistort_grid(demo, camera, distortion);
}
