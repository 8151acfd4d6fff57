/* Compiled as C99, C11, C++98 and C++17 with warnings as errors, with and without
 * OCUVEX_NO_PROTOTYPES: every name the header offers is usable in each language mode, and each
 * export's function-pointer type is the type of the export itself. */
#include <ocuvex.h>
#include <stdio.h>
#include <string.h>

#ifndef OCUVEX_NO_PROTOTYPES
/* Assigning an export to its type: a mismatch is an error in C++ and a warning (an error here)
 * in C. */
#define CHECK(name)                     \
  do {                                  \
    ocuvex_##name##_fn pointer = &name; \
    if (!pointer) return 1;             \
  } while (0)

/* Most of this check happens before the program runs: CHECK(blur) declares an ocuvex_blur_fn and
   gives it &blur, so a differing signature stops the compiler, and a name the library does not
   export stops the linker. The do block gives each CHECK its own scope, which is why the name
   pointer can be repeated. At run time only a null address is left to find, and the first one ends
   the function with 1. */
static int typesMatch(void) {
  CHECK(allocateMemory);
  CHECK(freeMemory);
  CHECK(setValues);
  CHECK(getValues);
  CHECK(typeCast);
  CHECK(copyright);
  CHECK(WinWORD);
  CHECK(opticalCharacterRecognition);
  CHECK(addImages);
  CHECK(subtractImages);
  CHECK(multiplyImages);
  CHECK(divideImages);
  CHECK(overlayImages);
  CHECK(tintImage);
  CHECK(invert);
  CHECK(threshold);
  CHECK(blur);
  CHECK(canny);
  CHECK(resize);
  CHECK(gaussianNoise);
  CHECK(saltPepperNoise);
  CHECK(inpaint);
  CHECK(cropImage);
  CHECK(ROIFromMask);
  CHECK(extractLine);
  CHECK(calculateContours);
  CHECK(maskFromContour);
  CHECK(statistics);
  CHECK(readImage);
  CHECK(writeImage);
  CHECK(openCameraStream);
  CHECK(openFileStream);
  CHECK(closeStream);
  CHECK(readImageFromCameraStream);
  CHECK(readPropertyFromCameraStream);
  CHECK(writePropertyFromCameraStream);
  CHECK(snapshot);
  CHECK(openVideoWriter);
  CHECK(writeImageToVideoWriter);
  CHECK(closeVideoWriter);
  CHECK(fourCCStringToInt);
  CHECK(fourCCIntToString);
  CHECK(calibrateCamera);
  CHECK(undistort);
  CHECK(calibratePlane);
  CHECK(pixelsToWorld);
  CHECK(morphology);
  CHECK(convertColor);
  CHECK(gaussianBlur);
  CHECK(medianBlur);
  CHECK(sobel);
  CHECK(laplacian);
  CHECK(equalizeHistogram);
  CHECK(clahe);
  CHECK(histogram);
  CHECK(normalize);
  CHECK(autoThreshold);
  CHECK(adaptiveThreshold);
  CHECK(rotateImage);
  CHECK(warpPerspective);
  CHECK(flipImage);
  CHECK(matchTemplate);
  CHECK(findEdges);
  CHECK(analyzeBlobs);
  CHECK(houghLines);
  CHECK(houghCircles);
  CHECK(fitShape);
  CHECK(measurePairs);
  CHECK(findLine);
  CHECK(findCircle);
  CHECK(measureBlobs);
  CHECK(drawLine);
  CHECK(drawCircle);
  CHECK(drawRectangle);
  CHECK(drawPolygon);
  CHECK(drawText);
  CHECK(drawOverlay);
  CHECK(findShape);
  /* Nothing counts these lines, so an export is compared with its type only if it has a CHECK line
     of its own. */
  CHECK(transformPoints);
  return 0;
}
#else
static int typesMatch(void) { return 0; }
#endif

/* The exit code tells which check failed: 1 comes from typesMatch, and 2 to 8 from the comparisons
   below in their order. Keep the numbers distinct when adding a check. */
int main(void) {
  /* The last entry, types[4], is compared with 16 below, which is also OpenCV's CV_8UC3: depth 0
     plus (3 - 1) * 8. Inserting a type before it moves that index. */
  const PixelType types[5] = {OCUVEX_GREY8, OCUVEX_GREY16, OCUVEX_FLOAT32, OCUVEX_FLOAT64,
                              OCUVEX_BGR8};
  /* Listing a name here proves that it exists and converts to int32_t in each language mode; since
     C++11 a constant too large for int32_t is a narrowing error inside these braces. Only codes[0]
     is compared with a value below, so new names belong after the first. */
  const int32_t codes[] = {OCUVEX_INTER_NEAREST,
                           OCUVEX_INTER_LINEAR,
                           OCUVEX_INTER_CUBIC,
                           OCUVEX_INTER_AREA,
                           OCUVEX_INTER_LANCZOS4,
                           OCUVEX_INTER_LINEAR_EXACT,
                           OCUVEX_INTER_NEAREST_EXACT,
                           OCUVEX_TINT_RED,
                           OCUVEX_TINT_GREEN,
                           OCUVEX_TINT_BLUE,
                           OCUVEX_TINT_CYAN,
                           OCUVEX_TINT_MAGENTA,
                           OCUVEX_TINT_YELLOW,
                           OCUVEX_INPAINT_NS,
                           OCUVEX_INPAINT_TELEA,
                           OCUVEX_LINE_4,
                           OCUVEX_LINE_8,
                           OCUVEX_CAP_PROP_POS_FRAMES,
                           OCUVEX_CAP_PROP_FRAME_WIDTH,
                           OCUVEX_CAP_PROP_FRAME_HEIGHT,
                           OCUVEX_CAP_PROP_FPS,
                           OCUVEX_CAP_PROP_FRAME_COUNT,
                           OCUVEX_MORPH_ERODE,
                           OCUVEX_MORPH_DILATE,
                           OCUVEX_MORPH_OPEN,
                           OCUVEX_MORPH_CLOSE,
                           OCUVEX_MORPH_GRADIENT,
                           OCUVEX_MORPH_TOPHAT,
                           OCUVEX_MORPH_BLACKHAT,
                           OCUVEX_MORPH_HITMISS,
                           OCUVEX_MORPH_SHAPE_RECT,
                           OCUVEX_MORPH_SHAPE_CROSS,
                           OCUVEX_MORPH_SHAPE_ELLIPSE,
                           OCUVEX_COLOR_BGR_TO_RGB,
                           OCUVEX_COLOR_BGR_TO_GREY,
                           OCUVEX_COLOR_GREY_TO_BGR,
                           OCUVEX_COLOR_BGR_TO_YCRCB,
                           OCUVEX_COLOR_YCRCB_TO_BGR,
                           OCUVEX_COLOR_BGR_TO_HSV,
                           OCUVEX_COLOR_BGR_TO_LAB,
                           OCUVEX_COLOR_BGR_TO_HLS,
                           OCUVEX_COLOR_HSV_TO_BGR,
                           OCUVEX_COLOR_LAB_TO_BGR,
                           OCUVEX_COLOR_HLS_TO_BGR,
                           OCUVEX_KERNEL_SCHARR,
                           OCUVEX_THRESH_OTSU,
                           OCUVEX_THRESH_TRIANGLE,
                           OCUVEX_ADAPTIVE_MEAN_C,
                           OCUVEX_ADAPTIVE_GAUSSIAN_C,
                           OCUVEX_FLIP_HORIZONTAL,
                           OCUVEX_FLIP_VERTICAL,
                           OCUVEX_FLIP_BOTH,
                           OCUVEX_FLIP_ROTATE_90,
                           OCUVEX_FLIP_ROTATE_180,
                           OCUVEX_FLIP_ROTATE_270,
                           OCUVEX_MATCH_SQDIFF_NORMED,
                           OCUVEX_MATCH_CCORR_NORMED,
                           OCUVEX_MATCH_CCOEFF_NORMED,
                           OCUVEX_POLARITY_FALLING,
                           OCUVEX_POLARITY_ANY,
                           OCUVEX_POLARITY_RISING,
                           OCUVEX_CONNECTIVITY_4,
                           OCUVEX_CONNECTIVITY_8,
                           OCUVEX_SHAPE_LINE,
                           OCUVEX_SHAPE_CIRCLE,
                           OCUVEX_SHAPE_ELLIPSE,
                           OCUVEX_SHAPE_RECTANGLE,
                           OCUVEX_FILLED,
                           OCUVEX_POLYGON_OPEN,
                           OCUVEX_POLYGON_CLOSED};
  /* The element type must be const char*, as C++ does not let a string literal become a plain
     char*. The length of the third name is checked below. */
  const char* patterns[3] = {OCUVEX_PATTERN_CHESSBOARD, OCUVEX_PATTERN_CIRCLES_GRID,
                             OCUVEX_PATTERN_ASYMMETRIC_CIRCLES_GRID};
  /* Each handle type must accept a plain 0 and compare equal to it. The variables are read again
     below, because an unused one may raise a warning and warnings are errors here. */
  const ImageHandle image = 0;
  const StreamHandle stream = 0;
  const WriterHandle writer = 0;
  /* The enum keyword is part of the check: C needs it to name an enumeration by its tag, and C++
     accepts the same spelling. */
  const enum ErrorCode status = OCUVEX_BAD_HANDLE;
  char version[32];
  /* Joining the three numbers ties them to the version string: 1, 2 and 3 would have to match
     "1.2.3", so changing one without the other returns 2. */
  sprintf(version, "%d.%d.%d", OCUVEX_VERSION_MAJOR, OCUVEX_VERSION_MINOR, OCUVEX_VERSION_PATCH);
  if (strcmp(version, OCUVEX_VERSION_STRING) != 0) return 2;
  /* This call stands outside the prototype condition, so ocuvex_status_meaning has to be usable
     with OCUVEX_NO_PROTOTYPES too. */
  if (strcmp(ocuvex_status_meaning(OCUVEX_OK), "success") != 0) return 3;
  /* A number that is no status must still give a text, not null, since strcmp reads whatever it
     gets. */
  if (strcmp(ocuvex_status_meaning(18), "not a status of the library") != 0) return 4;
  if (types[4] != 16 || codes[0] != 0 || strlen(patterns[2]) != 23) return 5;
  if (image != 0 || stream != 0 || writer != 0 || status != 20) return 6;
  /* The values are written out as numbers because code using only the names would follow a
     renumbering without noticing it. */
  if (OCUVEX_BAD_PARAMETER != 21 || OCUVEX_UNSUPPORTED_TYPE != 22 || OCUVEX_KERNEL_SCHARR != -1)
    return 7;
  if (OCUVEX_POLARITY_FALLING != -1 || OCUVEX_FILLED != -1 || OCUVEX_SHAPE_RECTANGLE != 3) return 8;
  /* This adds 0 or 1 to the possible results, so 1 must stay unused above. The call also keeps the
     static function from being reported as unused. */
  return typesMatch();
}
