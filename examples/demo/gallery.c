/* The gallery: every result saved as an image file through writeImage, as a host saves it, and
 * index.html with one card per result. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo.h"

#if defined(_WIN32)
#include <direct.h>
/* Creates the output folder, saves result images as PNG and collects the cards that become
   index.html. demo_result writes a picture, first turning types 2, 5 and 6 into a grey copy, and
   then has demo_card copy the texts into the Demo. demo_section sets the heading that later cards
   take over, so it has to come before their results. demo_write_index runs last and lists the
   cards in the order they were added. A picture that could not be saved raises the failure count
   and gets no card. */
#define make_one_folder(path) _mkdir(path)
#else
#include <sys/stat.h>
/* The mode is octal and the process's umask may narrow it further. */
#define make_one_folder(path) mkdir((path), 0755)
#endif
#include <errno.h>

/* Creates one level after another, since mkdir makes only the last part of a path. "out/demo"
   gives "out" at i = 3 and "out/demo" at i = 8, where the terminator acts as a separator. Starting
   at 1 keeps a leading slash from giving an empty name. */
int demo_make_folder(const char* path) {
  char partial[4096];
  const size_t length = strlen(path);
  if (length == 0 || length >= sizeof partial) return 0;
  for (size_t i = 1; i <= length; ++i) {
    if (path[i] != '/' && path[i] != '\\' && path[i] != '\0') continue;
    memcpy(partial, path, i);
    partial[i] = '\0';
    /* A level that already exists is accepted, so repeated runs can share a folder. */
    if (make_one_folder(partial) != 0 && errno != EEXIST) return 0;
  }
  return 1;
}

void demo_section(Demo* demo, const char* title) {
  snprintf(demo->section, sizeof demo->section, "%s", title);
  printf("demo: == %s\n", title);
  fflush(stdout);
}

/* Output "out", label "kiwi" and name "video.avi" give "out/kiwi-video.avi", the same pattern
   demo_result uses for its pictures. */
void demo_path(const Demo* demo, const char* name, char* path, int size) {
  snprintf(path, (size_t)size, "%s/%s-%s", demo->output, demo->label, name);
}

/* The texts are copied, and cut where too long, so callers may pass buffers on their stack. A null
   picture, note or link is stored as an empty string, which demo_write_index takes as absent; call
   must not be null. Returns NULL when the gallery is full. */
DemoCard* demo_card(Demo* demo, const char* picture, const char* call, int32_t status,
                    const char* note, const char* link) {
  if (demo->card_count == DEMO_MAX_CARDS) {
    printf("demo: the gallery is full; %s is left out\n", picture ? picture : call);
    return NULL;
  }
  DemoCard* card = &demo->cards[demo->card_count++];
  snprintf(card->section, sizeof card->section, "%s", demo->section);
  snprintf(card->picture, sizeof card->picture, "%s", picture ? picture : "");
  snprintf(card->call, sizeof card->call, "%s", call);
  snprintf(card->note, sizeof card->note, "%s", note ? note : "");
  snprintf(card->link, sizeof card->link, "%s", link ? link : "");
  card->status = status;
  card->tiny = 0;
  return card;
}

/* The result 0 marks a type that cannot be saved; demo_result tests for it before it writes
   anything. */
static int bytes_per_pixel(PixelType type) {
  switch (type) {
    case 0: return 1;
    case 2: return 2;
    case 5: return 4;
    case 6: return 8;
    case 16: return 3;
    default: return 0;
  }
}

static double element(const void* values, PixelType type, size_t i) {
  switch (type) {
    case 2: return ((const uint16_t*)values)[i];
    case 5: return ((const float*)values)[i];
    case 6: return ((const double*)values)[i];
    default: return ((const uint8_t*)values)[i];
  }
}

/* A viewable type-0 copy of a one-channel image of type 2, 5 or 6: its range stretched onto 0..255
 * by the host. Returns the status of the first call that failed. */
static int32_t stretched_copy(Demo* demo, const HostImage* image, HostImage* grey) {
  BIND(demo, getValues);
  BIND(demo, setValues);
  HostImage source = *image;
  const size_t count = (size_t)image->width * (size_t)image->height;
  void* values = malloc(count * (size_t)bytes_per_pixel(image->type));
  uint8_t* pixels = malloc(count);
  int32_t status = values && pixels ? getValues(REF(source), values) : OCUVEX_BAD_SIZE_OR_MEMORY;
  if (status == 0) {
    double low = 0, high = 0;
    for (size_t i = 0; i < count; ++i) {
      const double v = element(values, image->type, i);
      /* The first element sets both limits, so a range that does not include 0 still comes out
         right. */
      if (i == 0 || v < low) low = v;
      if (i == 0 || v > high) high = v;
    }
    /* Values from 100 to 300 give 255 / 200 = 1.275, so 200 becomes 127.5 and, with 0.5 added for
       rounding, 128. A flat image gets scale 0 and turns black instead of dividing by zero. */
    const double scale = high > low ? 255.0 / (high - low) : 0.0;
    for (size_t i = 0; i < count; ++i)
      pixels[i] = (uint8_t)((element(values, image->type, i) - low) * scale + 0.5);
    HostImage made = {0, image->width, image->height, 0};
    status = setValues(REF(made), pixels);
    *grey = made;
  }
  free(values);
  free(pixels);
  return status;
}

/* The status is that of the call being shown and only goes onto the card; a failed save is counted
   separately. Returns NULL when nothing was saved or the gallery is full, so test the pointer
   before adding to the card. */
DemoCard* demo_result(Demo* demo, const char* name, const char* call, int32_t status,
                      const HostImage* image, const char* note) {
  BIND(demo, writeImage);
  BIND(demo, freeMemory);
  char file[160], path[4096];
  snprintf(file, sizeof file, "%s-%s.png", demo->label, name);
  snprintf(path, sizeof path, "%s/%s", demo->output, file);
  if (image->handle == 0 || bytes_per_pixel(image->type) == 0) {
    printf("demo: %s has no picture to save (!)\n", call);
    demo->failures++;
    return NULL;
  }
  HostImage view = *image;
  int32_t saved;
  if (image->type == 0 || image->type == 16) {
    saved = writeImage(REF(view), path, 3, 0);
  } else {
    /* Zeroed because stretched_copy leaves it untouched when it fails early, and the release below
       reads the handle either way. */
    HostImage grey = {0, 0, 0, 0};
    saved = stretched_copy(demo, image, &grey);
    if (saved == 0) saved = writeImage(REF(grey), path, 3, 0);
    freeMemory(&grey.handle);
  }
  if (saved != 0) {
    printf("demo: writeImage(%s) -> status %d (!)\n", file, (int)saved);
    demo->failures++;
    return NULL;
  }
  DemoCard* card = demo_card(demo, file, call, status, note, NULL);
  /* Both sides must be under 64 pixels: 40 x 30 is shown with hard pixel edges, 64 x 56 is not. */
  if (card) card->tiny = image->width < 64 && image->height < 64;
  return card;
}

/* ---- index.html --------------------------------------------------------------------------------
 */

static void write_escaped(FILE* html, const char* text) {
  for (; *text; ++text) {
    switch (*text) {
      case '<': fputs("&lt;", html); break;
      case '>': fputs("&gt;", html); break;
      case '&': fputs("&amp;", html); break;
      case '"': fputs("&quot;", html); break;
      default: fputc(*text, html);
    }
  }
}

/* The class names and the image-check id must stay in step with demo_write_index and the script in
   kCheck. */
static const char* const kHead =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<title>Ocuvex demo gallery</title>\n<style>\n"
    "body { font-family: sans-serif; margin: 1.5em; background: #f4f4f4; color: #222; }\n"
    "h2 { margin-top: 1.5em; border-bottom: 1px solid #bbb; }\n"
    ".cards { display: flex; flex-wrap: wrap; gap: 12px; }\n"
    "figure { margin: 0; width: 260px; background: #fff; padding: 8px; border-radius: 4px;\n"
    "         box-shadow: 0 1px 3px rgba(0,0,0,.2); }\n"
    "figure img { display: block; width: 100%; height: 180px; object-fit: contain;\n"
    "             background: #ddd; }\n"
    "figure img.tiny { image-rendering: pixelated; }\n"
    "figcaption code { display: block; margin-top: 6px; font-size: 12px; word-break: break-word; "
    "}\n"
    ".status { font-size: 12px; font-weight: bold; color: #176b2c; }\n"
    ".status.refused { color: #a05a00; }\n"
    ".note { font-size: 12px; color: #555; white-space: pre-wrap; margin: 4px 0 0; }\n"
    "#image-check { font-weight: bold; }\n"
    "</style>\n</head>\n<body>\n<h1>Ocuvex demo gallery</h1>\n"
    "<p>Every picture below is a result of the library, saved with <code>writeImage</code>; "
    "the caption shows the call that made it and the status it returned.</p>\n"
    "<p id=\"image-check\">checking the pictures&hellip;</p>\n";

/* Counts, once the page has loaded, the pictures that the browser could show. */
static const char* const kCheck =
    "<script>\n"
    "window.addEventListener('load', function () {\n"
    "  var images = document.images, shown = 0, missing = [];\n"
    "  for (var i = 0; i < images.length; ++i) {\n"
    "    if (images[i].complete && images[i].naturalWidth > 0) ++shown;\n"
    "    else missing.push(images[i].getAttribute('src'));\n"
    "  }\n"
    "  document.getElementById('image-check').textContent = 'pictures shown: ' + shown + ' of ' +\n"
    "      images.length + (missing.length ? '; missing: ' + missing.join(', ') : '');\n"
    "});\n"
    "</script>\n";

int demo_write_index(const Demo* demo, const char* path) {
  FILE* html = fopen(path, "w");
  if (!html) return 0;
  fputs(kHead, html);
  const char* open_section = NULL;
  for (int i = 0; i < demo->card_count; ++i) {
    const DemoCard* card = &demo->cards[i];
    /* Compares the text because each card holds its own copy of the title. Only neighbours are
       grouped, so a title that returns after another section gets a second heading. */
    if (!open_section || strcmp(open_section, card->section) != 0) {
      if (open_section) fputs("</div>\n", html);
      fputs("<h2>", html);
      write_escaped(html, card->section);
      fputs("</h2>\n<div class=\"cards\">\n", html);
      open_section = card->section;
    }
    fputs("<figure>", html);
    if (card->picture[0]) {
      fputs(card->tiny ? "<img class=\"tiny\" src=\"" : "<img src=\"", html);
      write_escaped(html, card->picture);
      fputs("\" alt=\"", html);
      write_escaped(html, card->call);
      fputs("\">", html);
    }
    fputs("<figcaption><code>", html);
    write_escaped(html, card->call);
    fprintf(html, "</code><span class=\"status%s\">status %d</span>",
            card->status == 0 ? "" : " refused", (int)card->status);
    if (card->note[0]) {
      fputs("<p class=\"note\">", html);
      write_escaped(html, card->note);
      fputs("</p>", html);
    }
    if (card->link[0]) {
      fputs("<p class=\"note\"><a href=\"", html);
      write_escaped(html, card->link);
      fputs("\">", html);
      write_escaped(html, card->link);
      fputs("</a></p>", html);
    }
    fputs("</figcaption></figure>\n", html);
  }
  if (open_section) fputs("</div>\n", html);
  fputs(kCheck, html);
  fputs("</body>\n</html>\n", html);
  /* Buffered text may be written only now, so a full disk can still show up here. */
  return fclose(html) == 0;
}
