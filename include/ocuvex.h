/*
 * Ocuvex: image-processing operations for host programs, as plain C exports.
 *
 * A host keeps every image as four values and passes pointers to them with each call:
 *
 *   ImageHandle handle;  address of the pixel buffer (0 = no buffer)
 *   int32_t     width;   pixels per line (OpenCV columns)
 *   int32_t     height;  number of lines (OpenCV rows)
 *   PixelType   type;    0, 2, 5, 6 or 16 (see below)
 *
 * These four pointers, always in this order, are an "image reference" (written IMAGE_REF in the
 * argument lists below). A pixel buffer holds `height` lines of `width` pixels with no gap between
 * lines; a pixel of several channels stores its channels one after the other.
 *
 * Write-back rule: every operation that returns an image allocates a new buffer for it and frees
 * the old one. The handle value therefore changes after every such call, and a copy of an old
 * handle value is no longer valid. Re-read all four values after every call.
 *
 * Every export returns a status code (enum ErrorCode); 0 is success. Unless an export's
 * documentation says otherwise, a failing call changes nothing of the caller's. A required pointer
 * argument that is null gives OCUVEX_NO_DATA (2) before anything changes.
 *
 * Diagnostic lines go to standard output, one line per event, each written and flushed whole.
 *
 * Handles (images, capture streams, video writers) are 64-bit integers holding the address as a
 * signed integer widened to 64 bits: in a 32-bit process the sign-extended 32-bit address (only
 * the low half is used as the address), in a 64-bit process the full address.
 */
#ifndef OCUVEX_H
#define OCUVEX_H

#include <stdint.h>

#if defined(_WIN32)
#define OCUVEX_CALL __cdecl
#if defined(OCUVEX_BUILDING)
#define OCUVEX_API __declspec(dllexport)
#else
#define OCUVEX_API __declspec(dllimport)
#endif
#else
#define OCUVEX_CALL
#define OCUVEX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** Address of a pixel buffer allocated by the library; 0 means no buffer. */
typedef int64_t ImageHandle;
/** Address of a capture stream opened by the library; 0 means no stream. */
typedef int64_t StreamHandle;
/** Address of a video writer opened by the library; 0 means no writer. */
typedef int64_t WriterHandle;

/**
 * Pixel type: an OpenCV type code. The library allocates and converts these five:
 *   0  8-bit unsigned, 1 channel  (1 byte per pixel)
 *   2  16-bit unsigned, 1 channel (2 bytes)
 *   5  32-bit float, 1 channel    (4 bytes)
 *   6  64-bit float, 1 channel    (8 bytes)
 *   16 8-bit unsigned, 3 channels blue, green, red (3 bytes)
 */
typedef int32_t PixelType;

/** Status codes: one table for the whole library. Every export returns one of them. */
enum ErrorCode {
  OCUVEX_INVALID_SETTINGS = -1, /**< calibration settings invalid; no window was opened */
  OCUVEX_OK = 0,                /**< success */
  OCUVEX_ERROR = 1,             /**< an error inside the operation, caught; or not calibrated */
  OCUVEX_NO_DATA = 2,           /**< no data: empty input, empty result or nothing written back */
  OCUVEX_FILE_WRITE_ERROR = 3,  /**< an image file could not be written */
  OCUVEX_BAD_SIZE_OR_MEMORY = 4, /**< width or height not positive, or no memory */
  OCUVEX_BAD_PIXEL_TYPE = 5,    /**< pixel type not one of 0, 2, 5, 6, 16 */
  OCUVEX_TYPE_CHANGED = 6,      /**< the filtered image's type differs from the caller's type value */
  OCUVEX_NOT_TYPE_0 = 7,        /**< image is not of pixel type 0 */
  OCUVEX_MASK_SIZE = 8,         /**< mask size differs from image size */
  OCUVEX_NO_CAMERA = 9,         /**< camera not opened, or no frame from it */
  OCUVEX_POINT_OUTSIDE = 10,    /**< a contour point lies outside the image */
  OCUVEX_BAD_WEIGHT = 11,       /**< a blending weight outside 0 to 1 */
  OCUVEX_TYPE_MISMATCH = 12,    /**< the two images' pixel types (or channel counts) differ */
  OCUVEX_RECT_OUTSIDE = 13,     /**< rectangle not inside the image */
  OCUVEX_MULTI_CHANNEL = 14,    /**< image has more than one channel */
  OCUVEX_NO_CONTOUR = 15,       /**< no contour found */
  OCUVEX_SIZE_MISMATCH = 16,    /**< the two images' sizes differ */
  OCUVEX_NO_WRITER = 17,        /**< video writer not created, or no writer given */
  /* 18 is never returned. */
  OCUVEX_NO_VIDEO_FILE = 19     /**< video file not opened */
};

/* ===================================================================== buffers and values == */

/**
 * Allocate an uninitialised buffer for an image of the given size and type.
 *   handle (out) receives the address; its previous value is overwritten without being freed.
 *   width, height, type (in).
 * Returns 5 for a type outside the five (tested first, handle unchanged); 4 for width or height
 * not positive (handle unchanged); 4 when the byte count exceeds 2^31-1 or memory runs out (handle
 * 0); 0 on success. Logs "allocated memory for <bits> bits for a type <type> image at pointer <h>".
 */
OCUVEX_API int32_t OCUVEX_CALL allocateMemory(ImageHandle* handle, int32_t* width, int32_t* height,
                                              PixelType* type);

/**
 * Free an image buffer and set the handle to 0.
 *   handle (in/out) may be null; a null pointer or a handle of 0 returns 0 and logs nothing.
 * Logs "memory freed which was allocated at pointer <h>". Returns 0, or 1 when freeing failed
 * (handle unchanged).
 */
OCUVEX_API int32_t OCUVEX_CALL freeMemory(ImageHandle* handle);

/**
 * Fill an image from the caller's array, (re)creating its buffer: IMAGE_REF (in/out), values (in)
 * with the layout of a buffer of that width, height and type. A handle of 0 creates the image.
 * Returns 0; 2 when values is null or the size is empty (nothing changed); 5 for a type outside
 * the five (nothing changed); 4 when memory runs out (nothing changed).
 */
OCUVEX_API int32_t OCUVEX_CALL setValues(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, const void* values);

/**
 * Copy an image's pixels into the caller's array: IMAGE_REF (in; width, height and type are
 * written back unchanged), values (out) with room for width x height x bytes per pixel.
 * Returns 0; 2 when the image has no buffer (width and height set to 0, type and array
 * unchanged) or when values is null (nothing changed).
 */
OCUVEX_API int32_t OCUVEX_CALL getValues(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, void* values);

/* ===================================================================== pixel types ========== */

/**
 * Convert an image to another of the five pixel types: IMAGE_REF (in/out), target type (in).
 * Integer types map linearly onto the float range -3.4e38..3.4e38 (type 5) or
 * -1.79e308..1.79e308 (type 6) and back, so a round trip restores integer values; 16-bit values
 * become 8-bit by /256; three-channel images go through one-channel 8-bit (OpenCV's grey weights).
 * Logs "Starting conversion from type <s> to type <t>" per conversion step (nested ones too).
 * Returns 0 (the buffer is re-allocated, also for the same type); 2 for a pair of types that is
 * not converted or an image without buffer (nothing changed).
 */
OCUVEX_API int32_t OCUVEX_CALL typeCast(ImageHandle* handle, int32_t* width, int32_t* height,
                                        PixelType* type, PixelType targetType);

/* ===================================================================== library information == */

/** Write the library notice (40 Latin-1 characters and a zero byte) into text, which holds at
 *  least 41 bytes. Returns 0; 2 when text is null. */
OCUVEX_API int32_t OCUVEX_CALL copyright(char* text);

/** Store twice value, cut to its low 16 bits, through result. Reports no status: the return value
 *  is value itself. */
OCUVEX_API int32_t OCUVEX_CALL WinWORD(int32_t value, uint16_t* result);

/** Reserved entry point: always returns 1. */
OCUVEX_API int32_t OCUVEX_CALL opticalCharacterRecognition(void);

/* ===================================================================== arithmetic =========== */

/*
 * addImages, subtractImages, multiplyImages, divideImages:
 *   IMAGE_REF first (in/out): one-channel operand of type 0, 2, 5 or 6; receives the result.
 *   IMAGE_REF second (in): optional; absent when its handle pointer is null or its handle is 0
 *     (then 0 for add/subtract, 1 for multiply/divide stands in for it).
 *   scalar (in): converted to the first image's type (rounded and saturated for integer types).
 * result = op(op(first, second), scalar), each step saturated separately. Division by 0 gives 0
 * for every pixel type.
 * Returns 0; 14 first image has more than one channel; 12 the two types differ; 16 the two sizes
 * differ; 2 nothing to write back. Nothing changes on a failure.
 */
OCUVEX_API int32_t OCUVEX_CALL addImages(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, ImageHandle* handle2, int32_t* width2,
                                         int32_t* height2, PixelType* type2, double scalar);
OCUVEX_API int32_t OCUVEX_CALL subtractImages(ImageHandle* handle, int32_t* width, int32_t* height,
                                              PixelType* type, ImageHandle* handle2,
                                              int32_t* width2, int32_t* height2, PixelType* type2,
                                              double scalar);
OCUVEX_API int32_t OCUVEX_CALL multiplyImages(ImageHandle* handle, int32_t* width, int32_t* height,
                                              PixelType* type, ImageHandle* handle2,
                                              int32_t* width2, int32_t* height2, PixelType* type2,
                                              double scalar);
OCUVEX_API int32_t OCUVEX_CALL divideImages(ImageHandle* handle, int32_t* width, int32_t* height,
                                            PixelType* type, ImageHandle* handle2, int32_t* width2,
                                            int32_t* height2, PixelType* type2, double scalar);

/* ===================================================================== overlay and tint ===== */

/**
 * Blend: first = saturate(weight1 * first + weight2 * second).
 *   IMAGE_REF first (in/out), weight1 (in), IMAGE_REF second (in, required), weight2 (in).
 * Returns 0; 12 types differ; 11 a weight outside 0..1; 16 sizes differ (tested in that order);
 * 2 nothing to write back.
 */
OCUVEX_API int32_t OCUVEX_CALL overlayImages(ImageHandle* handle, int32_t* width, int32_t* height,
                                             PixelType* type, double weight1, ImageHandle* handle2,
                                             int32_t* width2, int32_t* height2, PixelType* type2,
                                             double weight2);

/**
 * Tint: the image becomes type 16 keeping only the channels of colour: 0 red, 1 green, 2 blue,
 * 3 cyan, 4 magenta, 5 yellow, any other value all three. IMAGE_REF (in/out), colour (in).
 * Returns 0; 2 nothing to write back.
 */
OCUVEX_API int32_t OCUVEX_CALL tintImage(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, int32_t colour);

/* ===================================================================== invert and threshold = */

/** Invert: 255 - v (type 0 and each channel of 16), 65280 - v saturated (type 2), -v (types 5, 6).
 *  IMAGE_REF (in/out). Returns 0; 2 nothing to write back. */
OCUVEX_API int32_t OCUVEX_CALL invert(ImageHandle* handle, int32_t* width, int32_t* height,
                                      PixelType* type);

/** Threshold: the image becomes a type-0 mask, 255 where lower <= v <= upper, else 0 (bounds
 *  clamped to the type's range). IMAGE_REF (in/out), lower, upper (in).
 *  Returns 0; 14 more than one channel; 2 nothing to write back. */
OCUVEX_API int32_t OCUVEX_CALL threshold(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, double lower, double upper);

/* ===================================================================== filters ============== */

/** Box blur in place (same buffer, handle unchanged): IMAGE_REF (in/out pixels), kernel width,
 *  kernel height (in, at least 1). Returns 0; 6 the filtered type differs from the type value
 *  (after filtering); 1 a kernel OpenCV rejects (pixels unchanged). */
OCUVEX_API int32_t OCUVEX_CALL blur(ImageHandle* handle, int32_t* width, int32_t* height,
                                    PixelType* type, int32_t kernelWidth, int32_t kernelHeight);

/** Canny edges (after conversion to type 0; aperture 3, L1 norm): IMAGE_REF (in/out; becomes
 *  type 0, 255 on edges), threshold1, threshold2 (in, either order). Returns 0; 2 no data. */
OCUVEX_API int32_t OCUVEX_CALL canny(ImageHandle* handle, int32_t* width, int32_t* height,
                                     PixelType* type, double threshold1, double threshold2);

/** Resize: IMAGE_REF (in/out; type kept), newWidth, newHeight (in, read through pointers),
 *  interpolation (in: 0 nearest, 1 bilinear, 2 bicubic, 3 area, 4 Lanczos).
 *  Returns 0; 2 no data; 1 a size or method OpenCV rejects (nothing changed). */
OCUVEX_API int32_t OCUVEX_CALL resize(ImageHandle* handle, int32_t* width, int32_t* height,
                                      PixelType* type, const int32_t* newWidth,
                                      const int32_t* newHeight, int32_t interpolation);

/* ===================================================================== noise and inpainting = */

/** Replace the image by normal noise of the same size and type: IMAGE_REF (in/out), mean,
 *  standardDeviation (in). Returns 0; 2 no buffer. */
OCUVEX_API int32_t OCUVEX_CALL gaussianNoise(ImageHandle* handle, int32_t* width, int32_t* height,
                                             PixelType* type, double mean,
                                             double standardDeviation);

/** Replace a one-channel image by salt-and-pepper noise: about half the pixels value1, the rest
 *  value2. IMAGE_REF (in/out), value1, value2 (in). Returns 0; 2 no buffer; 1 three channels. */
OCUVEX_API int32_t OCUVEX_CALL saltPepperNoise(ImageHandle* handle, int32_t* width,
                                               int32_t* height, PixelType* type, double value1,
                                               double value2);

/** Inpaint the pixels where mask is non-zero: IMAGE_REF image (in/out; type 0 or 16), IMAGE_REF
 *  mask (in; type 0, same size), radius (in), method (in: 0 Navier-Stokes, 1 Telea).
 *  Returns 0; 2 no buffer; 1 an image, mask or method OpenCV rejects (nothing changed). */
OCUVEX_API int32_t OCUVEX_CALL inpaint(ImageHandle* handle, int32_t* width, int32_t* height,
                                       PixelType* type, ImageHandle* maskHandle,
                                       int32_t* maskWidth, int32_t* maskHeight,
                                       PixelType* maskType, int32_t radius, int32_t method);

/* ===================================================================== regions ============== */

/** Crop to a rectangle: IMAGE_REF (in/out), corners (in: x1, y1, x2, y2; the larger coordinate of
 *  each pair is exclusive, equal ones mean one column or line). Returns 0; 13 rectangle not
 *  inside the image; 2 no data. */
OCUVEX_API int32_t OCUVEX_CALL cropImage(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, const int32_t* corners);

/** Keep pixels where the mask is non-zero, set the others to the background (0 converted to the
 *  image's type): IMAGE_REF image (in/out), IMAGE_REF mask (in; any type, converted to type 0; no
 *  buffer selects all). Returns 0; 8 width or height values differ; 1 masked copy failed; 2. */
OCUVEX_API int32_t OCUVEX_CALL ROIFromMask(ImageHandle* handle, int32_t* width, int32_t* height,
                                           PixelType* type, ImageHandle* maskHandle,
                                           int32_t* maskWidth, int32_t* maskHeight,
                                           PixelType* maskType);

/**
 * Line profile: IMAGE_REF (in, unchanged), line (in: x1, y1, x2, y2), connectivity (in: 4 or 8),
 * profile (out), count (out: number of samples). The caller provides room for
 * (max(|x2-x1|, |y2-y1|) + 1) positions for connectivity 8, (|x2-x1| + |y2-y1| + 1) for 4,
 * computed from the two points before clipping, times 3 samples for type 16, 1 otherwise.
 * Returns 0; 1 connectivity other than 4 or 8 (nothing written).
 */
OCUVEX_API int32_t OCUVEX_CALL extractLine(ImageHandle* handle, int32_t* width, int32_t* height,
                                           PixelType* type, const int32_t* line,
                                           int32_t connectivity, double* profile, int32_t* count);

/**
 * Contour table: IMAGE_REF input (in, type 0, unchanged), IMAGE_REF table (in/out: receives a
 * type-2 image of 2N lines and 3 + P columns; for contour i line 2i holds n, next, first child,
 * x0..x(n-1), line 2i+1 holds 0, previous, parent, y0..y(n-1); 65535 = none; zero padding).
 * Cells keep the low 16 bits: coordinates and counts above 65535 wrap.
 * Returns 0; 14 more than one channel; 7 not type 0; 15 no contour; 2 no buffer.
 */
OCUVEX_API int32_t OCUVEX_CALL calculateContours(ImageHandle* handle, int32_t* width,
                                                 int32_t* height, PixelType* type,
                                                 ImageHandle* tableHandle, int32_t* tableWidth,
                                                 int32_t* tableHeight, PixelType* tableType);

/**
 * Filled polygon mask: IMAGE_REF (in/out: width and height give the size; becomes a type-0 mask,
 * 255 on and inside the polygon), points (in/out: x, y pairs; the array holds at least four
 * integers, and its first four receive the bounding rectangle x1, y1, x2, y2 with x2, y2 one
 * past), pointCount (in), area, length (out). Logs "Contour area: <a> pixel" and
 * "Contour length: <l> pixel". Returns 0; 10 a point outside 0..width, 0..height (all outputs
 * still produced); 2 width, height or point count not positive (nothing written), or no data.
 */
OCUVEX_API int32_t OCUVEX_CALL maskFromContour(ImageHandle* handle, int32_t* width,
                                               int32_t* height, PixelType* type, int32_t* points,
                                               int32_t pointCount, double* area, double* length);

/**
 * Statistics of a one-channel image under an optional mask: IMAGE_REF image (in), IMAGE_REF mask
 * (in; handle 0 = whole image), mean, standardDeviation (population), minimum, maximum,
 * pixelCount (out). Logs "Min: ", "Max: ", "Mean: ", "StdDev: " lines.
 * Returns 0; 8 mask size differs; 14 more than one channel; 2 image without buffer.
 */
OCUVEX_API int32_t OCUVEX_CALL statistics(ImageHandle* handle, int32_t* width, int32_t* height,
                                          PixelType* type, ImageHandle* maskHandle,
                                          int32_t* maskWidth, int32_t* maskHeight,
                                          PixelType* maskType, double* mean,
                                          double* standardDeviation, double* minimum,
                                          double* maximum, double* pixelCount);

/* ===================================================================== image files ========== */

/** Read an image file: IMAGE_REF (in/out; handle may be 0; becomes type 0 for one-channel files,
 *  16 otherwise, samples reduced to 8 bits), path (in). Returns 0; 2 the file was not read. */
OCUVEX_API int32_t OCUVEX_CALL readImage(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, const char* path);

/** Write an image file, format from the extension: IMAGE_REF (in, unchanged), path (in),
 *  pngCompression (0..9), jpegQuality (0..100). Returns 0; 3 not written. */
OCUVEX_API int32_t OCUVEX_CALL writeImage(ImageHandle* handle, int32_t* width, int32_t* height,
                                          PixelType* type, const char* path,
                                          int32_t pngCompression, int32_t jpegQuality);

/* ===================================================================== capture streams ====== */

/** Open camera number camera into stream (in/out; what it held is released first). The
 *  environment variable OCUVEX_CAMERA_<camera>, when set, names a source to open instead.
 *  Returns 0; 9 not opened (stream 0). */
OCUVEX_API int32_t OCUVEX_CALL openCameraStream(StreamHandle* stream, int32_t camera);

/** Open a video file into stream (in/out; what it held is released first).
 *  Returns 0; 19 not opened (stream 0). */
OCUVEX_API int32_t OCUVEX_CALL openFileStream(StreamHandle* stream, const char* path);

/** Release the stream and set it to 0. Returns 0. */
OCUVEX_API int32_t OCUVEX_CALL closeStream(StreamHandle* stream);

/** Read the next frame of a stream into IMAGE_REF (in/out). Returns 0; 2 no frame (image
 *  unchanged). */
OCUVEX_API int32_t OCUVEX_CALL readImageFromCameraStream(const StreamHandle* stream,
                                                         ImageHandle* handle, int32_t* width,
                                                         int32_t* height, PixelType* type);

/** Read OpenCV capture property number property into value (out; 0 for a stream of 0).
 *  Returns 0. */
OCUVEX_API int32_t OCUVEX_CALL readPropertyFromCameraStream(const StreamHandle* stream,
                                                            int32_t property, double* value);

/** Set a capture property to *value (in), then write back the value now in effect (out).
 *  Returns 0. */
OCUVEX_API int32_t OCUVEX_CALL writePropertyFromCameraStream(const StreamHandle* stream,
                                                             int32_t property, double* value);

/** Open camera number camera for one frame into IMAGE_REF (in/out), then close it.
 *  Returns 0; 9 no camera ("no capture." on standard error) or no frame; 2. */
OCUVEX_API int32_t OCUVEX_CALL snapshot(ImageHandle* handle, int32_t* width, int32_t* height,
                                        PixelType* type, int32_t camera);

/* ===================================================================== video writing ======== */

/** Open a video writer into writer (in/out; what it held is finished and released first):
 *  path, fourcc text ("0" and "-1" special), framesPerSecond, frame width and height (read
 *  through pointers), isColour (non-zero for three-channel frames). Returns 0; 17 not created. */
OCUVEX_API int32_t OCUVEX_CALL openVideoWriter(WriterHandle* writer, const char* path,
                                               const char* fourcc, int32_t framesPerSecond,
                                               const int32_t* frameWidth,
                                               const int32_t* frameHeight, int32_t isColour);

/** Append IMAGE_REF (in, unchanged) as a frame. Returns 0; 2 image without buffer; 17 writer
 *  0; 16 frame size differs from the writer's; 12 channel count does not fit the colour flag. */
OCUVEX_API int32_t OCUVEX_CALL writeImageToVideoWriter(const WriterHandle* writer,
                                                       ImageHandle* handle, int32_t* width,
                                                       int32_t* height, PixelType* type);

/** Finish the file, release the writer and set it to 0. Returns 0. */
OCUVEX_API int32_t OCUVEX_CALL closeVideoWriter(WriterHandle* writer);

/** Pack the first four characters of text into a FourCC code (first character lowest); the
 *  texts "0" and "-1" give 0 and -1. Returns 0. */
OCUVEX_API int32_t OCUVEX_CALL fourCCStringToInt(const char* text, int32_t* code);

/** Unpack *code into exactly four bytes of buffer (no terminator written): 0 gives "0", -1
 *  gives "-1", others their bytes up to the first zero byte. Returns 0. */
OCUVEX_API int32_t OCUVEX_CALL fourCCIntToString(char* buffer, const int32_t* code);

/* ===================================================================== calibration ========== */

/**
 * Interactive camera calibration inside one call, in the window "Image View".
 *   camera (in): camera number, written as its signed decimal text. A text starting with a digit
 *     opens that camera (OCUVEX_CAMERA_<camera> in the environment names a video file or image
 *     sequence to open instead); a negative number's text ("-1") names, in the working directory,
 *     an image-list storage (XML/YAML, first node a sequence of image paths) or else a video file.
 *   outputFile (in): path of the calibration parameter file ("" = "CameraCalibration.xml");
 *     the extension picks OpenCV's storage format. A file that cannot be created is reported on
 *     standard error; the calibration still counts.
 *   pattern (in): "CHESSBOARD", "CIRCLES_GRID" or "ASYMMETRIC_CIRCLES_GRID" (case-sensitive).
 *   boardWidth, boardHeight (in): points per board row, and rows (inner corners of a chessboard).
 *   cameraMatrix (out, 9 values, row by row fx 0 cx / 0 fy cy / 0 0 1), distortionCoefficients
 *     (out, 5: k1 k2 p1 p2 k3), averageError (out, 1: RMS reprojection error in pixels): written
 *     after every successful calibration and never otherwise.
 *   autoRun (in): non-zero starts capturing at once and ends the call right after the first
 *     successful calibration, without any key.
 *   frameCount (in): views to collect before calibrating (lowered to the length of an image list).
 *   delay (in): milliseconds between two views taken from a camera or video; the key wait per
 *     image of an image list (at least 1 ms with autoRun).
 *   zeroTangentDist, fixPrincipalPoint (in): non-zero = on. aspectRatio (in): non-zero fixes
 *     fx/fy at 1 and is recorded in the parameter file.
 * Keys: g start capturing (camera or video), u switch the undistorted preview, Esc end; after an
 * image list has been calibrated its images are shown undistorted, any key shows the next one and
 * Esc, q or Q ends. The call blocks until the run ends; the square size is 225.
 * On Linux without a display (none of DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM set) an autoRun
 * call uses Qt's offscreen platform (it sets QT_QPA_PLATFORM=offscreen in the environment); any
 * other call writes one line on standard error and returns 1 before a window opens.
 * Logs the progress lines of the run on standard output; setting messages on standard error.
 * Returns 0 when the run ended calibrated; 1 otherwise (Esc before a calibration, capturing
 * restarted, the source ran out, an OpenCV error, no display); -1 invalid settings (no window was
 * opened, the arrays are untouched); 2 when a pointer argument is null (nothing happens).
 */
OCUVEX_API int32_t OCUVEX_CALL calibrateCamera(int32_t camera, const char* outputFile,
                                               const char* pattern, int32_t boardWidth,
                                               int32_t boardHeight, double* cameraMatrix,
                                               double* distortionCoefficients,
                                               double* averageError, int32_t autoRun,
                                               int32_t frameCount, int32_t delay,
                                               int32_t zeroTangentDist,
                                               int32_t fixPrincipalPoint, int32_t aspectRatio);

/**
 * Undistort IMAGE_REF (in/out) with the camera model that calibrateCamera returns: cameraMatrix
 * (in, 9 values row by row) and distortionCoefficients (in, k1 k2 p1 p2 k3). The result keeps the
 * image's size, pixel type, focal lengths and principal point; places that map from outside the
 * image become 0. The buffer is re-allocated.
 * Logs "cameraMatrix from undistort: " and "distCoeffs from undistort: " with each matrix in
 * OpenCV's text form.
 * Returns 0; 2 no buffer or a null pointer (nothing changed); 1 a camera model OpenCV cannot use
 * (non-finite values or a singular camera matrix; the image unchanged).
 */
OCUVEX_API int32_t OCUVEX_CALL undistort(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, const double* cameraMatrix,
                                         const double* distortionCoefficients);

#ifdef __cplusplus
}
#endif

#endif /* OCUVEX_H */
