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
/* With forward slashes: the path goes into the image list, a YAML text, where a backslash would
 * start an escape. */
static char* windows_full_path(const char* relative, char* absolute, size_t size) {
  if (!_fullpath(absolute, relative, size)) return NULL;
  for (char* c = absolute; *c; ++c)
    if (*c == '\\') *c = '/';
  return absolute;
}
#define full_path(relative, absolute) windows_full_path((relative), (absolute), sizeof(absolute))
#else
#include <sys/stat.h>
#include <unistd.h>
#define full_path(relative, absolute) realpath((relative), (absolute))
#endif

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

/* Undistorts a photograph of the board and a grid drawn by the host with the calibrated model:
 * the board's bent lines come out straight, the grid's straight lines come out bent. */
static void undistort_pictures(Demo* demo, const char* chessboards, const double* camera,
                               const double* distortion) {
  BIND(demo, undistort);
  BIND(demo, setValues);
  BIND(demo, readImage);
  BIND(demo, freeMemory);

  char path[4200];
  snprintf(path, sizeof path, "%s/%s.jpg", chessboards, photographs[0]);
  HostImage board = {0, 0, 0, 0};
  if (demo_report(demo, "readImage(left01.jpg)", readImage(REF(board), path), 0) == 0) {
    const int32_t status = demo_report(demo, "undistort(left01, calibrated model)",
                                       undistort(REF(board), camera, distortion), 0);
    demo_result(demo, "undistorted-board", "undistort(left01, camera, distortion)", status, &board,
                "the board's edges, bent by the lens, come out straight");
  }
  demo_report(demo, "freeMemory(board)", freeMemory(&board.handle), 0);

  HostImage grid = {0, 640, 480, 0};
  uint8_t* pixels = malloc(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = (x % 40 < 3 || y % 40 < 3) ? 255 : 40;
  demo_report(demo, "setValues(640x480 grid)", setValues(REF(grid), pixels), 0);
  const int32_t status = demo_report(demo, "undistort(grid, calibrated model)",
                                     undistort(REF(grid), camera, distortion), 0);
  demo_result(demo, "undistorted-grid", "undistort(grid, camera, distortion)", status, &grid,
              "a straight grid drawn by the host, bent by the inverse of the lens model");
  demo_report(demo, "freeMemory(grid)", freeMemory(&grid.handle), 0);
  free(pixels);
}

void demo_calib(Demo* demo) {
  BIND(demo, calibrateCamera);
  BIND(demo, readImage);
  BIND(demo, freeMemory);
  demo_section(demo, "Camera calibration");

  char chessboards[4096], relative[4096], previous[4096];
  snprintf(relative, sizeof relative, "%s/chessboard", demo->data);
  if (!full_path(relative, chessboards) || !getcwd(previous, sizeof previous)) {
    printf("demo: no chessboard photographs in %s\n", relative);
    demo->failures++;
    return;
  }
  char first[4200];
  snprintf(first, sizeof first, "%s/%s.jpg", chessboards, photographs[0]);
  HostImage board = {0, 0, 0, 0};
  demo_report(demo, "readImage(left01.jpg)", readImage(REF(board), first), 0);
  if (chdir(demo->output) != 0 || !write_image_list(chessboards)) {
    printf("demo: cannot write the image list into %s\n", demo->output);
    demo->failures++;
    return;
  }

  /* Automatic run: no key is needed, the call ends after the first calibration. The parameter
   * file goes to the default name in the working directory (the output folder). */
  double camera[9] = {0}, distortion[5] = {0}, error = 0;
  const int32_t status =
      demo_report(demo, "calibrateCamera(image list, 9x6 chessboard, auto)",
                  calibrateCamera(LIST_CAMERA, "", "CHESSBOARD", 9, 6, camera, distortion, &error,
                                  1, (int32_t)PHOTOGRAPHS, 0, 0, 0, 0),
                  0);
  remove(LIST_NAME);
  if (chdir(previous) != 0) printf("demo: cannot return to %s\n", previous);
  char note[512];
  snprintf(note, sizeof note,
           "%d photographs of the board (this one first), automatic run: fx %.2f fy %.2f cx %.2f "
           "cy %.2f, k1 %.4f k2 %.4f, average error %.4f px",
           (int)PHOTOGRAPHS, camera[0], camera[4], camera[2], camera[5], distortion[0],
           distortion[1], error);
  printf("demo: %s\n", note);
  printf("demo: parameter file %s/CameraCalibration.xml\n", demo->output);
  DemoCard* card =
      demo_result(demo, "board", "calibrateCamera(-1, \"\", \"CHESSBOARD\", 9, 6, ..., 1, 13, ...)",
                  status, &board, note);
  if (card) snprintf(card->link, sizeof card->link, "CameraCalibration.xml");
  freeMemory(&board.handle);
  if (status == 0) undistort_pictures(demo, chessboards, camera, distortion);
  if (status == 0) demo_plane(demo, chessboards, camera, distortion);
}
