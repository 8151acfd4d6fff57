/* A host without a console, as a GUI program started from the desktop is: no standard handles, no
 * console. Started plainly, it starts itself that way and waits for it; the second instance calls
 * exports that log on standard output and standard error, and ends with 0 when every call gave
 * its usual status (the lines went nowhere, without an error or a stall). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "ocuvex.h"

typedef int32_t(OCUVEX_CALL* AllocateFn)(ImageHandle*, int32_t*, int32_t*, PixelType*);
typedef int32_t(OCUVEX_CALL* FreeFn)(ImageHandle*);
typedef int32_t(OCUVEX_CALL* CannyFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, double, double);
typedef int32_t(OCUVEX_CALL* SnapshotFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, int32_t);

static int without_console(void) {
  HMODULE library;
  AllocateFn allocate;
  FreeFn release;
  CannyFn canny;
  SnapshotFn snapshot;
  ImageHandle image = 0, stale;
  int32_t width = 320, height = 240;
  PixelType type = 0;
  int round, failures = 0;
  if (GetConsoleWindow() != NULL || GetStdHandle(STD_OUTPUT_HANDLE) != NULL) return 10;
  library = LoadLibraryA(OCUVEX_LIBRARY_PATH);
  if (!library) return 11;
  allocate = (AllocateFn)(void*)GetProcAddress(library, "allocateMemory");
  release = (FreeFn)(void*)GetProcAddress(library, "freeMemory");
  canny = (CannyFn)(void*)GetProcAddress(library, "canny");
  snapshot = (SnapshotFn)(void*)GetProcAddress(library, "snapshot");
  if (!allocate || !release || !canny || !snapshot) return 12;
  /* Enough lines to fill any buffer that could block. */
  for (round = 0; round < 2000; ++round) {
    failures += allocate(&image, &width, &height, &type) != 0;
    failures += canny(&image, &width, &height, &type, 50.0, 150.0) != 0;
    stale = image;
    failures += release(&image) != 0;
    failures += release(&stale) != 20; /* the refusal's line goes to standard error */
  }
  /* "no capture." on standard error: a camera number mapped to a file that does not exist. */
  SetEnvironmentVariableA("OCUVEX_CAMERA_77", "no-such-video.avi");
  _putenv_s("OCUVEX_CAMERA_77", "no-such-video.avi");
  failures += snapshot(&image, &width, &height, &type, 77) == 0;
  FreeLibrary(library);
  return failures == 0 ? 0 : 13;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
  char self[MAX_PATH], line[MAX_PATH + 16];
  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  DWORD code = 99;
  (void)instance;
  (void)previous;
  (void)show;
  if (strstr(command, "--without-console")) return without_console();
  GetModuleFileNameA(NULL, self, sizeof self);
  snprintf(line, sizeof line, "\"%s\" --without-console", self);
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES; /* all three handles null */
  if (!CreateProcessA(NULL, line, NULL, NULL, TRUE, DETACHED_PROCESS, NULL, NULL, &startup,
                      &process)) {
    fprintf(stderr, "gui host: CreateProcess failed (%lu)\n", GetLastError());
    return 2;
  }
  if (WaitForSingleObject(process.hProcess, 90000) != WAIT_OBJECT_0) {
    fprintf(stderr, "gui host: the host without a console stalled\n");
    TerminateProcess(process.hProcess, 3);
    return 3;
  }
  GetExitCodeProcess(process.hProcess, &code);
  fprintf(stderr, "gui host: the host without a console ended with %lu\n", code);
  return (int)code;
}
