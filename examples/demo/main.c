/* Runs every family of exports the way a host program would and leaves a gallery of the results:
 *   ocuvex_demo [image or folder of images] [output folder]
 * Without an image it takes the bundled picture; a folder runs the picture steps on each image in
 * it. The output folder (default demo-output) receives every result and index.html. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo.h"

#if defined(_WIN32)
#include <windows.h>
static void* load_library(const char* name) { return (void*)LoadLibraryA(name); }
static void* find_symbol(void* library, const char* name) {
  return (void*)GetProcAddress((HMODULE)library, name);
}
static void set_variable(const char* name, const char* value) { _putenv_s(name, value); }
/* The comparison with INVALID_FILE_ATTRIBUTES has to stay: that value has all bits set, so a
   missing path would otherwise pass the directory test. */
static int is_folder(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
/* The arguments are swapped to match realpath's order. sizeof needs a real array here; a pointer
   would give the size of the pointer. */
#define full_path(relative, absolute) _fullpath((absolute), (relative), sizeof(absolute))
#define DEFAULT_LIBRARY_NAME "Ocuvex.dll"
#else
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
/* RTLD_NOW resolves the library's functions at once, so an unresolved one fails here and not in
   the middle of the run. RTLD_LOCAL keeps its symbols out of the lookup of libraries loaded later. */
static void* load_library(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
static void* find_symbol(void* library, const char* name) { return dlsym(library, name); }
static void set_variable(const char* name, const char* value) { setenv(name, value, 1); }
static int is_folder(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
/* Gives NULL when the path does not exist; main then prints the relative path instead. */
#define full_path(relative, absolute) realpath((relative), (absolute))
#define DEFAULT_LIBRARY_NAME "libocuvex.so"
#endif

#ifndef OCUVEX_DEFAULT_LIBRARY
#define OCUVEX_DEFAULT_LIBRARY DEFAULT_LIBRARY_NAME
#endif
#ifndef OCUVEX_DEMO_DATA
/* A relative path, so without the environment variable the demo has to start in the folder that
   contains examples. */
#define OCUVEX_DEMO_DATA "examples/data"
#endif

/* The size of main's array, and the limit list_pictures keeps to when it fills that array. */
#define MAX_PICTURES 16

/* Ends the program with code 2 when the name is missing, so a caller never receives NULL and need
   not test for it. */
void* demo_symbol(Demo* demo, const char* name) {
  void* symbol = find_symbol(demo->library, name);
  if (!symbol) {
    fprintf(stderr, "demo: the library has no export %s\n", name);
    exit(2);
  }
  return symbol;
}

/* A failure is a status other than the expected one, so a refusal that was asked for passes and an
   unexpected success counts. The status is returned unchanged, which lets callers wrap a call and
   still branch on its result. */
int32_t demo_report(Demo* demo, const char* call, int32_t status, int32_t expected) {
  printf("demo: %-52s -> status %d%s\n", call, (int)status, status == expected ? "" : " (!)");
  /* Flushed so that the progress up to here is visible even if a later library call brings the
     process down. */
  fflush(stdout);
  if (status != expected) demo->failures++;
  return status;
}

static int has_image_extension(const char* name) {
  static const char* const extensions[] = {".png",  ".jpg", ".jpeg", ".bmp", ".tif",
                                           ".tiff", ".pgm", ".ppm",  ".webp"};
  /* The last dot counts: scan.v2.png is judged by .png. */
  const char* dot = strrchr(name, '.');
  if (!dot) return 0;
  for (size_t i = 0; i < sizeof extensions / sizeof extensions[0]; ++i) {
    /* Setting bit 0x20 turns capital letters into small ones ('P', 0x50, becomes 'p', 0x70) and
       leaves the dot as it is. Only the file's side is folded, so the table must stay in lower
       case. */
    const char* a = dot;
    const char* b = extensions[i];
    while (*a && *b && (*a | 0x20) == *b) ++a, ++b;
    /* Both texts must end together; otherwise .ti would pass as the beginning of .tif. */
    if (!*a && !*b) return 1;
  }
  return 0;
}

/* qsort hands over pointers to the array's elements, which are themselves char pointers, hence the
   double indirection. The order is by bytes, so capitals come before small letters. */
static int compare_names(const void* a, const void* b) {
  return strcmp(*(const char* const*)a, *(const char* const*)b);
}

/* The image files of a folder, sorted by name. */
static int list_pictures(const char* folder, char** pictures) {
  int count = 0;
#if defined(_WIN32)
  char pattern[4096];
  WIN32_FIND_DATAA found;
  snprintf(pattern, sizeof pattern, "%s\\*", folder);
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    const char* name = found.cFileName;
#else
  DIR* listing = opendir(folder);
  if (!listing) return 0;
  for (struct dirent* entry; (entry = readdir(listing)) != NULL;) {
    const char* name = entry->d_name;
#endif
    /* Also drops the entries . and .. of the folder. In the Windows loop continue jumps to the
       FindNextFileA condition, so the search still moves on. */
    if (!has_image_extension(name)) continue;
    /* Goes on through the folder instead of stopping, so that each picture left out is named.
       Sorting comes later, so the listing's order decides which 16 are kept. */
    if (count == MAX_PICTURES) {
      printf("demo: more than %d pictures in %s; %s is left out\n", MAX_PICTURES, folder, name);
      continue;
    }
    /* The 2 covers the slash and the terminating zero: in and a.png need 2 + 5 + 2 = 9 bytes. */
    const size_t size = strlen(folder) + strlen(name) + 2;
    pictures[count] = malloc(size);
    if (!pictures[count]) break;
    snprintf(pictures[count++], size, "%s/%s", folder, name);
#if defined(_WIN32)
  } while (FindNextFileA(search, &found));
  FindClose(search);
#else
  }
  closedir(listing);
#endif
  /* Folder listings come in no fixed order; sorting makes the gallery's sequence repeatable. The
     caller frees the strings. */
  qsort(pictures, (size_t)count, sizeof pictures[0], compare_names);
  return count;
}

/* A file-name prefix from a picture's name: its base name without extension, letters, digits,
 * '-' and '_' only. */
static void label_of(const char* path, char* label, size_t size) {
  const char* base = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/' || *c == '\\') base = c + 1;
  size_t n = 0;
  /* Stops at the first dot, not the last: my photo.v2.png becomes my_photo. The test of n + 1
     keeps one byte free for the terminating zero. */
  for (const char* c = base; *c && *c != '.' && n + 1 < size; ++c) {
    const int plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                      (*c >= '0' && *c <= '9') || *c == '-' || *c == '_';
    label[n++] = plain ? *c : '_';
  }
  label[n] = '\0';
  /* A name such as .png leaves nothing before the dot, and an empty prefix would not tell the
     files apart. */
  if (n == 0) snprintf(label, size, "picture");
}

/* Static storage starts at zero, so the card and failure counts need no setup. */
static Demo demo;

int main(int argc, char** argv) {
  /* Copies: a later change of the environment may move the texts getenv pointed to (it does in
   * Windows' C runtime). */
  static char library_name[4096], data[4096];
  snprintf(library_name, sizeof library_name, "%s",
           getenv("OCUVEX_LIBRARY") ? getenv("OCUVEX_LIBRARY") : OCUVEX_DEFAULT_LIBRARY);
  snprintf(data, sizeof data, "%s",
           getenv("OCUVEX_DEMO_DATA") ? getenv("OCUVEX_DEMO_DATA") : OCUVEX_DEMO_DATA);
  demo.data = data;
  demo.output = argc > 2 ? argv[2] : "demo-output";

  /* Both sizes include a terminating zero, so even the longest data path fits together with the
     file name. */
  char bundled[sizeof data + sizeof "/fruits.jpg"];
  snprintf(bundled, sizeof bundled, "%s/fruits.jpg", demo.data);
  char* pictures[MAX_PICTURES];
  int picture_count = 0;
  /* An empty first argument also selects the bundled picture, which lets a caller name just the
     output folder. */
  const char* input = argc > 1 && argv[1][0] ? argv[1] : bundled;
  if (is_folder(input)) {
    picture_count = list_pictures(input, pictures);
    if (picture_count == 0) {
      fprintf(stderr, "demo: no image files in %s\n", input);
      return 2;
    }
  } else {
    /* A heap copy, so that the loop at the end can free the entries alike for a file and for a
       folder. */
    pictures[0] = malloc(strlen(input) + 1);
    if (!pictures[0]) return 2;
    strcpy(pictures[0], input);
    picture_count = 1;
  }
  if (!demo_make_folder(demo.output)) {
    fprintf(stderr, "demo: cannot create the output folder %s\n", demo.output);
    return 2;
  }

  /* The library's own diagnostic lines would bury the progress lines: the demo asks for a quiet
   * library unless the caller chose otherwise (OCUVEX_LOG=on shows them). */
  if (!getenv("OCUVEX_LOG")) set_variable("OCUVEX_LOG", "off");
  /* Loaded only after OCUVEX_LOG is settled, so the setting is in the environment before any of
     the library's code runs. */
  demo.library = load_library(library_name);
  if (!demo.library) {
    fprintf(stderr, "demo: cannot load %s\n", library_name);
    return 2;
  }
  printf("demo: loaded %s\n", library_name);

  demo.label = "frame";
  demo_frame(&demo);
  char label[64];
  for (int i = 0; i < picture_count; ++i) {
    /* The buffer is refilled for each picture while demo.label points at it, so a label holds only
       for its own turn of the loop. */
    label_of(pictures[i], label, sizeof label);
    demo.picture = pictures[i];
    demo.label = label;
    demo_pointops(&demo);
    demo_prepare(&demo);
    demo_io(&demo);
  }
  demo.label = "regions";
  demo_regions(&demo);
  demo.label = "measure";
  demo_measure(&demo);
  demo.label = "locate";
  demo_locate(&demo);
  demo.label = "codes";
  demo_codes(&demo);
  demo.label = "calib";
  demo_calib(&demo);

  char index[4096], absolute[4096];
  snprintf(index, sizeof index, "%s/index.html", demo.output);
  /* Written after the last section, when all results are in. A failure here is counted but still
     lets the summary print. */
  if (!demo_write_index(&demo, index)) {
    fprintf(stderr, "demo: cannot write %s\n", index);
    demo.failures++;
  }
  printf("demo: %d results, %d unexpected status(es)\n", demo.card_count, demo.failures);
  printf("demo: gallery %s\n", full_path(index, absolute) ? absolute : index);
  for (int i = 0; i < picture_count; ++i) free(pictures[i]);
  /* Exit code 1 means that the run finished with unexpected results; 2 is kept for a setup that
     failed or a missing export. */
  return demo.failures == 0 ? 0 : 1;
}
