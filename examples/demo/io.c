/* Image files, capture streams, snapshots and video writing. */
#if !defined(_WIN32)
#define _POSIX_C_SOURCE 200809L
#endif
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "demo.h"

/* What differs between systems: setting a variable of the process's environment. */
#include <stdlib.h>
#if defined(_WIN32)
/* _putenv_s replaces a value that is already set, as setenv does below with its last argument. */
static void set_variable(const char* name, const char* value) { _putenv_s(name, value); }
#else
/* The final 1 overwrites an existing value. demo_io runs once per picture and maps the same camera
   numbers each time, so without it the first mapping would stay. */
static void set_variable(const char* name, const char* value) { setenv(name, value, 1); }
#endif

/* Camera numbers of the demo: one mapped to the video it writes, one mapped to a file that does
 * not exist, so that the refusal shows without probing the machine's real devices. */
#define MAPPED_CAMERA 42
#define MISSING_CAMERA 43
/* Opened only when OCUVEX_FAKE_CAMERA names a camera. The card texts below spell 42 and 44 out, so
   they have to change together with these numbers. */
#define INDUSTRIAL_CAMERA 44
/* Three pictures of four frames each give a video of 12 frames, which lasts 1.5 seconds at 8
   frames per second. */
#define FRAMES_PER_PICTURE 4

#if defined(_WIN32)
/* MinGW's C runtime (msvcrt) has no timespec_get. */
#include <windows.h>
/* Counts from the start of the system, not from a calendar date, so only the difference between
   two calls has a meaning. */
static double milliseconds_now(void) { return (double)GetTickCount64(); }
#else
static double milliseconds_now(void) {
  struct timespec now;
  timespec_get(&now, TIME_UTC);
  /* Both parts become milliseconds: 2 s and 500000000 ns give 2000 + 500 = 2500. */
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}
#endif

/* Each step feeds the next: the picture is written as files, the files are read back as video
   frames, and the finished video serves first as a file stream and then as a camera. The order
   therefore matters. Only a failed first read ends the function; later surprises are counted by
   demo_report and the run goes on. */
void demo_io(Demo* demo) {
  BIND(demo, freeMemory);
  BIND(demo, typeCast);
  BIND(demo, readImage);
  BIND(demo, writeImage);
  BIND(demo, openCameraStream);
  BIND(demo, openFileStream);
  BIND(demo, closeStream);
  BIND(demo, readImageFromCameraStream);
  BIND(demo, readPropertyFromCameraStream);
  BIND(demo, writePropertyFromCameraStream);
  BIND(demo, snapshot);
  BIND(demo, openVideoWriter);
  BIND(demo, writeImageToVideoWriter);
  BIND(demo, closeVideoWriter);
  BIND(demo, fourCCStringToInt);
  BIND(demo, fourCCIntToString);

  char title[160], note[512];
  snprintf(title, sizeof title, "Files, streams and video: %s", demo->picture);
  demo_section(demo, title);
  const char* input = demo->picture;
  char png[4096], jpg[4096], grey[4096], video[4096], file[160];
  demo_path(demo, "written.png", png, sizeof png);
  demo_path(demo, "written-q40.jpg", jpg, sizeof jpg);
  demo_path(demo, "written-grey.png", grey, sizeof grey);
  demo_path(demo, "video.avi", video, sizeof video);

  /* The picture enters the library from its file and leaves it as files. */
  HostImage picture = {0, 0, 0, 0};
  /* Every later step needs this picture, so a failed read leaves nothing to show for it. */
  if (demo_report(demo, "readImage(picture)", readImage(REF(picture), input), 0) != 0) return;
  printf("demo: read %s: %d x %d, type %d\n", input, (int)picture.width, (int)picture.height,
         (int)picture.type);
  /* Type 16 holds three bytes per pixel. The video writer below is opened for such frames, so the
     picture has to be converted before it is used there. */
  demo_report(demo, "typeCast(picture, 16)", typeCast(REF(picture), 16), 0);
  /* The last two arguments are the PNG level and the JPEG quality; the one that does not apply to
     the format is passed as 0. */
  int32_t status =
      demo_report(demo, "writeImage(png, level 9)", writeImage(REF(picture), png, 9, 0), 0);
  snprintf(file, sizeof file, "%s-written.png", demo->label);
  demo_card(demo, file, "writeImage(picture, \"...written.png\", 9, 0)", status,
            "PNG, compression level 9", NULL);
  status =
      demo_report(demo, "writeImage(jpg, quality 40)", writeImage(REF(picture), jpg, 0, 40), 0);
  snprintf(file, sizeof file, "%s-written-q40.jpg", demo->label);
  demo_card(demo, file, "writeImage(picture, \"...written-q40.jpg\", 0, 40)", status,
            "JPEG, quality 40", NULL);
  char missing[4200];
  snprintf(missing, sizeof missing, "%s/no-such-folder/picture.png", demo->output);
  /* The folder does not exist, so status 3 is the wanted outcome here; a status of 0 would be
     counted as a failure. */
  demo_report(demo, "writeImage(into a missing folder)", writeImage(REF(picture), missing, 9, 0),
              3);

  HostImage grey_picture = {0, 0, 0, 0};
  /* Reads the file written above rather than copying the picture in memory, so the PNG makes a
     full round trip before it turns grey. */
  demo_report(demo, "readImage(png written)", readImage(REF(grey_picture), png), 0);
  demo_report(demo, "typeCast(to 0)", typeCast(REF(grey_picture), 0), 0);
  status = demo_report(demo, "writeImage(grey png)", writeImage(REF(grey_picture), grey, 6, 0), 0);
  snprintf(file, sizeof file, "%s-written-grey.png", demo->label);
  demo_card(demo, file, "writeImage(grey, \"...written-grey.png\", 6, 0)", status,
            "the written PNG read back and converted to type 0", NULL);
  HostImage lossy = {0, 0, 0, 0};
  /* Decoded from the quality 40 file, this image carries the JPEG's losses into the video as its
     second picture. */
  demo_report(demo, "readImage(jpg written)", readImage(REF(lossy), jpg), 0);

  /* A short video of the results: the picture, its JPEG and its grey version, in colour. */
  int32_t code = 0;
  /* Four characters and the terminating zero that printf needs. */
  char text[5] = {0};
  demo_report(demo, "fourCCStringToInt(MJPG)", fourCCStringToInt("MJPG", &code), 0);
  demo_report(demo, "fourCCIntToString(code)", fourCCIntToString(text, &code), 0);
  printf("demo: MJPG is code %d, which reads back as %s\n", (int)code, text);
  WriterHandle writer = 0;
  /* The size comes from the picture itself. The other frames are derived from the same picture
     through files, so they share its width and height. */
  demo_report(demo, "openVideoWriter(avi, MJPG, 8 fps)",
              openVideoWriter(&writer, video, "MJPG", 8, &picture.width, &picture.height, 1), 0);
  /* The grey picture is still type 0 while the writer was opened for colour, so status 12 is
     expected. This frame is not added to the count of written ones. */
  demo_report(demo, "writeImageToVideoWriter(grey frame)",
              writeImageToVideoWriter(&writer, REF(grey_picture)), 12);
  /* The grey file is read into an image of its own and cast to type 16: it still looks grey but
     now has the layout the writer accepts. */
  HostImage grey_colour = {0, 0, 0, 0};
  demo_report(demo, "readImage(grey png)", readImage(REF(grey_colour), grey), 0);
  demo_report(demo, "typeCast(grey to 16)", typeCast(REF(grey_colour), 16), 0);
  HostImage* pictures[] = {&picture, &lossy, &grey_colour};
  const char* names[] = {"picture", "jpeg", "grey"};
  int written = 0;
  for (int i = 0; i < 3; ++i) {
    /* Each picture starts from 0 with a status of its own, so a failure in one does not keep the
       next from being tried. */
    int32_t status = 0;
    /* Stops at the first refused frame, so the status reported after the loop is the one that
       ended it. */
    for (int repeat = 0; repeat < FRAMES_PER_PICTURE && status == 0; ++repeat) {
      status = writeImageToVideoWriter(&writer, REF(*pictures[i]));
      /* Only accepted frames count, because the total is compared with the number read back. When
         all goes well it ends at 3 x 4 = 12. */
      if (status == 0) ++written;
    }
    char call[64];
    snprintf(call, sizeof call, "writeImageToVideoWriter(%s x %d)", names[i], FRAMES_PER_PICTURE);
    demo_report(demo, call, status, 0);
  }
  /* The writer is closed before the same file is opened for reading below, so that the video is
     complete by then. */
  demo_report(demo, "closeVideoWriter", closeVideoWriter(&writer), 0);
  printf("demo: wrote %d frames to %s\n", written, video);

  /* The video read back as a file stream. */
  StreamHandle stream = 0;
  HostImage frame = {0, 0, 0, 0};
  demo_report(demo, "openFileStream(video written)", openFileStream(&stream, video), 0);
  double count = 0, rate = 0;
  demo_report(demo, "readPropertyFromCameraStream(7, count)",
              readPropertyFromCameraStream(&stream, 7, &count), 0);
  demo_report(demo, "readPropertyFromCameraStream(5, fps)",
              readPropertyFromCameraStream(&stream, 5, &rate), 0);
  /* Counts frames until a read returns a status other than 0. That last status is the normal end
     of the video, so it is not reported as a failure. */
  int read = 0;
  while (readImageFromCameraStream(&stream, REF(frame)) == 0) ++read;
  printf("demo: the stream claims %g frames at %g fps and delivered %d\n", count, rate, read);
  /* Compares with the frames actually delivered; the count the stream claims is only printed. */
  if (read != written) {
    printf("demo: frames read back differ from frames written (!)\n");
    /* No single call failed here, so the mismatch is added by hand instead of through demo_report. */
    demo->failures++;
  }
  /* The loop above left the stream at its end. Writing 0 to property 1 takes it back to the start,
     so that the next read delivers a frame again. */
  double position = 0;
  demo_report(demo, "writePropertyFromCameraStream(1, 0)",
              writePropertyFromCameraStream(&stream, 1, &position), 0);
  status = demo_report(demo, "readImageFromCameraStream(after rewind)",
                       readImageFromCameraStream(&stream, REF(frame)), 0);
  snprintf(note, sizeof note,
           "the first frame of the video written (%d frames, MJPG, 8 fps), read back after a "
           "rewind; the stream reported %g frames at %g fps",
           written, count, rate);
  snprintf(file, sizeof file, "%s-video.avi", demo->label);
  DemoCard* card =
      demo_result(demo, "video-frame", "readImageFromCameraStream(&stream, &h, &w, &ht, &t)",
                  status, &frame, note);
  /* demo_result can return no card, so the pointer is tested before the link to the video is
     filled in. */
  if (card) snprintf(card->link, sizeof card->link, "%s", file);
  demo_report(demo, "closeStream", closeStream(&stream), 0);

  /* The same video as a camera, through OCUVEX_CAMERA_<n>; a camera number opens afresh on
   * every snapshot, so the time it takes shows here. */
  char variable[64];
  /* The camera number becomes part of the variable's name: 42 gives OCUVEX_CAMERA_42. */
  snprintf(variable, sizeof variable, "OCUVEX_CAMERA_%d", MAPPED_CAMERA);
  /* The mapping has to be in place before the camera is opened on the next line. */
  set_variable(variable, video);
  demo_report(demo, "openCameraStream(mapped camera)", openCameraStream(&stream, MAPPED_CAMERA), 0);
  status = demo_report(demo, "readImageFromCameraStream(camera)",
                       readImageFromCameraStream(&stream, REF(frame)), 0);
  demo_result(demo, "camera-frame", "openCameraStream(&stream, 42), readImageFromCameraStream",
              status, &frame, "camera 42 mapped to the video by OCUVEX_CAMERA_42");
  demo_report(demo, "closeStream", closeStream(&stream), 0);
  double start = milliseconds_now();
  status = demo_report(demo, "snapshot(mapped camera)", snapshot(REF(frame), MAPPED_CAMERA), 0);
  demo_result(demo, "snapshot", "snapshot(&h, &w, &ht, &t, 42)", status, &frame,
              "one frame of the mapped camera, opened and closed in one call");
  printf("demo: snapshot of the mapped camera took %.0f ms\n", milliseconds_now() - start);
  char nowhere[4200];
  snprintf(nowhere, sizeof nowhere, "%s/no-such-video.avi", demo->output);
  snprintf(variable, sizeof variable, "OCUVEX_CAMERA_%d", MISSING_CAMERA);
  set_variable(variable, nowhere);
  /* The mapped path names no existing video, so status 9 is the expected refusal. */
  demo_report(demo, "snapshot(camera mapped to a missing file)",
              snapshot(REF(frame), MISSING_CAMERA), 9);

  /* An industrial camera: Aravis's simulated GigE Vision camera, which scripts/with-fake-camera
   * starts beside the demo in a network namespace of their own, as RGB8 at 640x480. */
  const char* industrial = getenv("OCUVEX_FAKE_CAMERA");
  /* An unset variable and an empty one both lead to the branch that only prints why there is no
     frame. */
  if (industrial && *industrial) {
    snprintf(variable, sizeof variable, "OCUVEX_CAMERA_%d", INDUSTRIAL_CAMERA);
    set_variable(variable, industrial);
    start = milliseconds_now();
    demo_report(demo, "openCameraStream(industrial camera)",
                openCameraStream(&stream, INDUSTRIAL_CAMERA), 0);
    /* Taken before the property writes and the first read, so their time stays out of the figure
       in the note. */
    const double opened = milliseconds_now() - start;
    /* Properties are passed by the address of a double, whole numbers and the pixel format code
       included. */
    double format = 0x02180014 /* RGB8 */, width = 640, height = 480, exposure = 2000;
    writePropertyFromCameraStream(&stream, 8, &format);
    writePropertyFromCameraStream(&stream, 3, &width);
    writePropertyFromCameraStream(&stream, 4, &height);
    writePropertyFromCameraStream(&stream, 15, &exposure);
    status = demo_report(demo, "readImageFromCameraStream(industrial camera)",
                         readImageFromCameraStream(&stream, REF(frame)), 0);
    snprintf(note, sizeof note,
             "a frame of Aravis's simulated GigE Vision camera (%s as camera %d, RGB8 %gx%g, "
             "exposure %g us), opened in %.0f ms",
             industrial, INDUSTRIAL_CAMERA, width, height, exposure, opened);
    demo_result(demo, "industrial-camera", "openCameraStream(&stream, 44) on aravis:127.0.0.1",
                status, &frame, note);
    demo_report(demo, "closeStream", closeStream(&stream), 0);
  } else {
    /* The absence of the camera is no failure: the reason comes from the environment if given
       there, otherwise a hint is printed. */
    const char* why = getenv("OCUVEX_FAKE_CAMERA_ABSENT");
    printf("demo: no industrial camera frame: %s\n",
           why && *why ? why : "run the demo through scripts/with-fake-camera to show one");
  }

  /* These five images own buffers until here. frame served every stream read and the snapshots
     through one handle, so it is freed once, after the last card that shows it. */
  freeMemory(&picture.handle);
  freeMemory(&grey_picture.handle);
  freeMemory(&lossy.handle);
  freeMemory(&grey_colour.handle);
  freeMemory(&frame.handle);
}
