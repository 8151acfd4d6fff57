/* Runs an interactive calibration on an image list, as a Windows host calls it:
 *   calibration_host IMAGE_LIST_FILE
 * The run calibrates on the list's photographs, then shows them undistorted in the window
 * "Image View" until a key ends the review. Prints the status and the average error. */
#include <stdint.h>
#include <stdio.h>
#include <windows.h>

#include "ocuvex.h"

typedef int32_t(OCUVEX_CALL* CalibrateFn)(int32_t, const char*, const char*, int32_t, int32_t,
                                          double*, double*, double*, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, int32_t);

int main(int argc, char** argv) {
  double camera[9] = {0}, distortion[5] = {0}, error = -1;
  HMODULE library;
  CalibrateFn calibrate;
  int32_t status;
  if (argc != 2) return 2;
  library = LoadLibraryA(OCUVEX_LIBRARY_PATH);
  calibrate = library ? (CalibrateFn)(void*)GetProcAddress(library, "calibrateCamera") : NULL;
  if (!calibrate) return 3;
  /* Camera -1 names the image list given as the input; not automatic, 3 frames, delay 1. */
  SetCurrentDirectoryA(argv[1]);
  status =
      calibrate(-1, "params.xml", "CHESSBOARD", 9, 6, camera, distortion, &error, 0, 3, 1, 0, 0, 0);
  printf("calibration host: status %d, average error %g\n", (int)status, error);
  fflush(stdout);
  FreeLibrary(library);
  return status;
}
