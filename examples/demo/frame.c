/* Buffers, values, conversion and library information. */
#include <stdio.h>
#include <stdlib.h>

#include "demo.h"

/* Takes one grey ramp through allocation, writing, a cast to float and back, and reading, all on
   the same four host values, so each step works on what the one before left. A status that
   demo_report does not expect, or a changed byte, is counted as a failure and the run goes on. */
void demo_frame(Demo* demo) {
  BIND(demo, allocateMemory);
  BIND(demo, freeMemory);
  BIND(demo, setValues);
  BIND(demo, getValues);
  BIND(demo, typeCast);
  BIND(demo, copyright);
  BIND(demo, WinWORD);
  BIND(demo, opticalCharacterRecognition);
  demo_section(demo, "Buffers, values and pixel types");

  char notice[41];
  demo_report(demo, "copyright(notice)", copyright(notice), 0);
  /* Starts at 0 so that the print below has a defined value even if the call stores nothing. */
  uint16_t doubled = 0;
  WinWORD(1000, &doubled);
  printf("demo: WinWORD(1000) stored %u\n", (unsigned)doubled);
  /* Here 1 is the expected status, so 0 would count as a failure. */
  demo_report(demo, "opticalCharacterRecognition (reserved)", opticalCharacterRecognition(), 1);

  /* A 640 x 480 grey ramp made by the host, handed over, converted there and back. */
  HostImage image = {0, 640, 480, 0};
  demo_report(demo, "allocateMemory(640x480, type 0)", allocateMemory(REF(image)), 0);
  uint8_t* ramp = malloc(640 * 480);
  /* The largest value is (639 + 479) / 5 = 223, so the cast to uint8_t never wraps. */
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ramp[y * 640 + x] = (uint8_t)((x + y) / 5);
  int32_t status = demo_report(demo, "setValues(ramp)", setValues(REF(image), ramp), 0);
  demo_result(demo, "ramp", "setValues(&h, &w, &ht, &t, ramp) on 640x480, type 0", status, &image,
              "a ramp computed by the host");
  status = demo_report(demo, "typeCast(to 5)", typeCast(REF(image), 5), 0);
  demo_result(demo, "ramp-float", "typeCast(&h, &w, &ht, &t, 5)", status, &image,
              "32-bit float; the gallery stretches its range onto 8 bits");
  status = demo_report(demo, "typeCast(back to 0)", typeCast(REF(image), 0), 0);
  demo_result(demo, "ramp-back", "typeCast(&h, &w, &ht, &t, 0)", status, &image,
              "the round trip restores every value");
  uint8_t* back = malloc(640 * 480);
  demo_report(demo, "getValues", getValues(REF(image), back), 0);
  int same = 1;
  /* One differing byte clears the flag for good, as later matches cannot set it again. */
  for (int i = 0; i < 640 * 480; ++i) same &= back[i] == ramp[i];
  printf("demo: the ramp came back %s\n", same ? "unchanged" : "CHANGED");
  if (!same) demo->failures++;
  demo_report(demo, "freeMemory", freeMemory(&image.handle), 0);
  free(ramp);
  free(back);
}
