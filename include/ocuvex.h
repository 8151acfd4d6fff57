/*
 * Ocuvex: image-processing operations for host programs, as plain C exports.
 *
 * This header is the whole interface. It compiles as C99, C11, C++98 and later. docs/reference.md
 * says the same at more length, with complete short programs ("Recipes").
 *
 * Image reference. A host keeps every image as four values and passes pointers to them with each
 * call:
 *
 *   ImageHandle handle;  address of the pixel buffer (0 = no buffer)
 *   int32_t     width;   pixels per line (OpenCV columns)
 *   int32_t     height;  number of lines (OpenCV rows)
 *   PixelType   type;    OCUVEX_GREY8 (0), OCUVEX_GREY16 (2), OCUVEX_FLOAT32 (5),
 *                        OCUVEX_FLOAT64 (6) or OCUVEX_BGR8 (16)
 *
 * These four pointers, always in this order, are an "image reference" (written IMAGE_REF in the
 * argument lists below). A pixel buffer holds `height` lines of `width` pixels with no gap between
 * lines; a pixel of several channels stores its channels one after the other.
 *
 * Write-back. Every operation that returns an image allocates a new buffer for it and frees the
 * old one. The handle value therefore changes after every such call, and a copy of an old handle
 * value is no longer valid. Re-read all four values after every call. The write-back itself can
 * fail with 2 (an empty result), 5 (a result type outside the five) or 4 (no memory): the image
 * is then as it was.
 *
 * Statuses. Every export returns a status code (enum ErrorCode; ocuvex_status_meaning gives its
 * one-line meaning); 0 is success. Each export lists the statuses it returns in the order it
 * checks them. Unless an export says otherwise, a failing call changes nothing of the caller's.
 * A required pointer argument that is null gives OCUVEX_NO_DATA (2) before anything changes.
 * No exception or OpenCV error leaves an export: one raised inside an operation gives
 * OCUVEX_ERROR (1).
 *
 * Handle checks. Right after the null-pointer check every export checks the handles it is given.
 * An image whose pixels it reads must have a handle of 0 or of a live buffer of the library, and
 * width x height x bytes per pixel must fit that buffer; an image it only replaces must have a
 * handle of 0 or of a live buffer; a stream or writer handle must be 0 or a live stream or writer.
 * Otherwise the call returns OCUVEX_BAD_HANDLE (20), changes nothing and writes one line to
 * standard error naming the export and the handle (freeMemory of such a handle returns 20 and
 * leaves it). allocateMemory's handle is output only and is not checked. The caller's remaining
 * duties: pointers to valid memory, arrays of the documented sizes, no two calls on one image,
 * stream or writer at the same time, and no copy of a handle kept after a call replaced or freed
 * it (its address may name a new buffer by then, which no check can tell from the right one).
 *
 * A type value outside the five that still fits its buffer is passed to OpenCV as it stands; where
 * OpenCV has no kernel for it (16-bit floating point in the arithmetic, blending and threshold
 * exports) the call returns OCUVEX_ERROR (1) with nothing changed.
 *
 * Console. Diagnostic lines go to standard output, one line per event, each written and flushed
 * whole. The environment variable OCUVEX_LOG is read once, at the library's first such line (not
 * when the library loads): off, 0, false or no, in any case, silence standard output, so a host
 * may set it first thing in main (setenv("OCUVEX_LOG", "off", 1); on Windows _putenv_s or
 * SetEnvironmentVariable, which both write the process's environment that the library reads).
 * Standard error (handle refusals, "no capture.", the calibration's messages) is never silenced.
 *
 * Concurrency. Calls on different images, streams and writers may run on different threads at
 * the same time; calls that share one image, stream or writer must not overlap, except calls that
 * only read the same image. Lines of concurrent calls never mix inside a line.
 *
 * Handles (images, capture streams, video writers) are 64-bit integers holding the address as a
 * signed integer widened to 64 bits: in a 32-bit process the sign-extended 32-bit address (only
 * the low half is used as the address), in a 64-bit process the full address.
 *
 * Loading by name. Every export has a function-pointer type, ocuvex_<export>_fn (for instance
 * ocuvex_canny_fn), for hosts that load the library at run time (dlopen/dlsym, LoadLibrary/
 * GetProcAddress). Defining OCUVEX_NO_PROTOTYPES before including this header leaves out the
 * prototypes and nothing else, so a host with functions of its own named like an export (its own
 * threshold or statistics) can still include it.
 *
 * Windows: Ocuvex.dll (32-bit and 64-bit) exports these functions under their plain names (no
 * leading underscore, no @n), __cdecl. Videos are MJPG AVI files only (no FFmpeg), cameras open
 * through DirectShow, and FreeLibrary leaves the DLL loaded until the process ends; the
 * reference's section "Windows" lists every difference.
 */
#ifndef OCUVEX_H
#define OCUVEX_H

#include <stdint.h>

/* The library's version; the shared library's file version is the same number. */
#define OCUVEX_VERSION_MAJOR 0
#define OCUVEX_VERSION_MINOR 4
#define OCUVEX_VERSION_PATCH 0
#define OCUVEX_VERSION_STRING "0.4.0"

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

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define OCUVEX_INLINE inline
#elif defined(_MSC_VER)
#define OCUVEX_INLINE __inline
#else
#define OCUVEX_INLINE __inline__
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
 * Pixel type: an OpenCV type code. The library allocates and converts these five.
 */
typedef int32_t PixelType;
#define OCUVEX_GREY8 0   /**< CV_8UC1: 8-bit unsigned, 1 channel (1 byte per pixel) */
#define OCUVEX_GREY16 2  /**< CV_16UC1: 16-bit unsigned, 1 channel (2 bytes) */
#define OCUVEX_FLOAT32 5 /**< CV_32FC1: 32-bit float, 1 channel (4 bytes) */
#define OCUVEX_FLOAT64 6 /**< CV_64FC1: 64-bit float, 1 channel (8 bytes) */
#define OCUVEX_BGR8 16   /**< CV_8UC3: 8-bit unsigned, 3 channels blue, green, red (3 bytes) */

/* resize's interpolation codes: OpenCV's cv::InterpolationFlags, passed unchanged. */
#define OCUVEX_INTER_NEAREST 0       /**< cv::INTER_NEAREST */
#define OCUVEX_INTER_LINEAR 1        /**< cv::INTER_LINEAR (bilinear) */
#define OCUVEX_INTER_CUBIC 2         /**< cv::INTER_CUBIC (bicubic) */
#define OCUVEX_INTER_AREA 3          /**< cv::INTER_AREA (pixel area relation) */
#define OCUVEX_INTER_LANCZOS4 4      /**< cv::INTER_LANCZOS4 (Lanczos over 8 x 8) */
#define OCUVEX_INTER_LINEAR_EXACT 5  /**< cv::INTER_LINEAR_EXACT (bit-exact bilinear) */
#define OCUVEX_INTER_NEAREST_EXACT 6 /**< cv::INTER_NEAREST_EXACT (bit-exact nearest) */

/* tintImage's colours (any other value keeps all three channels). */
#define OCUVEX_TINT_RED 0
#define OCUVEX_TINT_GREEN 1
#define OCUVEX_TINT_BLUE 2
#define OCUVEX_TINT_CYAN 3
#define OCUVEX_TINT_MAGENTA 4
#define OCUVEX_TINT_YELLOW 5

/* inpaint's methods: OpenCV's, passed unchanged. */
#define OCUVEX_INPAINT_NS 0    /**< cv::INPAINT_NS (Navier-Stokes) */
#define OCUVEX_INPAINT_TELEA 1 /**< cv::INPAINT_TELEA (Telea) */

/* extractLine's connectivity. */
#define OCUVEX_LINE_4 4 /**< horizontal and vertical steps only */
#define OCUVEX_LINE_8 8 /**< diagonal steps too */

/* Capture property numbers: OpenCV's cv::VideoCaptureProperties, passed unchanged (any other
 * number of OpenCV's is passed too). */
#define OCUVEX_CAP_PROP_POS_FRAMES 1   /**< cv::CAP_PROP_POS_FRAMES: position in frames */
#define OCUVEX_CAP_PROP_FRAME_WIDTH 3  /**< cv::CAP_PROP_FRAME_WIDTH */
#define OCUVEX_CAP_PROP_FRAME_HEIGHT 4 /**< cv::CAP_PROP_FRAME_HEIGHT */
#define OCUVEX_CAP_PROP_FPS 5          /**< cv::CAP_PROP_FPS: frames per second */
#define OCUVEX_CAP_PROP_FRAME_COUNT 7  /**< cv::CAP_PROP_FRAME_COUNT */

/* calibrateCamera's pattern texts (case-sensitive). */
#define OCUVEX_PATTERN_CHESSBOARD "CHESSBOARD"
#define OCUVEX_PATTERN_CIRCLES_GRID "CIRCLES_GRID"
#define OCUVEX_PATTERN_ASYMMETRIC_CIRCLES_GRID "ASYMMETRIC_CIRCLES_GRID"

/* morphology's operations and structuring-element shapes: OpenCV's cv::MorphTypes and
 * cv::MorphShapes, passed unchanged. */
#define OCUVEX_MORPH_ERODE 0         /**< cv::MORPH_ERODE */
#define OCUVEX_MORPH_DILATE 1        /**< cv::MORPH_DILATE */
#define OCUVEX_MORPH_OPEN 2          /**< cv::MORPH_OPEN: erode, then dilate */
#define OCUVEX_MORPH_CLOSE 3         /**< cv::MORPH_CLOSE: dilate, then erode */
#define OCUVEX_MORPH_GRADIENT 4      /**< cv::MORPH_GRADIENT: dilation minus erosion */
#define OCUVEX_MORPH_TOPHAT 5        /**< cv::MORPH_TOPHAT: image minus opening */
#define OCUVEX_MORPH_BLACKHAT 6      /**< cv::MORPH_BLACKHAT: closing minus image */
#define OCUVEX_MORPH_HITMISS 7       /**< cv::MORPH_HITMISS (type 0 only) */
#define OCUVEX_MORPH_SHAPE_RECT 0    /**< cv::MORPH_RECT */
#define OCUVEX_MORPH_SHAPE_CROSS 1   /**< cv::MORPH_CROSS */
#define OCUVEX_MORPH_SHAPE_ELLIPSE 2 /**< cv::MORPH_ELLIPSE */

/* convertColor's codes: OpenCV's cv::ColorConversionCodes, passed unchanged (only these). */
#define OCUVEX_COLOR_BGR_TO_RGB 4    /**< cv::COLOR_BGR2RGB: 16 -> 16 */
#define OCUVEX_COLOR_BGR_TO_GREY 6   /**< cv::COLOR_BGR2GRAY: 16 -> 0 */
#define OCUVEX_COLOR_GREY_TO_BGR 8   /**< cv::COLOR_GRAY2BGR: 0 -> 16 */
#define OCUVEX_COLOR_BGR_TO_YCRCB 36 /**< cv::COLOR_BGR2YCrCb: 16 -> 16 */
#define OCUVEX_COLOR_YCRCB_TO_BGR 38 /**< cv::COLOR_YCrCb2BGR: 16 -> 16 */
#define OCUVEX_COLOR_BGR_TO_HSV 40   /**< cv::COLOR_BGR2HSV: 16 -> 16, hue 0..179 */
#define OCUVEX_COLOR_BGR_TO_LAB 44   /**< cv::COLOR_BGR2Lab: 16 -> 16 */
#define OCUVEX_COLOR_BGR_TO_HLS 52   /**< cv::COLOR_BGR2HLS: 16 -> 16, hue 0..179 */
#define OCUVEX_COLOR_HSV_TO_BGR 54   /**< cv::COLOR_HSV2BGR: 16 -> 16 */
#define OCUVEX_COLOR_LAB_TO_BGR 56   /**< cv::COLOR_Lab2BGR: 16 -> 16 */
#define OCUVEX_COLOR_HLS_TO_BGR 60   /**< cv::COLOR_HLS2BGR: 16 -> 16 */

/* sobel's kernel size for the 3 x 3 Scharr filter (cv::FILTER_SCHARR). */
#define OCUVEX_KERNEL_SCHARR -1

/* autoThreshold's methods. */
#define OCUVEX_THRESH_OTSU 0     /**< cv::THRESH_OTSU */
#define OCUVEX_THRESH_TRIANGLE 1 /**< cv::THRESH_TRIANGLE */

/* adaptiveThreshold's methods: OpenCV's cv::AdaptiveThresholdTypes, passed unchanged. */
#define OCUVEX_ADAPTIVE_MEAN_C 0     /**< cv::ADAPTIVE_THRESH_MEAN_C: the block's mean */
#define OCUVEX_ADAPTIVE_GAUSSIAN_C 1 /**< cv::ADAPTIVE_THRESH_GAUSSIAN_C: Gaussian-weighted */

/* flipImage's modes. */
#define OCUVEX_FLIP_HORIZONTAL 0 /**< left and right swapped (cv::flip code 1) */
#define OCUVEX_FLIP_VERTICAL 1   /**< top and bottom swapped (cv::flip code 0) */
#define OCUVEX_FLIP_BOTH 2       /**< both (cv::flip code -1): a half turn */
#define OCUVEX_FLIP_ROTATE_90 3  /**< a quarter turn clockwise (cv::ROTATE_90_CLOCKWISE) */
#define OCUVEX_FLIP_ROTATE_180 4 /**< a half turn (cv::ROTATE_180) */
#define OCUVEX_FLIP_ROTATE_270 5 /**< a quarter turn back (cv::ROTATE_90_COUNTERCLOCKWISE) */

/** Status codes: one table for the whole library. Every export returns one of them. */
enum ErrorCode {
  OCUVEX_INVALID_SETTINGS = -1,  /**< calibration settings invalid; no window was opened */
  OCUVEX_OK = 0,                 /**< success */
  OCUVEX_ERROR = 1,              /**< an error inside the operation, caught; or not calibrated */
  OCUVEX_NO_DATA = 2,            /**< no data: a null pointer, an empty input, an empty result or
                                      nothing written back */
  OCUVEX_FILE_WRITE_ERROR = 3,   /**< an image file could not be written */
  OCUVEX_BAD_SIZE_OR_MEMORY = 4, /**< width or height not positive, or no memory */
  OCUVEX_BAD_PIXEL_TYPE = 5,     /**< pixel type not one of 0, 2, 5, 6, 16 */
  OCUVEX_TYPE_CHANGED = 6,   /**< the filtered image's type differs from the caller's type value */
  OCUVEX_NOT_TYPE_0 = 7,     /**< image is not of pixel type 0 */
  OCUVEX_MASK_SIZE = 8,      /**< mask size differs from image size */
  OCUVEX_NO_CAMERA = 9,      /**< camera not opened, or no frame from it */
  OCUVEX_POINT_OUTSIDE = 10, /**< a contour point lies outside the image */
  OCUVEX_BAD_WEIGHT = 11,    /**< a blending weight outside 0 to 1 */
  OCUVEX_TYPE_MISMATCH = 12, /**< the two images' pixel types (or channel counts) differ */
  OCUVEX_RECT_OUTSIDE = 13,  /**< rectangle not inside the image */
  OCUVEX_MULTI_CHANNEL = 14, /**< image has more than one channel */
  OCUVEX_NO_CONTOUR = 15,    /**< no contour found */
  OCUVEX_SIZE_MISMATCH = 16, /**< the two images' sizes differ */
  OCUVEX_NO_WRITER = 17,     /**< video writer not created, or no writer given */
  /* 18 is never returned. */
  OCUVEX_NO_VIDEO_FILE = 19,   /**< video file not opened */
  OCUVEX_BAD_HANDLE = 20,      /**< the handle does not name a live object of the library, or
                                    its image does not fit its buffer (one line on standard
                                    error) */
  OCUVEX_BAD_PARAMETER = 21,   /**< a by-value parameter outside the range its export documents */
  OCUVEX_UNSUPPORTED_TYPE = 22 /**< the image's pixel type is one of the five, but this export
                                    does not take it */
};

/** The one-line meaning of a status, as the table above gives it; a text for any other number
 *  too. Header only: no export, nothing to load. */
static OCUVEX_INLINE const char* ocuvex_status_meaning(int32_t status) {
  switch (status) {
    case OCUVEX_INVALID_SETTINGS: return "calibration settings invalid; no window was opened";
    case OCUVEX_OK: return "success";
    case OCUVEX_ERROR: return "an error inside the operation, caught; or not calibrated";
    case OCUVEX_NO_DATA:
      return "no data: a null pointer, an empty input, an empty result or nothing written back";
    case OCUVEX_FILE_WRITE_ERROR: return "an image file could not be written";
    case OCUVEX_BAD_SIZE_OR_MEMORY: return "width or height not positive, or no memory";
    case OCUVEX_BAD_PIXEL_TYPE: return "pixel type not one of 0, 2, 5, 6, 16";
    case OCUVEX_TYPE_CHANGED:
      return "the filtered image's type differs from the caller's type value";
    case OCUVEX_NOT_TYPE_0: return "image is not of pixel type 0";
    case OCUVEX_MASK_SIZE: return "mask size differs from image size";
    case OCUVEX_NO_CAMERA: return "camera not opened, or no frame from it";
    case OCUVEX_POINT_OUTSIDE: return "a contour point lies outside the image";
    case OCUVEX_BAD_WEIGHT: return "a blending weight outside 0 to 1";
    case OCUVEX_TYPE_MISMATCH: return "the two images' pixel types (or channel counts) differ";
    case OCUVEX_RECT_OUTSIDE: return "rectangle not inside the image";
    case OCUVEX_MULTI_CHANNEL: return "image has more than one channel";
    case OCUVEX_NO_CONTOUR: return "no contour found";
    case OCUVEX_SIZE_MISMATCH: return "the two images' sizes differ";
    case OCUVEX_NO_WRITER: return "video writer not created, or no writer given";
    case OCUVEX_NO_VIDEO_FILE: return "video file not opened";
    case OCUVEX_BAD_HANDLE:
      return "the handle does not name a live object of the library, or its image does not fit "
             "its buffer";
    case OCUVEX_BAD_PARAMETER: return "a by-value parameter outside the range its export documents";
    case OCUVEX_UNSUPPORTED_TYPE:
      return "the image's pixel type is one of the five, but this export does not take it";
    default: return "not a status of the library";
  }
}

/* matchTemplate's methods: OpenCV's cv::TemplateMatchModes numbers. */
#define OCUVEX_MATCH_SQDIFF_NORMED 1 /**< cv::TM_SQDIFF_NORMED, scored as 1 - R */
#define OCUVEX_MATCH_CCORR_NORMED 3  /**< cv::TM_CCORR_NORMED */
#define OCUVEX_MATCH_CCOEFF_NORMED 5 /**< cv::TM_CCOEFF_NORMED */

/* findEdges' polarities. */
#define OCUVEX_POLARITY_FALLING (-1) /**< values fall along the line */
#define OCUVEX_POLARITY_ANY 0        /**< rising and falling edges */
#define OCUVEX_POLARITY_RISING 1     /**< values rise along the line */

/* analyzeBlobs' connectivity. */
#define OCUVEX_CONNECTIVITY_4 4 /**< pixels touching by a side */
#define OCUVEX_CONNECTIVITY_8 8 /**< pixels touching by a side or a corner */

/* fitShape's shapes. */
#define OCUVEX_SHAPE_LINE 0      /**< cv::fitLine, DIST_L2 */
#define OCUVEX_SHAPE_CIRCLE 1    /**< least-squares circle */
#define OCUVEX_SHAPE_ELLIPSE 2   /**< cv::fitEllipse */
#define OCUVEX_SHAPE_RECTANGLE 3 /**< cv::minAreaRect */

/* measurePairs' polarities: which bars it measures. */
#define OCUVEX_PAIRS_DARK (-1) /**< a dark bar (a slot in a light plate): falling, then rising */
#define OCUVEX_PAIRS_ANY 0     /**< either, the first edge's sign opening each pair */
#define OCUVEX_PAIRS_LIGHT 1   /**< a light bar: rising, then falling */

/* measureBlobs' features: OCUVEX_BLOB_FEATURES doubles per blob, at these places. */
#define OCUVEX_BLOB_FEATURES 14
#define OCUVEX_BLOB_AREA 0            /**< pixel count */
#define OCUVEX_BLOB_CENTRE_X 1        /**< centroid column */
#define OCUVEX_BLOB_CENTRE_Y 2        /**< centroid row */
#define OCUVEX_BLOB_LEFT 3            /**< bounding box: first column */
#define OCUVEX_BLOB_TOP 4             /**< bounding box: first row */
#define OCUVEX_BLOB_WIDTH 5           /**< bounding box: columns */
#define OCUVEX_BLOB_HEIGHT 6          /**< bounding box: rows */
#define OCUVEX_BLOB_PERIMETER 7       /**< cv::arcLength of the outer contour, closed */
#define OCUVEX_BLOB_CIRCULARITY 8     /**< 4 pi area / perimeter^2 (0 for a perimeter of 0) */
#define OCUVEX_BLOB_ANGLE 9           /**< major axis, degrees, -90..90, positive towards +y */
#define OCUVEX_BLOB_MAJOR_AXIS 10     /**< full major axis of the ellipse of equal moments */
#define OCUVEX_BLOB_MINOR_AXIS 11     /**< full minor axis of that ellipse */
#define OCUVEX_BLOB_TOUCHES_BORDER 12 /**< 1 when the blob reaches the image's border, else 0 */
#define OCUVEX_BLOB_HOLES 13          /**< inner contours (holes) */

/* The drawing exports' thickness of a filled shape, and drawPolygon's outlines. */
#define OCUVEX_FILLED (-1)      /**< cv::FILLED: the shape's inside too */
#define OCUVEX_POLYGON_OPEN 0   /**< the last point not joined to the first */
#define OCUVEX_POLYGON_CLOSED 1 /**< the last point joined to the first */

/* drawOverlay's items: OCUVEX_OVERLAY_ITEM_VALUES doubles each (kind, g0..g5, blue, green, red,
 * thickness, spare), the kinds, the marker types (cv::MarkerTypes' numbers) and a text's
 * background. */
#define OCUVEX_OVERLAY_ITEM_VALUES 12      /**< doubles per item */
#define OCUVEX_OVERLAY_LINE 0              /**< x0 y0 x1 y1 (drawLine) */
#define OCUVEX_OVERLAY_CIRCLE 1            /**< centre x, y, radius (drawCircle) */
#define OCUVEX_OVERLAY_RECTANGLE 2         /**< left top width height (drawRectangle) */
#define OCUVEX_OVERLAY_ROTATED_RECTANGLE 3 /**< centre x, y, width, height, angle (degrees) */
#define OCUVEX_OVERLAY_MARKER 4            /**< x y size markerType (cv::drawMarker) */
#define OCUVEX_OVERLAY_TEXT 5              /**< x y scale background (drawText) */
#define OCUVEX_OVERLAY_ARROW 6             /**< x0 y0 x1 y1 tipLength (cv::arrowedLine) */
#define OCUVEX_MARKER_CROSS 0              /**< cv::MARKER_CROSS: + */
#define OCUVEX_MARKER_TILTED_CROSS 1       /**< cv::MARKER_TILTED_CROSS: x */
#define OCUVEX_MARKER_STAR 2               /**< cv::MARKER_STAR: + and x */
#define OCUVEX_MARKER_DIAMOND 3            /**< cv::MARKER_DIAMOND */
#define OCUVEX_MARKER_SQUARE 4             /**< cv::MARKER_SQUARE */
#define OCUVEX_MARKER_TRIANGLE_UP 5        /**< cv::MARKER_TRIANGLE_UP */
#define OCUVEX_MARKER_TRIANGLE_DOWN 6      /**< cv::MARKER_TRIANGLE_DOWN */
#define OCUVEX_TEXT_PLAIN 0                /**< the text alone */
#define OCUVEX_TEXT_BOXED 1                /**< the text on its box in the inverse colour */

/* readCodes' and makeCode's formats: bits of a set, the library's own numbers, never changed. */
#define OCUVEX_CODE_QR 1                   /**< QR code (ZBar; written with libqrencode) */
#define OCUVEX_CODE_DATA_MATRIX 2          /**< Data Matrix, ECC 200 (libdmtx) */
#define OCUVEX_CODE_EAN_13 4               /**< EAN-13 (ZBar; written by the library) */
#define OCUVEX_CODE_EAN_8 8                /**< EAN-8 (ZBar) */
#define OCUVEX_CODE_UPC_A 16               /**< UPC-A (ZBar) */
#define OCUVEX_CODE_UPC_E 32               /**< UPC-E (ZBar) */
#define OCUVEX_CODE_CODE_128 64            /**< Code 128 (ZBar; written by the library) */
#define OCUVEX_CODE_CODE_39 128            /**< Code 39 (ZBar) */
#define OCUVEX_CODE_CODE_93 256            /**< Code 93 (ZBar) */
#define OCUVEX_CODE_INTERLEAVED_2_OF_5 512 /**< Interleaved 2 of 5 (ZBar) */
#define OCUVEX_CODE_CODABAR 1024           /**< Codabar (ZBar) */
#define OCUVEX_CODE_DATABAR 2048           /**< GS1 DataBar and DataBar Expanded (ZBar) */

/* findShape's polarities, and the values of one pose it gives. */
#define OCUVEX_SHAPE_POLARITY_SAME 0  /**< the contrast as in the model */
#define OCUVEX_SHAPE_POLARITY_WHOLE 1 /**< the whole contrast may be reversed */
#define OCUVEX_SHAPE_POLARITY_EACH 2  /**< each point's contrast may be reversed */
#define OCUVEX_POSE_VALUES 5          /**< x, y, angle, scale, score */
/* readText's layouts: Tesseract's page segmentation modes of the same numbers. */
#define OCUVEX_LAYOUT_BLOCK 6   /**< one block of text, lines of one size */
#define OCUVEX_LAYOUT_LINE 7    /**< one line of text */
#define OCUVEX_LAYOUT_WORD 8    /**< one word */
#define OCUVEX_LAYOUT_SPARSE 11 /**< as many words as can be found, in no particular layout */

#ifndef OCUVEX_NO_PROTOTYPES

/* ===================================================================== buffers and values == */

/**
 * Allocate an uninitialised buffer for an image of the given size and type.
 *   handle (out) receives the address; its previous value is overwritten without being freed.
 *   width, height, type (in).
 * Logs "allocated memory for <bits> bits for a type <type> image at pointer <h>".
 * Returns, in the order checked:
 *   2   a null pointer (nothing changed)
 *   5   a type outside the five (handle unchanged)
 *   4   width or height not positive (handle unchanged)
 *   4   a byte count beyond 2^31-1, or no memory (handle 0)
 *   0   allocated
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL allocateMemory(ImageHandle* handle, int32_t* width, int32_t* height,
                                              PixelType* type);

/**
 * Free an image buffer and set the handle to 0.
 *   handle (in/out) may be null.
 * Logs "memory freed which was allocated at pointer <h>".
 * Returns, in the order checked:
 *   20  a refused handle (left as it is)
 *   0   a null pointer or a handle of 0: nothing to free, nothing logged
 *   0   freed, handle 0
 *   1   freeing failed (handle unchanged)
 */
OCUVEX_API int32_t OCUVEX_CALL freeMemory(ImageHandle* handle);

/**
 * Fill an image from the caller's array, (re)creating its buffer: IMAGE_REF (in/out), values (in)
 * with the layout of a buffer of that width, height and type. A handle of 0 creates the image.
 * Logs the view line of the old handle, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer of the image reference (nothing changed)
 *   20  a refused handle
 *   2   values null, or width or height not positive (nothing changed)
 *   5   a type outside the five (nothing changed)
 *   4   no memory (nothing changed)
 *   0   stored
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL setValues(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, const void* values);

/**
 * Copy an image's pixels into the caller's array: IMAGE_REF (in; width, height and type are
 * written back unchanged), values (out) with room for width x height x bytes per pixel.
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer of the image reference (nothing changed)
 *   20  a refused handle
 *   2   values null (nothing changed)
 *   2   the image has no buffer (width and height set to 0, type and array unchanged)
 *   0   copied
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL getValues(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, void* values);

/* ===================================================================== pixel types ========== */

/**
 * Convert an image to another of the five pixel types: IMAGE_REF (in/out), target type (in).
 * Integer types map linearly (cv::Mat::convertTo) onto the whole float range -3.4e38..3.4e38 (type
 * 5) or -1.79e308..1.79e308 (type 6) and back, so a round trip restores integer values (for float
 * images with the ordinary values 0..255, fill a type-5 image with setValues instead); 16-bit
 * values become 8-bit by /256; three-channel images go through one-channel 8-bit (OpenCV's grey
 * weights, cv::cvtColor with cv::COLOR_BGR2GRAY and back).
 * The buffer is re-allocated, also for the same type.
 * Logs "Starting conversion from type <s> to type <t>" per conversion step (nested ones too),
 * then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer (nothing changed)
 *   20  a refused handle
 *   2   a pair of types that is not converted, or an image without buffer (nothing changed)
 *   4   no memory (nothing changed)
 *   0   converted
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL typeCast(ImageHandle* handle, int32_t* width, int32_t* height,
                                        PixelType* type, PixelType targetType);

/* ===================================================================== library information == */

/**
 * Write the library notice (40 Latin-1 characters and a zero byte) into text, which holds at
 * least 41 bytes.
 * Returns, in the order checked:
 *   2   text is null
 *   0   written
 */
OCUVEX_API int32_t OCUVEX_CALL copyright(char* text);

/** Store twice value, cut to its low 16 bits, through result (nothing when result is null).
 *  Reports no status: the return value is value itself. */
OCUVEX_API int32_t OCUVEX_CALL WinWORD(int32_t value, uint16_t* result);

/**
 * Reserved entry point.
 * Returns, in the order checked:
 *   1   always
 */
OCUVEX_API int32_t OCUVEX_CALL opticalCharacterRecognition(void);

/* ===================================================================== arithmetic =========== */

/**
 * addImages, subtractImages, multiplyImages, divideImages: one family with the same arguments,
 * checks and statuses (cv::add, cv::subtract, cv::multiply, cv::divide).
 *   IMAGE_REF first (in/out): one-channel operand of type 0, 2, 5 or 6; receives the result (same
 *     width, height and type, new buffer).
 *   IMAGE_REF second (in, never changed): optional; absent when its handle pointer is null (none
 *     of its four values is read) or its handle is 0 (then it is viewed and logged once); an
 *     absent second image stands as 0 for add/subtract and 1 for multiply/divide.
 *   scalar (in): every element takes the scalar as the first image's type stores it (rounded to
 *     nearest and saturated to 0..255 or 0..65535 for types 0 and 2, a 32-bit float for type 5).
 * result = op(op(first, second), scalar), each step saturated on its own (integer types).
 * An element divided by 0 gives 0 for every pixel type, floating-point ones included.
 * Logs one view line per image, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer of the first image, or of a second image whose handle is not 0
 *   20  a refused handle
 *   14  the first image has more than one channel
 *   1   a 16-bit floating-point type value (7, or 7 with more channels) on a buffer it fits:
 *       OpenCV has no kernel for it
 *   12  the two types (depth and channels) differ
 *   16  the two sizes differ (also for a first image without buffer)
 *   2   an empty result
 *   5   a result type outside the five
 *   4   no memory
 *   0   computed
 *   1   an error raised inside, caught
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
 * Blend (cv::addWeighted): first = saturate(weight1 * first + weight2 * second), rounded for
 * integer types; no constant term, and the weights need not add up to 1.
 *   IMAGE_REF first (in/out; same width, height and type, new buffer), weight1 (in),
 *   IMAGE_REF second (in, required, never changed), weight2 (in).
 * Logs the view lines of both images, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   12  the types differ
 *   11  a weight outside 0..1 or not a number
 *   16  the sizes differ
 *   1   a 16-bit floating-point type value (7, or 7 with more channels) on a buffer it fits:
 *       OpenCV has no kernel for it
 *   2   nothing to write back (no buffers)
 *   5   a result type outside the five
 *   4   no memory
 *   0   blended
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL overlayImages(ImageHandle* handle, int32_t* width, int32_t* height,
                                             PixelType* type, double weight1, ImageHandle* handle2,
                                             int32_t* width2, int32_t* height2, PixelType* type2,
                                             double weight2);

/**
 * Tint: the image is converted to type 16 (as typeCast converts) and keeps only the channels of
 * colour (cv::multiply by a per-channel factor of 0 or 1): OCUVEX_TINT_RED (0), _GREEN (1),
 * _BLUE (2), _CYAN (3), _MAGENTA (4), _YELLOW (5); any other value keeps all three; the other
 * channels become 0. IMAGE_REF (in/out; becomes type 16, new buffer), colour (in).
 * Logs the view line, the conversion lines, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   2   an image without buffer or a type that is not converted
 *   4   no memory
 *   0   tinted
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL tintImage(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, int32_t colour);

/* ===================================================================== invert and threshold = */

/**
 * Invert (cv::subtract from the type's maximum; a product by -1 for floats): 255 - v (type 0 and
 * each channel of 16), 65280 - v saturated at 0 (type 2), -v (types 5, 6). IMAGE_REF (in/out; same
 * width, height and type, new buffer). For the integer types the maximum comes from a conversion
 * of 8-bit 255, which logs its line.
 * Logs the view line, the conversion line (integer types), then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   2   an image without buffer or a type outside the five
 *   4   no memory
 *   0   inverted
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL invert(ImageHandle* handle, int32_t* width, int32_t* height,
                                      PixelType* type);

/**
 * Threshold (cv::inRange): the image becomes a type-0 mask of the same width and height, 255
 * where lower <= v <= upper, else 0. Bounds beyond the type's range are clamped to it (0..255 for
 * type 0, 0..65535 for type 2, -3.4e38..3.4e38 for type 5); for integer types OpenCV rounds the
 * bounds to the nearest integers. A lower bound above the upper one, or a bound that is not a
 * number, gives an all-0 mask. IMAGE_REF (in/out; becomes type 0, new buffer), lower, upper (in).
 * Logs the view line, "Starting conversion from type 0 to type 0" for the mask, then the
 * write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   14  more than one channel
 *   1   a 16-bit floating-point type value (7, or 7 with more channels) on a buffer it fits:
 *       OpenCV has no kernel for it
 *   2   nothing to write back (no buffer)
 *   4   no memory
 *   0   thresholded
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL threshold(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, double lower, double upper);

/* ===================================================================== filters ============== */

/**
 * Box blur in place (cv::blur: normalised box, anchor at the centre, cv::BORDER_REFLECT_101):
 * the pixels of the same buffer change; handle, width, height and type are not written.
 * IMAGE_REF (in/out pixels), kernel width, kernel height (in, at least 1).
 * Logs only the view line.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   2   an image without buffer
 *   1   a kernel side below 1
 *   1   a kernel side beyond twice the image's side plus one, or a kernel whose line buffers
 *       ((width + kernel width) x channels x 8 + 256 bytes, times kernel height + 1) would pass
 *       2^31-1 bytes
 *   0   blurred
 *   6   blurred, but the filtered type differs from the type value, which holds bits beyond
 *       OpenCV's type bits (reported after filtering: the pixels have changed)
 *   1   an error inside the filter, caught (pixels unchanged)
 */
OCUVEX_API int32_t OCUVEX_CALL blur(ImageHandle* handle, int32_t* width, int32_t* height,
                                    PixelType* type, int32_t kernelWidth, int32_t kernelHeight);

/**
 * Canny edges (cv::Canny, aperture 3, L1 norm) of the image converted to type 0 first (as
 * typeCast converts): IMAGE_REF (in/out; becomes type 0, same width and height, 255 on edges, 0
 * elsewhere), threshold1, threshold2 (in, either order: the smaller links edges, the larger
 * starts them).
 * Logs the view line, the conversion line, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   2   an image without buffer or a type that is not converted
 *   4   no memory
 *   0   edges found
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL canny(ImageHandle* handle, int32_t* width, int32_t* height,
                                     PixelType* type, double threshold1, double threshold2);

/**
 * Resize (cv::resize): IMAGE_REF (in/out; width and height become the new ones, type kept, new
 * buffer), newWidth, newHeight (in, read through pointers, never written), interpolation (in:
 * OCUVEX_INTER_NEAREST 0, _LINEAR 1, _CUBIC 2, _AREA 3, _LANCZOS4 4, _LINEAR_EXACT 5,
 * _NEAREST_EXACT 6).
 * Logs the view line, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer (newWidth and newHeight included)
 *   20  a refused handle
 *   2   an image without buffer
 *   1   a new width or height below 1, or an interpolation outside 0..6
 *   5   a type outside the five
 *   4   a result beyond 2^31-1 bytes, or no memory
 *   0   resized
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL resize(ImageHandle* handle, int32_t* width, int32_t* height,
                                      PixelType* type, const int32_t* newWidth,
                                      const int32_t* newHeight, int32_t interpolation);

/* ===================================================================== noise and inpainting = */

/**
 * Replace the image by normal noise (cv::randn) of the same size and type: every element of every
 * channel is an independent draw, rounded and clamped to the type's range for integer types. The
 * image's own pixels do not enter the result. Draws come from OpenCV's per-thread generator
 * (cv::theRNG), never seeded. IMAGE_REF (in/out; new buffer), mean, standardDeviation (in).
 * Logs the view line, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   4   no memory
 *   0   replaced
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL gaussianNoise(ImageHandle* handle, int32_t* width, int32_t* height,
                                             PixelType* type, double mean,
                                             double standardDeviation);

/**
 * Replace a one-channel image by salt-and-pepper noise of the same size and type: each pixel
 * draws r uniformly (cv::randu) from 0 to below 255 and becomes value1 where r < 128, else value2
 * (128 of the 255 integer draws give value1). Values are stored as the type stores them (rounded
 * and clamped for integer types). IMAGE_REF (in/out; new buffer), value1, value2 (in).
 * Logs the view line, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   2   an image without buffer
 *   1   more than one channel
 *   5   a type outside the five
 *   4   no memory
 *   0   replaced
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL saltPepperNoise(ImageHandle* handle, int32_t* width, int32_t* height,
                                               PixelType* type, double value1, double value2);

/**
 * Inpaint (cv::inpaint) the pixels where mask is non-zero, from their surroundings: IMAGE_REF
 * image (in/out; type 0 or 16, same size and type, new buffer), IMAGE_REF mask (in, never changed;
 * type 0, same size), radius (in, pixels), method (in: OCUVEX_INPAINT_NS 0 Navier-Stokes,
 * OCUVEX_INPAINT_TELEA 1 Telea). An image 1 pixel high or wide (OpenCV's inpainting reads
 * outside its own buffers there and gives values that differ from call to call) is restored as
 * the middle of three equal lines: image and mask repeated once on either side across the line
 * (cv::BORDER_REPLICATE), inpainted, and cut back; the same input always gives the same result.
 * Logs the view lines of the image, then of the mask, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   2   an image without buffer
 *   1   an image of another type, a mask of another type or size (or without buffer), or another
 *       method
 *   4   no memory
 *   0   inpainted
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL inpaint(ImageHandle* handle, int32_t* width, int32_t* height,
                                       PixelType* type, ImageHandle* maskHandle, int32_t* maskWidth,
                                       int32_t* maskHeight, PixelType* maskType, int32_t radius,
                                       int32_t method);

/* ===================================================================== regions ============== */

/*
 * Corner rectangle: four int32 x1, y1, x2, y2, two opposite corners in either order (x along a
 * line, y in lines, both from 0). The larger coordinate of each pair lies one past the last column
 * or line covered; equal coordinates mean one column or line. cropImage reads this form and
 * maskFromContour writes it.
 */

/**
 * Crop to a corner rectangle.
 *   IMAGE_REF (in/out): on success holds the crop, width and height those of the rectangle, type
 *     kept (any type).
 *   corners (in): x1, y1, x2, y2 as above; read only.
 * On every failure the image is unchanged.
 * Logs the view line, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer (corners included)
 *   20  a refused handle
 *   13  the rectangle is not inside the image (also for an image without buffer)
 *   5   a type outside the five: the crop's buffer cannot be allocated
 *   4   no memory
 *   0   cropped
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL cropImage(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, const int32_t* corners);

/**
 * Keep the pixels where the mask is non-zero, set the others to the background (cv::Mat::copyTo
 * with a mask).
 *   IMAGE_REF image (in/out): on success the masked image, same width, height and type.
 *   IMAGE_REF mask (in, never changed): converted to type 0 first (a colour mask through its grey
 *     value); a mask without buffer, or of a type outside the five, selects every pixel. Its width
 *     and height values must equal the image's.
 * The background is the 8-bit value 0 converted to the image's type: 0 for types 0, 2 and 16,
 * -3.4e38 for type 5, -1.79e308 for type 6.
 * The image is unchanged on every failure.
 * Logs the view lines of image and mask, the mask's conversion line (to type 0), the
 * background's (from type 0), then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   8   the width or height values differ
 *   2   nothing to write back
 *   5   a type outside the five
 *   4   no memory
 *   0   masked
 *   1   the masked copy failed (for instance an image without buffer against a mask with one)
 */
OCUVEX_API int32_t OCUVEX_CALL ROIFromMask(ImageHandle* handle, int32_t* width, int32_t* height,
                                           PixelType* type, ImageHandle* maskHandle,
                                           int32_t* maskWidth, int32_t* maskHeight,
                                           PixelType* maskType);

/**
 * Line profile: the pixel values met from (x1, y1) to (x2, y2), both ends included, in walk order
 * (cv::LineIterator), the line clipped to the image.
 *   IMAGE_REF (in, unchanged).
 *   line (in): x1, y1, x2, y2.
 *   connectivity (in): OCUVEX_LINE_8 (diagonal steps) or OCUVEX_LINE_4 (horizontal and vertical
 *     steps only).
 *   profile (out): raw values as doubles, unscaled; one per position, three (blue, green, red)
 *     for type 16, none for a type outside the five. Nothing beyond count samples is written.
 *   count (out): number of samples written.
 * The caller provides room in profile for (max(|x2-x1|, |y2-y1|) + 1) positions for connectivity
 * 8, (|x2-x1| + |y2-y1| + 1) for 4, computed from the two points before clipping, times 3 for type
 * 16 and 1 otherwise. Nothing is written on a failure.
 * Logs only the view line.
 * Returns, in the order checked:
 *   2   a null pointer (line, profile and count included)
 *   20  a refused handle
 *   1   connectivity other than 4 or 8
 *   0   sampled (also with 0 samples for a line that misses the image or an image without buffer)
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL extractLine(ImageHandle* handle, int32_t* width, int32_t* height,
                                           PixelType* type, const int32_t* line,
                                           int32_t connectivity, double* profile, int32_t* count);

/**
 * Contour table: the outlines of all foreground (non-zero) regions with their nesting, as
 * cv::findContours gives them (cv::RETR_TREE: all contours with the full hierarchy;
 * cv::CHAIN_APPROX_SIMPLE: straight runs reduced to their end points).
 *   IMAGE_REF input (in, unchanged): type 0.
 *   IMAGE_REF table (in/out): receives a type-2 image of 2N lines and 3 + P columns (N contours, P
 *     the largest point count); its previous buffer, if any, is freed; a handle of 0 is accepted.
 *     Contour i, in OpenCV's order, fills two lines:
 *       line 2i:     n, next at the same level, first child, x of points 0..n-1, then 0s
 *       line 2i + 1: 0, previous at the same level, parent,  y of points 0..n-1, then 0s
 *     Links are contour indices; 65535 means none.
 * Cells keep the low 16 bits of their values: coordinates and counts above 65535 wrap.
 * On every failure both images are unchanged.
 * Logs the input's view line, then the table's write-back lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   14  the input has more than one channel
 *   7   the input is not of type 0
 *   2   the input has no buffer
 *   15  no contour found
 *   5   the table's buffer cannot be allocated (a table beyond the limits)
 *   4   no memory
 *   0   table written
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL calculateContours(ImageHandle* handle, int32_t* width,
                                                 int32_t* height, PixelType* type,
                                                 ImageHandle* tableHandle, int32_t* tableWidth,
                                                 int32_t* tableHeight, PixelType* tableType);

/**
 * Filled polygon mask with its measures (cv::drawContours filled, cv::contourArea,
 * cv::arcLength).
 *   IMAGE_REF (in/out): only the width and height values are read; on return the image is a
 *     type-0 mask of that size, 255 on and inside the polygon (8-connected outline), 0 elsewhere,
 *     parts outside the image clipped.
 *   points (in/out): pointCount pairs x, y in polygon order, closed (the last point joins the
 *     first). The array holds at least four integers, also for one point: its first four receive
 *     the bounding rectangle x1, y1, x2, y2 in corner form (x2, y2 one past the largest x, y,
 *     held at 2147483647 when that is the largest), the form cropImage reads.
 *   pointCount (in): number of points.
 *   area (out): the polygon's geometric area in square pixels, not oriented (cv::contourArea),
 *     not the number of mask pixels, which also counts the outline's pixels.
 *   length (out): perimeter of the closed polygon in pixels.
 * A point is in range when 0 <= x <= width and 0 <= y <= height (one past the last column and
 * line still counts).
 * Logs "Contour area: <area> pixel" and "Contour length: <length> pixel", then the write-back's
 * lines.
 * Returns, in the order checked:
 *   2   a null pointer (nothing written, nothing logged)
 *   20  a refused handle
 *   2   width or height not above 0, or pointCount below 1 (nothing written, nothing logged)
 *   4   the mask's buffer cannot be allocated (nothing written, nothing logged)
 *   10  a point outside 0 <= x <= width, 0 <= y <= height: mask, rectangle, area, length and
 *       lines all still produced
 *   0   mask and measures produced
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL maskFromContour(ImageHandle* handle, int32_t* width, int32_t* height,
                                               PixelType* type, int32_t* points, int32_t pointCount,
                                               double* area, double* length);

/**
 * Statistics of a one-channel image (raw values, any one-channel type) under an optional mask
 * (cv::meanStdDev and cv::minMaxLoc with the mask).
 *   IMAGE_REF image (in, unchanged).
 *   IMAGE_REF mask (in, unchanged): a handle of 0 measures the whole image; otherwise converted to
 *     type 0 first (a colour mask through its grey value) and a pixel is measured where the
 *     converted mask is not 0.
 *   mean, standardDeviation (out): of the measured pixels; the deviation in population form
 *     (divided by the number of pixels).
 *   minimum, maximum (out): smallest and largest measured value.
 *   pixelCount (out): number of measured pixels.
 * Note the order: mean and deviation come before minimum and maximum.
 * On every failure no output is written and no measure is logged.
 * Logs the view lines of image and mask, the mask's conversion line (also for a type-0 mask), then
 * "Min: <v>", "Max: <v>", "Mean: <v>", "StdDev: <v>".
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   8   the image's width or height value differs from the mask's size (a mask of a type outside
 *       the five has size 0 x 0)
 *   14  the image has more than one channel
 *   2   the image has no buffer
 *   0   measured
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL statistics(ImageHandle* handle, int32_t* width, int32_t* height,
                                          PixelType* type, ImageHandle* maskHandle,
                                          int32_t* maskWidth, int32_t* maskHeight,
                                          PixelType* maskType, double* mean,
                                          double* standardDeviation, double* minimum,
                                          double* maximum, double* pixelCount);

/* ===================================================================== image files ========== */

/**
 * Read an image file into an image, replacing what it held (cv::imread with
 * cv::IMREAD_ANYCOLOR).
 *   IMAGE_REF (in/out): the handle may be 0 on entry; on success the old buffer is freed and the
 *     four values describe the file: type 0 for a file the decoder reports as one channel, 16
 *     (blue, green, red) for every other file; samples are reduced to 8 bits and an alpha
 *     channel is dropped.
 *   path (in): the file, as OpenCV's codecs read it (the format is recognised from the content).
 * Logs the view line of the old handle, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer (path included): the image is unchanged
 *   20  a refused handle
 *   2   the file was not read (missing, unreadable, not an image, decoder error): the image is
 *       unchanged
 *   5   a decoded type outside the five (image unchanged)
 *   4   no memory (image unchanged)
 *   0   read
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL readImage(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, const char* path);

/**
 * Write an image into a file (cv::imwrite); the file name's extension selects the format.
 *   IMAGE_REF (in): never changed, the buffer is not re-allocated.
 *   path (in): the file to create or overwrite.
 *   pngCompression (in): PNG compression level, 0..9 (cv::IMWRITE_PNG_COMPRESSION); jpegQuality
 *     (in): JPEG quality, 0..100 (cv::IMWRITE_JPEG_QUALITY). Both are always passed to the
 *     encoder, which uses the one that concerns it.
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (path included)
 *   20  a refused handle
 *   3   not written: no encoder for the extension, the file could not be created (for example in
 *       a folder that does not exist), the encoder failed (a type it does not take), or the image
 *       has no buffer
 *   0   written
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL writeImage(ImageHandle* handle, int32_t* width, int32_t* height,
                                          PixelType* type, const char* path, int32_t pngCompression,
                                          int32_t jpegQuality);

/* ===================================================================== capture streams ====== */

/*
 * A stream handle holds a capture stream (a cv::VideoCapture on a camera or a video file) that
 * the library opened. Set it to 0 before its first use; opening into it releases what it held
 * first, whatever the outcome; closeStream releases it. Calls on one stream must not overlap.
 *
 * Cameras without hardware: opening camera number <n> (openCameraStream, snapshot, and the
 * calibration's camera) first looks at the environment variable OCUVEX_CAMERA_<n>, for example
 * OCUVEX_CAMERA_0. When it is set, its value is opened as OpenCV opens a source by name (a video
 * file, an image sequence pattern such as frames/%03d.png, a stream address) in place of the
 * device.
 *
 * Opening by camera number probes OpenCV's capture backends and may take a noticeable time (about
 * 100 ms where no device exists); snapshot pays it on every call.
 *
 * Industrial cameras (GigE Vision, through Aravis): OCUVEX_CAMERA_<n> set to aravis:<id> (an
 * address such as aravis:192.168.1.20, a device id Vendor-Model-Serial, a serial or a user id)
 * opens that camera, and camera numbers 2100 + k open the k-th camera Aravis lists (listing waits
 * about a second); numbers below 2100 never look for them. On Linux Aravis is loaded when the
 * first such camera opens (libaravis-0.8.so.0): without it these cameras do not open (9, with one
 * line on standard error saying what is missing), as on Windows, whose DLL has no Aravis yet. A
 * frame read waits at most max(1 s, 3 frame periods); a camera that has gone gives 9 on every
 * further read at once, and closeStream releases it without waiting. Their properties are listed
 * in docs/reference.md (region, frame rate, exposure, gain, black level, gamma, pixel format,
 * trigger, buffer count).
 */

/**
 * Open camera number camera (OpenCV's numbering, 0 the first camera) into stream (in/out).
 * Returns, in the order checked:
 *   2   stream is null
 *   20  a refused stream handle
 *   9   not opened (stream 0; what it held is released)
 *   0   opened
 *   1   OpenCV raised an error while opening (stream 0)
 */
OCUVEX_API int32_t OCUVEX_CALL openCameraStream(StreamHandle* stream, int32_t camera);

/**
 * Open a video file (or anything OpenCV opens by name) into stream (in/out).
 * Returns, in the order checked:
 *   2   stream or path is null
 *   20  a refused stream handle
 *   19  not opened (stream 0; what it held is released)
 *   0   opened
 *   1   OpenCV raised an error while opening (stream 0)
 */
OCUVEX_API int32_t OCUVEX_CALL openFileStream(StreamHandle* stream, const char* path);

/**
 * Release the stream (nothing for 0) and set it to 0; closing twice is harmless.
 * Returns, in the order checked:
 *   2   stream is null
 *   20  a refused stream handle
 *   0   released
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL closeStream(StreamHandle* stream);

/**
 * Read the next frame of a stream (camera or file) into an image.
 *   stream (in, not changed); IMAGE_REF (in/out): receives the frame as the capture delivers it
 *   (type 16 for usual cameras and video files).
 * Logs the view line of the old handle, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused stream or image handle
 *   2   stream 0
 *   9   the stream's industrial camera has gone (no frame for max(1 s, 3 frame periods) while it
 *       runs free, or its connection was lost): at once on every further call, image unchanged
 *   2   no frame (end of a file, device error, a triggered industrial camera that sent none in
 *       time): the image keeps its content, and a file stream at its end gives 2 on every
 *       further call
 *   5   the frame's type is not one of the five (image unchanged)
 *   4   no memory (image unchanged)
 *   0   frame stored
 *   1   OpenCV raised an error (image unchanged)
 */
OCUVEX_API int32_t OCUVEX_CALL readImageFromCameraStream(const StreamHandle* stream,
                                                         ImageHandle* handle, int32_t* width,
                                                         int32_t* height, PixelType* type);

/**
 * Read capture property number property (cv::VideoCapture::get; OpenCV's numbering, passed
 * unchanged: OCUVEX_CAP_PROP_POS_FRAMES 1, _FRAME_WIDTH 3, _FRAME_HEIGHT 4, _FPS 5,
 * _FRAME_COUNT 7...) into value (out). An unsupported property gives what OpenCV's backend
 * reports.
 * Returns, in the order checked:
 *   2   stream or value is null
 *   20  a refused stream handle
 *   0   read (0 for a stream of 0)
 *   1   OpenCV raised an error (value unchanged)
 */
OCUVEX_API int32_t OCUVEX_CALL readPropertyFromCameraStream(const StreamHandle* stream,
                                                            int32_t property, double* value);

/**
 * Set capture property number property to *value (in; cv::VideoCapture::set), then write back
 * the value now in effect (out); a refused setting shows only in that value.
 * Returns, in the order checked:
 *   2   stream or value is null
 *   20  a refused stream handle
 *   0   set and read back (0 written back for a stream of 0)
 *   1   OpenCV raised an error (value unchanged)
 */
OCUVEX_API int32_t OCUVEX_CALL writePropertyFromCameraStream(const StreamHandle* stream,
                                                             int32_t property, double* value);

/**
 * Open camera number camera (see OCUVEX_CAMERA_<n> above), store one frame into IMAGE_REF
 * (in/out) and close the camera again.
 * Logs the view line of the old handle, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   9   the camera did not open (one line "no capture." on standard error): image unchanged
 *   9   the camera delivered no frame (no message): image unchanged
 *   5   the frame's type is not one of the five (image unchanged)
 *   4   no memory (image unchanged)
 *   0   frame stored
 *   1   OpenCV raised an error (image unchanged)
 */
OCUVEX_API int32_t OCUVEX_CALL snapshot(ImageHandle* handle, int32_t* width, int32_t* height,
                                        PixelType* type, int32_t camera);

/* ===================================================================== video writing ======== */

/*
 * A writer handle holds a video writer (a cv::VideoWriter) that the library opened. Set it to 0
 * before its first use; opening into it finishes and releases what it held first, whatever the
 * outcome; closeVideoWriter finishes the file. Calls on one writer must not overlap.
 */

/**
 * Open a video writer into writer (in/out).
 *   path (in): the video file; its extension selects the container.
 *   fourcc (in): codec text, packed as fourCCStringToInt does ("MJPG", "XVID"...; "0" gives code
 *     0, uncompressed where the container allows it). "-1", the request for a codec dialog, is
 *     refused with 17: no build of the library has such a dialog (Windows included).
 *   framesPerSecond (in); frameWidth, frameHeight (in, read through the pointers; both must be
 *   positive); isColour (in): non-zero for three-channel frames (type 16), 0 for one-channel
 *   frames (type 0). The writer remembers the size and the flag.
 * Returns, in the order checked:
 *   2   a null pointer (nothing changed)
 *   20  a refused writer handle
 *   17  "-1" where no codec dialog exists (writer 0)
 *   17  a size that is not positive (writer 0)
 *   17  not created: unknown codec, a path that cannot be written, a size OpenCV refuses, a
 *       frame 1 pixel wide or tall outside Windows (writer 0)
 *   17  not created, no file (writer 0): outside Windows, a video file of frames 4 or more
 *       pixels tall and narrower than 8 pixels, or narrower than 12 pixels for grey frames
 *       (isColour 0) with fourcc "HFYU" (any case). FFmpeg's scaler writes past its own buffers
 *       with such frames and corrupts the host's memory, so FFmpeg never gets them; an image
 *       sequence pattern of them is still written.
 *   0   opened
 *   1   OpenCV raised an error (writer 0)
 */
OCUVEX_API int32_t OCUVEX_CALL openVideoWriter(WriterHandle* writer, const char* path,
                                               const char* fourcc, int32_t framesPerSecond,
                                               const int32_t* frameWidth,
                                               const int32_t* frameHeight, int32_t isColour);

/**
 * Append an image as the next frame (cv::VideoWriter::write).
 *   writer (in, not changed); IMAGE_REF (in): never changed.
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused writer or image handle
 *   2   the image has no buffer
 *   17  writer 0
 *   16  the image's size differs from the writer's frame size
 *   12  the image is not of the type the colour flag asks for (16 for colour, 0 otherwise)
 *   0   the frame was handed to the writer
 *   1   OpenCV raised an error
 */
OCUVEX_API int32_t OCUVEX_CALL writeImageToVideoWriter(const WriterHandle* writer,
                                                       ImageHandle* handle, int32_t* width,
                                                       int32_t* height, PixelType* type);

/**
 * Finish the file, release the writer (nothing for 0) and set it to 0; closing twice is
 * harmless.
 * Returns, in the order checked:
 *   2   writer is null
 *   20  a refused writer handle
 *   0   released
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL closeVideoWriter(WriterHandle* writer);

/**
 * Pack the first four bytes of text (fewer when it is shorter) into code (out), first character
 * in the lowest 8 bits, as cv::VideoWriter::fourcc does; a fourth byte of 128 or more gives a
 * negative code. The texts "0" and "-1" give 0 and -1.
 * Returns, in the order checked:
 *   2   text or code is null
 *   0   packed
 */
OCUVEX_API int32_t OCUVEX_CALL fourCCStringToInt(const char* text, int32_t* code);

/**
 * Unpack *code (in) into exactly four bytes of buffer (out; no terminator is written after them,
 * so pass five bytes with a zero fifth for a C string): 0 gives '0',0,0,0; -1 gives '-','1',0,0;
 * any other code its bytes lowest first, zero from its first zero byte on.
 * Returns, in the order checked:
 *   2   buffer or code is null
 *   0   unpacked
 */
OCUVEX_API int32_t OCUVEX_CALL fourCCIntToString(char* buffer, const int32_t* code);

/* ===================================================================== calibration ========== */

/**
 * Interactive camera calibration inside one call, in the window "Image View" (cv::imshow,
 * cv::findChessboardCorners or cv::findCirclesGrid, cv::calibrateCamera, cv::FileStorage).
 *   camera (in): camera number, written as its signed decimal text. A text starting with a digit
 *     opens that camera (OCUVEX_CAMERA_<camera> in the environment names a video file or image
 *     sequence to open instead); a negative number's text ("-1") names a file in the working
 *     directory: an image-list storage (a storage file whose first node is a sequence of image
 *     paths), or else a video file.
 *   outputFile (in): path of the calibration parameter file ("" = "CameraCalibration.xml");
 *     the extension picks OpenCV's storage format (.xml XML, .yml or .yaml YAML, .json JSON).
 *     A file that cannot be created is reported on standard error; the calibration still counts.
 *   pattern (in): OCUVEX_PATTERN_CHESSBOARD, OCUVEX_PATTERN_CIRCLES_GRID or
 *     OCUVEX_PATTERN_ASYMMETRIC_CIRCLES_GRID (the texts "CHESSBOARD"... case-sensitive).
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
 * On Linux the display is opened first (an X server answering on DISPLAY or a Wayland compositor
 * on WAYLAND_DISPLAY, within 2 s each); without one an autoRun call uses Qt's offscreen platform
 * (it sets QT_QPA_PLATFORM=offscreen in the environment) and any other call writes one line on
 * standard error and returns 1 before a window opens, as does a call without autoRun when the
 * host has set QT_QPA_PLATFORM=offscreen.
 * Logs the progress lines of the run on standard output (the number of views taken once, when
 * the source ends); setting messages on standard error.
 * Returns, in the order checked:
 *   2   a pointer argument is null (nothing happens)
 *   -1  invalid settings: board size, frame count, pattern name, or an input that did not open
 *       (messages on standard error; no window, no file, the arrays untouched)
 *   1   no display that opens, or the offscreen platform, for a call without autoRun (one line on
 *       standard error)
 *   0   the run ended calibrated
 *   1   the run ended otherwise (Esc before a calibration, capturing restarted, the source ran
 *       out, an OpenCV error)
 */
OCUVEX_API int32_t OCUVEX_CALL calibrateCamera(int32_t camera, const char* outputFile,
                                               const char* pattern, int32_t boardWidth,
                                               int32_t boardHeight, double* cameraMatrix,
                                               double* distortionCoefficients, double* averageError,
                                               int32_t autoRun, int32_t frameCount, int32_t delay,
                                               int32_t zeroTangentDist, int32_t fixPrincipalPoint,
                                               int32_t aspectRatio);

/**
 * Undistort IMAGE_REF (in/out) with the camera model that calibrateCamera returns: cameraMatrix
 * (in, 9 values row by row) and distortionCoefficients (in, k1 k2 p1 p2 k3). The result keeps the
 * image's size, pixel type, focal lengths and principal point; places that map from outside the
 * image become 0. The buffer is re-allocated. The undistortion maps of the last four camera models
 * and image sizes used are kept (6 bytes per pixel each), so undistorting every frame of one camera
 * computes them once; the pixels are bit for bit those of cv::undistort, and calls from several
 * threads at once are safe.
 * Logs the view line, "cameraMatrix from undistort: " and "distCoeffs from undistort: " with each
 * matrix in OpenCV's text form, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   2   an image without buffer
 *   1   a camera model OpenCV cannot use (non-finite values or a singular camera matrix; the
 *       image unchanged)
 *   5   a type outside the five
 *   4   no memory
 *   0   undistorted
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL undistort(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, const double* cameraMatrix,
                                         const double* distortionCoefficients);

/**
 * The measuring plane from one picture of a chessboard lying on it: the homography from pixels to
 * the board's plane, in the units of squareSize (millimetres, say).
 *   IMAGE_REF (in): the picture, type 0 or 16 (16 searched on its grey image); not changed.
 *   boardWidth, boardHeight (in, 2 to 64): inner corners per row and per column.
 *   squareSize (in, > 0, finite): a square's side in the plane's units.
 *   cameraMatrix, distortion (in): the 9 and 5 values calibrateCamera writes, both null for no
 *     camera model; with a model the corners are undistorted first (cv::undistortPoints, the new
 *     camera matrix the camera matrix itself), so the homography maps undistorted pixels and
 *     pixelsToWorld must be given the same model.
 *   homography (out): 9 doubles row by row, pixel -> plane: corner k (row r, column c of
 *     OpenCV's corner order) goes to (c x squareSize, r x squareSize).
 *   rmsError (out): the root mean square distance, in plane units, between the mapped corners and
 *     their plane points.
 * Corners: cv::findChessboardCorners (CALIB_CB_ADAPTIVE_THRESH | CALIB_CB_NORMALIZE_IMAGE), then
 * cv::cornerSubPix (11 x 11, zero zone -1 x -1, EPS + COUNT 30 and 0.1); homography:
 * cv::findHomography by least squares (method 0). OpenCV may list a board's corners from either
 * end (and a square board from any of its four corners): the plane's origin is the corner OpenCV
 * lists first. A host that wants it at one place uses a board with one odd and one even side
 * and maps the origin back with pixelsToWorld (inverse 1); when it lies at the other end, the
 * half turn x' = (boardWidth - 1) squareSize - x, y' = (boardHeight - 1) squareSize - y (in
 * matrix form [[-1, 0, (boardWidth - 1) squareSize], [0, -1, (boardHeight - 1) squareSize],
 * [0, 0, 1]] times homography) moves it there.
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (homography, rmsError; exactly one of cameraMatrix and distortion)
 *   20  a refused handle
 *   5   a type outside the five
 *   22  a type other than 0 and 16
 *   21  boardWidth or boardHeight outside 2 to 64
 *   21  squareSize not above 0 or not finite
 *   21  a camera model value not finite, or a singular camera matrix
 *   2   an image without buffer or pixels
 *   1   no board found (one line on standard error; nothing written)
 *   0   calibrated
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL calibratePlane(ImageHandle* handle, int32_t* width, int32_t* height,
                                              PixelType* type, int32_t boardWidth,
                                              int32_t boardHeight, double squareSize,
                                              const double* cameraMatrix, const double* distortion,
                                              double* homography, double* rmsError);

/**
 * Convert n points in place between pixels and the plane of calibratePlane's homography.
 *   homography (in): 9 doubles row by row, pixel -> plane (calibratePlane's).
 *   cameraMatrix, distortion (in): the camera model calibratePlane was given, or both null.
 *   inverse (in): 0 pixels -> plane: the points undistorted first when a model is given
 *     (cv::undistortPoints with the camera matrix as the new one, its default criteria), then
 *     mapped by the homography; 1 plane -> pixels: the inverse homography, then the model's
 *     distortion applied as cv::projectPoints applies the 5 coefficients.
 *   n (in, >= 0): the number of points; x, y (in/out): their columns and rows, or plane x and y.
 * Computed in doubles. A point that the homography sends to infinity (on its vanishing line)
 * has no image: the call is refused and nothing changes.
 * Logs nothing.
 * Returns, in the order checked:
 *   2   a null pointer (homography; x or y with n > 0; exactly one of cameraMatrix and
 *       distortion)
 *   21  inverse not 0 or 1
 *   21  n < 0
 *   21  a value not finite (homography, camera model, a point)
 *   21  a singular homography or camera matrix
 *   21  a point without a finite result
 *   0   converted
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL pixelsToWorld(const double* homography, const double* cameraMatrix,
                                             const double* distortion, int32_t inverse, int32_t n,
                                             double* x, double* y);

/* ===================================================================== prepare ============== */

/*
 * The exports of this section follow the conventions above, and also these. Each writes its
 * result into a new buffer (the handle changes) and refuses, in this order: a null pointer (2),
 * a refused handle (20), a type value outside the five (5), one of the five that the export does
 * not take (22, or 14 where it says so), a by-value parameter outside its documented range (21,
 * in the order listed; a floating-point parameter that is not a finite number is outside every
 * range), an image without buffer or pixels (2); then the work. A refused call changes nothing
 * of the caller's and logs nothing (but the handle refusal's line on standard error). A call
 * that works logs the view line, then the write-back's lines.
 */

/**
 * Morphology (cv::morphologyEx with cv::getStructuringElement(shape, {kernelWidth, kernelHeight}),
 * anchor at the centre, OpenCV's default border): IMAGE_REF (in/out; same width, height and
 * type), operation (in: OCUVEX_MORPH_ERODE 0, _DILATE 1, _OPEN 2, _CLOSE 3, _GRADIENT 4,
 * _TOPHAT 5, _BLACKHAT 6, _HITMISS 7), shape (in: OCUVEX_MORPH_SHAPE_RECT 0, _CROSS 1,
 * _ELLIPSE 2), kernelWidth, kernelHeight (in, 1..255), iterations (in, 1..100).
 * Types: all five; OCUVEX_MORPH_HITMISS only type 0.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   22  OCUVEX_MORPH_HITMISS on a type other than 0
 *   21  an operation outside 0..7 or a shape outside 0..2
 *   21  a kernel side outside 1..255
 *   21  iterations outside 1..100
 *   2   an image without buffer
 *   4   no memory
 *   0   done
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL morphology(ImageHandle* handle, int32_t* width, int32_t* height,
                                          PixelType* type, int32_t operation, int32_t shape,
                                          int32_t kernelWidth, int32_t kernelHeight,
                                          int32_t iterations);

/**
 * Colour conversion (cv::cvtColor with the code's conversion): IMAGE_REF (in/out; same width and
 * height, the code's target type), code (in): OCUVEX_COLOR_BGR_TO_GREY (16 -> 0),
 * OCUVEX_COLOR_GREY_TO_BGR (0 -> 16) and, all 16 -> 16, OCUVEX_COLOR_BGR_TO_RGB, _BGR_TO_HSV,
 * _HSV_TO_BGR, _BGR_TO_HLS, _HLS_TO_BGR, _BGR_TO_LAB, _LAB_TO_BGR, _BGR_TO_YCRCB, _YCRCB_TO_BGR.
 * The codes are OpenCV's cv::ColorConversionCodes numbers; the 8-bit ranges are OpenCV's (hue
 * 0..179 for HSV and HLS, L a b each 0..255).
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   22  one of the eleven codes on an image that is not of its source type
 *   21  any other code
 *   2   an image without buffer
 *   4   no memory
 *   0   converted
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL convertColor(ImageHandle* handle, int32_t* width, int32_t* height,
                                            PixelType* type, int32_t code);

/**
 * Gaussian smoothing (cv::GaussianBlur, OpenCV's default border): IMAGE_REF (in/out; same width,
 * height and type), kernelWidth, kernelHeight (in: odd 1..255, or 0 to work the side out from its
 * sigma as OpenCV does), sigmaX (in, >= 0; 0 works it out from the kernel width), sigmaY (in,
 * >= 0; 0 takes sigmaX). Types: all five.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   21  a kernel side negative, even or over 255
 *   21  a side of 0 without a positive sigma to work it out from (both sides 0 and sigmaX <= 0;
 *       width 0 and sigmaX <= 0; height 0 and neither sigma positive)
 *   21  a sigma negative or not a finite number
 *   21  a side worked out from its sigma that comes out over 255 (OpenCV's rounded
 *       2 x 3 sigma + 1 for 8-bit pixels, 2 x 4 sigma + 1 for the others: a sigma from about
 *       42.42 or 31.82 on)
 *   2   an image without buffer
 *   4   no memory
 *   0   smoothed
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL gaussianBlur(ImageHandle* handle, int32_t* width, int32_t* height,
                                            PixelType* type, int32_t kernelWidth,
                                            int32_t kernelHeight, double sigmaX, double sigmaY);

/**
 * Median filter (cv::medianBlur, edges repeated): IMAGE_REF (in/out; same width, height and
 * type), kernelSize (in, odd 3..255). Types 0 and 16 take any size; types 2 and 5 only 3 or 5.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   22  type 6, or type 2 or 5 with a size other than 3 or 5
 *   21  a size even, below 3 or over 255
 *   2   an image without buffer
 *   4   no memory
 *   0   filtered
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL medianBlur(ImageHandle* handle, int32_t* width, int32_t* height,
                                          PixelType* type, int32_t kernelSize);

/**
 * Derivative (cv::Sobel, OpenCV's default border) into a 32-bit float image: IMAGE_REF (in/out;
 * same width and height, becomes type 5; a type-6 image gives a type-6 result, as OpenCV
 * requires), dx, dy (in: orders 0..2, not both 0), kernelSize (in: 1, 3, 5 or 7, or
 * OCUVEX_KERNEL_SCHARR -1 for the 3 x 3 Scharr filter, which takes one first derivative:
 * dx + dy = 1). Size 1 is OpenCV's 3-tap derivative without smoothing (orders up to 2).
 * Types: 0, 2, 5, 6.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   14  type 16 (more than one channel)
 *   21  an order outside 0..2, or both 0
 *   21  a kernel size other than -1, 1, 3, 5, 7
 *   21  an order the kernel cannot take: Scharr (-1) with dx + dy other than 1
 *   2   an image without buffer
 *   4   no memory
 *   0   computed
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL sobel(ImageHandle* handle, int32_t* width, int32_t* height,
                                     PixelType* type, int32_t dx, int32_t dy, int32_t kernelSize);

/**
 * Laplacian (cv::Laplacian, OpenCV's default border) into a 32-bit float image: IMAGE_REF
 * (in/out; same width and height, becomes type 5; type 6 gives type 6), kernelSize (in: 1, 3, 5
 * or 7). Types: 0, 2, 5, 6.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   14  type 16 (more than one channel)
 *   21  a kernel size other than 1, 3, 5, 7
 *   2   an image without buffer
 *   4   no memory
 *   0   computed
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL laplacian(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, int32_t kernelSize);

/**
 * Histogram equalisation (cv::equalizeHist): IMAGE_REF (in/out; same width, height and type).
 * Types: 0.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   22  a type other than 0
 *   2   an image without buffer
 *   4   no memory
 *   0   equalised
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL equalizeHistogram(ImageHandle* handle, int32_t* width,
                                                 int32_t* height, PixelType* type);

/**
 * Contrast-limited adaptive histogram equalisation (cv::createCLAHE(clipLimit, {tilesX,
 * tilesY})->apply): IMAGE_REF (in/out; same width, height and type), clipLimit (in, > 0; a limit
 * of 256 or more, 65536 or more for type 2, clips nothing), tilesX, tilesY (in, 1..64).
 * Types: 0, 2.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   22  a type other than 0 and 2
 *   21  clipLimit not above 0 or not a finite number
 *   21  tilesX or tilesY outside 1..64
 *   2   an image without buffer
 *   4   no memory
 *   0   equalised
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL clahe(ImageHandle* handle, int32_t* width, int32_t* height,
                                     PixelType* type, double clipLimit, int32_t tilesX,
                                     int32_t tilesY);

/**
 * Histogram (cv::calcHist, one channel, bins uniform bins over [low, high)) of the pixels the
 * mask selects: IMAGE_REF (in, never changed); IMAGE_REF mask (in, never changed; as statistics
 * takes it: a handle of 0 counts every pixel, otherwise the mask is converted to type 0 and a
 * pixel counts where it is not 0); bins (in, 1..65536); low, high (in, low < high); counts (out,
 * bins values: counts[i] the pixels v with low <= v < high whose bin floor(v * s + o), kept
 * within 0..bins - 1, is i, where s = bins / (high - low) and o = -s * low, each step rounded to
 * a double as cv::calcHist computes it, low and high taken as 32-bit floats; values outside
 * [low, high) are not counted). That is the bin [low + i (high - low) / bins, low + (i + 1)
 * (high - low) / bins) but for the rounding: a value on an inner edge, or within a rounding of
 * one, may fall into the neighbouring bin (208 in 7 bins over [113, 246) is counted in bin 4,
 * not 5). Type 6 is counted through a 32-bit float copy (cv::calcHist takes no 64-bit input).
 * Types: 0, 2, 5, 6.
 * Logs the view lines of the image and the mask and the mask's conversion line (a mask with a
 * buffer), nothing else.
 * Returns, in the order checked:
 *   2   a null pointer (counts included)
 *   20  a refused handle (image or mask)
 *   5   a type value outside the five
 *   14  type 16 (more than one channel)
 *   21  bins outside 1..65536
 *   21  low not below high, or either not a finite 32-bit float (cv::calcHist takes its
 *       range as floats, and the two must differ there)
 *   2   the image has no buffer
 *   8   a mask with a buffer whose size differs from the image's width and height values (a
 *       mask of a type outside the five has size 0 x 0)
 *   0   counted: counts written
 *   1   an error raised inside, caught (counts not written)
 */
OCUVEX_API int32_t OCUVEX_CALL histogram(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, ImageHandle* maskHandle,
                                         int32_t* maskWidth, int32_t* maskHeight,
                                         PixelType* maskType, int32_t bins, double low, double high,
                                         double* counts);

/**
 * Stretch to a range (cv::normalize(..., low, high, cv::NORM_MINMAX), the type kept; every
 * channel together): the smallest value becomes low and the largest high (rounded and saturated
 * for integer types); an image of one value becomes low. IMAGE_REF (in/out; same width, height
 * and type), low, high (in, low <= high). Types: all five.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   21  low above high, or either not a finite number
 *   21  on types 0, 2 and 16, a bound beyond +-2^30 (OpenCV rounds the stretched values through
 *       an int, which turns values beyond 2^31 into 0)
 *   2   an image without buffer
 *   4   no memory
 *   0   stretched
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL normalize(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, double low, double high);

/**
 * Automatic threshold (cv::threshold with cv::THRESH_OTSU or cv::THRESH_TRIANGLE, maximum 255):
 * IMAGE_REF (in/out; same width and height, type 0: 255 above the level and 0 elsewhere, the
 * other way round with invert), method (in: OCUVEX_THRESH_OTSU 0, OCUVEX_THRESH_TRIANGLE 1),
 * invert (in: 0 cv::THRESH_BINARY, any other value cv::THRESH_BINARY_INV), level (out: the level
 * OpenCV chose). Types: 0.
 * Returns, in the order checked:
 *   2   a null pointer (level included)
 *   20  a refused handle
 *   5   a type value outside the five
 *   22  a type other than 0
 *   21  a method other than 0 and 1
 *   2   an image without buffer
 *   4   no memory (level not written)
 *   0   thresholded: level written
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL autoThreshold(ImageHandle* handle, int32_t* width, int32_t* height,
                                             PixelType* type, int32_t method, int32_t invert,
                                             double* level);

/**
 * Adaptive threshold (cv::adaptiveThreshold, maximum 255): a pixel becomes 255 where it is above
 * the mean (or Gaussian-weighted mean) of its blockSize x blockSize neighbourhood minus offset, 0
 * elsewhere (the other way round with invert). IMAGE_REF (in/out; same width and height, type
 * 0), method (in: OCUVEX_ADAPTIVE_MEAN_C 0, OCUVEX_ADAPTIVE_GAUSSIAN_C 1), blockSize (in, odd
 * 3..255), offset (in, OpenCV's C), invert (in: 0 cv::THRESH_BINARY, any other value
 * cv::THRESH_BINARY_INV). Types: 0.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   22  a type other than 0
 *   21  a method other than 0 and 1
 *   21  a block size even, below 3 or over 255
 *   21  an offset that is not a finite number
 *   2   an image without buffer
 *   4   no memory
 *   0   thresholded
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL adaptiveThreshold(ImageHandle* handle, int32_t* width,
                                                 int32_t* height, PixelType* type, int32_t method,
                                                 int32_t blockSize, double offset, int32_t invert);

/* ===================================================================== geometry ============= */

/* rotateImage, warpPerspective and flipImage follow the conventions of the prepare section. */

/**
 * Rotation (cv::getRotationMatrix2D({centreX, centreY}, angle, scale), then cv::warpAffine with a
 * constant border of 0): IMAGE_REF (in/out; type kept), angle (in, degrees, counter-clockwise as
 * the image is shown), centreX, centreY (in, pixel coordinates: pixel (c, r) has its centre at
 * (c, r)), scale (in, > 0), interpolation (in: OCUVEX_INTER_NEAREST 0, _LINEAR 1, _CUBIC 2,
 * _AREA 3 (which cv::warpAffine works as _LINEAR), _LANCZOS4 4), wholeImage (in): 0 keeps the
 * width and height; any other value turns the image about its own centre ((w - 1) / 2,
 * (h - 1) / 2; centreX and centreY unused) into W x H = ceil(w') x ceil(h'), w' = scale (w |cos a|
 * + h |sin a|), h' = scale (w |sin a| + h |cos a|), with its centre at ((W - 1) / 2, (H - 1) / 2);
 * a w' or h' within 1e-9 of a whole number counts as that number, so that a quarter turn of a
 * 640 x 480 image is 480 x 640. Types: all five.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   21  scale not above 0 or not a finite number
 *   21  an interpolation outside 0..4
 *   21  an angle that is not a finite number, or with wholeImage 0 a centre coordinate that
 *       is not a finite 32-bit float (OpenCV takes the centre as floats)
 *   2   an image without buffer
 *   4   no memory, or a whole-image size beyond the interface's limits
 *   0   rotated
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL rotateImage(ImageHandle* handle, int32_t* width, int32_t* height,
                                           PixelType* type, double angle, double centreX,
                                           double centreY, double scale, int32_t interpolation,
                                           int32_t wholeImage);

/**
 * Perspective correction (cv::getPerspectiveTransform from the four source corners to the four
 * target corners, then cv::warpPerspective into width x height with a constant border of 0):
 * IMAGE_REF (in/out; becomes width x height, type kept), sourceCorners, targetCorners (in, 8
 * values each: x0 y0 x1 y1 x2 y2 x3 y3, pixel coordinates; corner i of the source goes to corner
 * i of the target), targetWidth, targetHeight (in, > 0: the result's size), interpolation (in: as
 * rotateImage's, 0..4). Types: all five.
 * Returns, in the order checked:
 *   2   a null pointer (the corner arrays included)
 *   20  a refused handle
 *   5   a type value outside the five
 *   21  targetWidth or targetHeight not above 0
 *   21  an interpolation outside 0..4
 *   21  a corner value that is not a finite 32-bit float (OpenCV takes the corners as
 *       floats), or three corners of the source or of the target on one line (two equal
 *       corners included)
 *   2   an image without buffer
 *   4   no memory
 *   0   warped
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL warpPerspective(ImageHandle* handle, int32_t* width, int32_t* height,
                                               PixelType* type, const double* sourceCorners,
                                               const double* targetCorners, int32_t targetWidth,
                                               int32_t targetHeight, int32_t interpolation);

/**
 * Flip or turn by quarter turns: IMAGE_REF (in/out; type kept; width and height swap for the
 * quarter turns), mode (in): OCUVEX_FLIP_HORIZONTAL 0 swaps left and right (cv::flip code 1),
 * OCUVEX_FLIP_VERTICAL 1 swaps top and bottom (code 0), OCUVEX_FLIP_BOTH 2 (code -1),
 * OCUVEX_FLIP_ROTATE_90 3, OCUVEX_FLIP_ROTATE_180 4, OCUVEX_FLIP_ROTATE_270 5 turn clockwise
 * (cv::rotate). Types: all five.
 * Returns, in the order checked:
 *   2   a null pointer
 *   20  a refused handle
 *   5   a type value outside the five
 *   21  a mode outside 0..5
 *   2   an image without buffer
 *   4   no memory
 *   0   done
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL flipImage(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, int32_t mode);
/* ===================================================================== locate and measure == */

/* Searches give their results through the caller's arrays. capacity (in, >= 0) is how many
 * results each array holds; count (out) is how many were found, which may exceed capacity: then
 * the first capacity results, in the export's order, are written and the rest dropped. Nothing is
 * written beyond capacity results. Finding nothing is status 0 with count 0. The arrays may be null
 * only when capacity is 0 (a call that only counts). Nothing is written on a failure.
 * Coordinates: pixel (column c, row r) has its centre at (c, r). */

/**
 * Where a smaller image appears: the positions at which the pattern matches the image best.
 *   IMAGE_REF image (in, unchanged), then IMAGE_REF pattern (in, unchanged): the same type, 0, 5
 *     or 16, the pattern not wider nor taller than the image.
 *   method (in): OCUVEX_MATCH_CCOEFF_NORMED (5), OCUVEX_MATCH_CCORR_NORMED (3) or
 *     OCUVEX_MATCH_SQDIFF_NORMED (1). The score map is cv::matchTemplate's with that method; for
 *     SQDIFF_NORMED the score is 1 - R, so that for every method higher is better, taken in
 *     double precision from OpenCV's float R.
 *   minScore (in): the lowest score a match may have.
 *   minDistance (in, >= 0): the least distance in pixels between two matches.
 *   capacity (in), x, y, score (out, capacity each), count (out).
 * Candidates are the positions of the score map whose score is at least minScore and not below
 * any of its eight neighbours, taken by score, highest first (equal scores in row order); a
 * candidate is kept when its distance to every candidate kept before it is at least minDistance.
 * Each kept position is refined to a fraction of a pixel by a parabola through it and its two
 * neighbours, in x and in y apart (no shift at the map's border or where the parabola is flat;
 * shifts within +-0.5). x, y: the pattern's centre there, refined column + (patternWidth - 1) / 2,
 * refined row + (patternHeight - 1) / 2; score: the map's value at the unrefined position.
 * Results in the candidates' order: best first.
 * Logs the two view lines.
 * Returns, in the order checked:
 *   2   a null pointer (count; x, y or score with a capacity above 0)
 *   20  a refused handle
 *   2   an image or pattern without buffer
 *   5   a type outside the five
 *   12  image and pattern of different types
 *   22  a type other than 0, 5 and 16
 *   21  a pattern wider or taller than the image
 *   21  method unknown
 *   21  minDistance negative or not a number
 *   21  capacity negative
 *   0   searched
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL matchTemplate(ImageHandle* handle, int32_t* width, int32_t* height,
                                             PixelType* type, ImageHandle* patternHandle,
                                             int32_t* patternWidth, int32_t* patternHeight,
                                             PixelType* patternType, int32_t method,
                                             double minScore, double minDistance, int32_t capacity,
                                             double* x, double* y, double* score, int32_t* count);

/**
 * The edges a straight line from (x0, y0) to (x1, y1) crosses, as a caliper finds them.
 *   IMAGE_REF (in, unchanged): type 0, 2, 5 or 6; type 16 is measured on its grey image
 *     (cv::COLOR_BGR2GRAY).
 *   x0, y0, x1, y1 (in): the line's ends, both inside [0, width-1] x [0, height-1], at least 2
 *     pixels apart.
 *   sigma (in, 0.5 to 50): the smoothing of the slope, in pixels.
 *   minStrength (in, >= 0): the least slope an edge has, in grey levels per pixel.
 *   polarity (in): OCUVEX_POLARITY_RISING (1, values rise along the line), OCUVEX_POLARITY_FALLING
 *     (-1, they fall) or OCUVEX_POLARITY_ANY (0, both).
 *   capacity (in); x, y, position, strength (out, capacity each); count (out).
 * Profile: samples s_i, i = 0..floor(L), at p0 + i*u (L the length, u the unit direction), each
 * the bilinear interpolation of the four pixels around it. Slope: g_i = sum over k = -R..R of
 * D(k)*s_(i+k), R = ceil(3*sigma), samples beyond either end repeating the end sample,
 * D(k) = k*exp(-k^2/(2 sigma^2)) / sum_j j^2*exp(-j^2/(2 sigma^2)): a ramp of slope a gives g = a.
 * Edges: the i in 1..n-2 with |g_i| >= minStrength, |g_i| >= |g_(i-1)| and |g_i| > |g_(i+1)|
 * whose sign fits the polarity, refined by a parabola through |g_(i-1)|, |g_i|, |g_(i+1)| (shift
 * within +-0.5): position = i + shift (pixels from (x0, y0)), x, y the point there, strength = g_i
 * with its sign (grey levels per pixel). In order along the line.
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (count; x, y, position or strength with a capacity above 0)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   21  sigma outside 0.5 to 50
 *   21  minStrength negative or not a number
 *   21  polarity not -1, 0 or 1
 *   21  capacity negative
 *   13  an end outside the image, or the ends less than 2 pixels apart
 *   0   measured
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL findEdges(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, double x0, double y0, double x1,
                                         double y1, double sigma, double minStrength,
                                         int32_t polarity, int32_t capacity, double* x, double* y,
                                         double* position, double* strength, int32_t* count);

/**
 * The blobs of a type-0 image: cv::connectedComponentsWithStats of its non-zero pixels (labels
 * of type CV_32S), keeping the components whose pixel count is in [minArea, maxArea], in
 * OpenCV's label order (the background, label 0, is never a blob).
 *   IMAGE_REF (in, unchanged): type 0.
 *   connectivity (in): OCUVEX_CONNECTIVITY_4 or OCUVEX_CONNECTIVITY_8.
 *   minArea, maxArea (in): 0 <= minArea <= maxArea, in pixels.
 *   capacity (in); per blob (out, capacity each): area (its pixel count), centreX, centreY (its
 *     centroid), left, top, blobWidth, blobHeight (its bounding box); count (out).
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (count; a result array with a capacity above 0)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   22  a type other than 0
 *   21  connectivity not 4 or 8
 *   21  minArea negative, or maxArea below minArea (or either not a number)
 *   21  capacity negative
 *   0   analysed
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL analyzeBlobs(ImageHandle* handle, int32_t* width, int32_t* height,
                                            PixelType* type, int32_t connectivity, double minArea,
                                            double maxArea, int32_t capacity, double* area,
                                            double* centreX, double* centreY, int32_t* left,
                                            int32_t* top, int32_t* blobWidth, int32_t* blobHeight,
                                            int32_t* count);

/**
 * Line segments of a type-0 edge image: cv::HoughLinesP, in OpenCV's order.
 *   IMAGE_REF (in, unchanged): type 0 (non-zero pixels are edge points).
 *   rho (in, > 0): distance step of the accumulator in pixels; theta (in, > 0): its angle step in
 *     radians; the accumulator, floor(pi / theta) + 1 angles by
 *     round((2 (width + height) + 1) / rho) distances, must have at least one distance and at
 *     most 2^24 cells.
 *   threshold (in, >= 1): votes a line needs; minLength (in, >= 0): the shortest segment;
 *     maxGap (in, >= 0): the widest gap joined within a segment; lengths beyond 10^9 count as
 *     10^9.
 *   capacity (in); x0, y0, x1, y1 (out, capacity each): the segments' ends; count (out).
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (count; a result array with a capacity above 0)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   22  a type other than 0
 *   21  rho or theta not above 0, or an accumulator outside its bounds
 *   21  threshold below 1
 *   21  minLength or maxGap negative (or not a number)
 *   21  capacity negative
 *   0   searched
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL houghLines(ImageHandle* handle, int32_t* width, int32_t* height,
                                          PixelType* type, double rho, double theta,
                                          int32_t threshold, double minLength, double maxGap,
                                          int32_t capacity, double* x0, double* y0, double* x1,
                                          double* y1, int32_t* count);

/**
 * Circles of a type-0 image: cv::HoughCircles with cv::HOUGH_GRADIENT, in OpenCV's order.
 *   IMAGE_REF (in, unchanged): type 0.
 *   dp (in, > 0): inverse resolution of the accumulator; minDistance (in, > 0): least distance
 *     between centres; edgeThreshold (in, > 0): the upper Canny threshold (param1);
 *     centreThreshold (in, > 0): the accumulator votes a centre needs (param2).
 *   minRadius (in, >= 0); maxRadius (in): 0 (up to the image's size) or >= minRadius. Radii
 *     beyond the image's diagonal, which no circle centred in the image reaches with an edge
 *     point, are not searched (OpenCV's memory grows with maxRadius).
 *   capacity (in); x, y, radius (out, capacity each); count (out).
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (count; a result array with a capacity above 0)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   22  a type other than 0
 *   21  dp, minDistance, edgeThreshold or centreThreshold not above 0
 *   21  minRadius negative, or maxRadius neither 0 nor at least minRadius
 *   21  capacity negative
 *   0   searched
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL houghCircles(ImageHandle* handle, int32_t* width, int32_t* height,
                                            PixelType* type, double dp, double minDistance,
                                            double edgeThreshold, double centreThreshold,
                                            int32_t minRadius, int32_t maxRadius, int32_t capacity,
                                            double* x, double* y, double* radius, int32_t* count);

/**
 * A shape through measured points (no image).
 *   x, y (in, n each): the points; n (in).
 *   shape (in):
 *     OCUVEX_SHAPE_LINE (0): cv::fitLine with cv::DIST_L2; result[4] = direction x, y (unit),
 *       a point x, y on the line; at least 2 points.
 *     OCUVEX_SHAPE_CIRCLE (1): the least-squares circle (the minimum of sum (|p - c| - r)^2),
 *       found by Levenberg-Marquardt in the circle's algebraic parameters (in which a line is a
 *       circle of curvature 0) from Taubin's fit and, for an arc whose circle is at least twice
 *       the points' spread, from their line too, the lower of the minima reached;
 *       result[3] = centre x, y, radius; at least 3 points not on one line,
 *       to which some circle fits better than their line (a radius of at most 1e12 times the
 *       points' root mean square distance from their mean).
 *     OCUVEX_SHAPE_ELLIPSE (2): cv::fitEllipse; result[5] = centre x, y, width, height, angle in
 *       degrees; at least 5 points.
 *     OCUVEX_SHAPE_RECTANGLE (3): cv::minAreaRect; result[5] as for the ellipse; at least 1.
 *   result (out): 4, 3 or 5 values as above.
 *   rmsDistance (out): the root mean square distance of the points from the line or circle; -1
 *     for the ellipse and the rectangle.
 * The OpenCV fits take the points as 32-bit floats, as OpenCV computes them; the circle is fitted
 * in doubles.
 * Logs nothing.
 * Returns, in the order checked:
 *   2   a null pointer
 *   21  shape unknown
 *   21  fewer points than the shape needs
 *   21  a coordinate that is not a finite number
 *   21  for the circle: the points on one line (or all in one place), or no circle fits them
 *       better than their line does
 *   0   fitted
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL fitShape(const double* x, const double* y, int32_t n, int32_t shape,
                                        double* result, double* rmsDistance);

/* ---- measuring tools: caliper pairs, rakes, blob features ---- */

/**
 * Widths along a line, as a caliper measures a bar or a gap: findEdges' edges on a profile
 * averaged across a band, paired by their signs.
 *   IMAGE_REF (in, unchanged): types 0, 2, 5, 6; 16 measured on its grey image
 *     (cv::COLOR_BGR2GRAY).
 *   x0, y0, x1, y1 (in): the line, as findEdges takes it; positions are pixels from (x0, y0).
 *   bandWidth (in, odd, 1 to 255): sample i is the mean of the bilinear samples at
 *     p0 + i*u + j*n, j = -(bandWidth - 1)/2 .. (bandWidth - 1)/2, n = (-u_y, u_x); 1 is
 *     findEdges' profile.
 *   sigma, minStrength (in): as findEdges takes them.
 *   polarity (in): OCUVEX_PAIRS_LIGHT (1, a light bar: a rising edge and the next falling one),
 *     OCUVEX_PAIRS_DARK (-1, a dark bar: falling, then rising) or OCUVEX_PAIRS_ANY (0: the first
 *     edge opens a pair that the next edge of the other sign closes).
 *   capacity (in); first, second (out, capacity each): the pair's edges' positions;
 *     pairWidth (out, capacity): second - first; count (out): pairs found (may exceed capacity).
 * Pairs: going along the line, the first edge of the opening sign opens a pair and the next edge
 * of the other sign closes it; edges of the opening sign between them are passed over (rising,
 * rising, falling gives one pair, from the first rising edge). Each edge is in at most one pair;
 * pairs in order along the line.
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (count; first, second or pairWidth with a capacity above 0)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   21  bandWidth even or outside 1 to 255
 *   21  sigma outside 0.5 to 50
 *   21  minStrength negative or not a number
 *   21  polarity not -1, 0 or 1
 *   21  capacity negative
 *   13  the ends less than 2 pixels apart, or a corner of the band outside the image
 *   0   measured
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL measurePairs(ImageHandle* handle, int32_t* width, int32_t* height,
                                            PixelType* type, double x0, double y0, double x1,
                                            double y1, int32_t bandWidth, double sigma,
                                            double minStrength, int32_t polarity, int32_t capacity,
                                            double* first, double* second, double* pairWidth,
                                            int32_t* count);

/**
 * A straight edge near an expected line, as a rake of calipers finds it.
 *   IMAGE_REF (in, unchanged): types 0, 2, 5, 6; 16 measured on its grey image.
 *   x0, y0, x1, y1 (in, finite, at least 2 pixels apart): the expected line p0 -> p1; u its unit
 *     direction, n = (-u_y, u_x) (to the right of p0 -> p1 on the screen).
 *   searchWidth (in, 2 to 1e6): each caliper's length, centred on the expected line.
 *   calipers (in, 2 to 1000): caliper k crosses the line at p0 + t*(p1 - p0), t = (k + 0.5) /
 *     calipers, running along n; a caliper is cut to the image (fewer than 3 samples inside: it
 *     finds nothing).
 *   sigma, minStrength (in): as findEdges takes them; polarity (in): OCUVEX_POLARITY_* along n.
 *   line (out, 4): the projections of p0 and p1 on the fitted line, x y x y.
 *   rmsDistance (out): the root mean square distance of the points kept from the line.
 *   used (out): the number of points kept.
 * Each caliper gives its strongest edge (largest |strength|, the first of equals). The fit: the
 * line through two of up to 24 points spread along the rake with the least median of squared
 * distances over all points (least median of squares); the points within 3 times its scale,
 * 1.4826 (1 + 5/(n - 2)) sqrt(median), and never within less than 0.1 pixel, are kept; then the
 * orthogonal least-squares line of the points kept, and the points kept again within 3 times its
 * scale sqrt(sum d^2 / (m - 2)) (m points kept), until they stop changing (at most 10 rounds). A
 * stray edge on a quarter of the calipers leaves the result where it was.
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (line, rmsDistance or used)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   21  an end not finite, or the ends less than 2 pixels apart
 *   21  searchWidth outside 2 to 1e6
 *   21  calipers outside 2 to 1000
 *   21  sigma outside 0.5 to 50
 *   21  minStrength negative or not a number
 *   21  polarity not -1, 0 or 1
 *   2   fewer than 2 calipers found an edge (nothing written)
 *   0   found
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL findLine(ImageHandle* handle, int32_t* width, int32_t* height,
                                        PixelType* type, double x0, double y0, double x1, double y1,
                                        double searchWidth, int32_t calipers, double sigma,
                                        double minStrength, int32_t polarity, double* line,
                                        double* rmsDistance, int32_t* used);

/**
 * A round edge (a hole, a boss) from spokes.
 *   IMAGE_REF (in, unchanged): types 0, 2, 5, 6; 16 measured on its grey image.
 *   centreX, centreY (in, finite): the expected centre.
 *   innerRadius, outerRadius (in): 0 <= innerRadius, outerRadius - innerRadius >= 2,
 *     outerRadius <= 1e6: spoke k runs from radius innerRadius out to outerRadius at the angle
 *     360 * k / spokes degrees from the +x axis, turning towards +y; cut to the image as
 *     findLine's calipers.
 *   spokes (in, 3 to 3600).
 *   sigma, minStrength (in): as findEdges takes them; polarity (in): OCUVEX_POLARITY_* outward
 *     (OCUVEX_POLARITY_RISING: lighter outside, as a dark hole in a light plate).
 *   circle (out, 3): centre x, y, radius.
 *   rmsDistance (out): the root mean square distance of the points kept from the circle.
 *   used (out): the number of points kept.
 * Each spoke gives its strongest edge. The fit: the circle through three of up to 12 points
 * spread round the spokes with the least median of squared distances, then as findLine's (the
 * scales 1.4826 (1 + 5/(n - 3)) sqrt(median) and sqrt(sum d^2 / (m - 3))) with fitShape's
 * least-squares circle on the points kept.
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (circle, rmsDistance or used)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   21  the centre not finite
 *   21  innerRadius negative, outerRadius - innerRadius below 2 or outerRadius above 1e6
 *   21  spokes outside 3 to 3600
 *   21  sigma outside 0.5 to 50
 *   21  minStrength negative or not a number
 *   21  polarity not -1, 0 or 1
 *   2   fewer than 3 spokes found an edge, or the points fit no circle (nothing written)
 *   0   found
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL findCircle(ImageHandle* handle, int32_t* width, int32_t* height,
                                          PixelType* type, double centreX, double centreY,
                                          double innerRadius, double outerRadius, int32_t spokes,
                                          double sigma, double minStrength, int32_t polarity,
                                          double* circle, double* rmsDistance, int32_t* used);

/**
 * analyzeBlobs' blobs with the features a blob tool gives.
 *   IMAGE_REF (in, unchanged): type 0.
 *   connectivity, minArea, maxArea (in): as analyzeBlobs takes them; the same blobs in the same
 *     order.
 *   capacity (in); features (out, OCUVEX_BLOB_FEATURES x capacity doubles): blob i's features at
 *     features + OCUVEX_BLOB_FEATURES * i, in the order of the OCUVEX_BLOB_* places: area,
 *     centre x, centre y, left, top, width, height (as analyzeBlobs gives them); perimeter
 *     (cv::arcLength of its outer contour, closed); circularity 4 pi area / perimeter^2 (0 when
 *     the perimeter is 0, a blob of one pixel); the major axis' angle in degrees,
 *     0.5 atan2(2 mu11, mu20 - mu02) of the central moments (0 along +x, positive towards +y,
 *     clockwise on the screen; -90..90); major and minor axis, the full axes 4 sqrt(lambda) of
 *     the ellipse of the same second moments (lambda the eigenvalues of [[mu20, mu11], [mu11,
 *     mu02]] / area); 1 when the blob touches the image's border, else 0; its holes (inner
 *     contours). Contours: cv::findContours of the blob's own mask, cv::RETR_CCOMP,
 *     cv::CHAIN_APPROX_NONE; moments: cv::moments of that mask as a binary image.
 *   count (out): blobs found (may exceed capacity).
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (count; features with a capacity above 0)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   22  a type other than 0
 *   21  connectivity not 4 or 8
 *   21  minArea negative, or maxArea below minArea (or either not a number)
 *   21  capacity negative
 *   0   measured
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL measureBlobs(ImageHandle* handle, int32_t* width, int32_t* height,
                                            PixelType* type, int32_t connectivity, double minArea,
                                            double maxArea, int32_t capacity, double* features,
                                            int32_t* count);

/* ===================================================================== read ================ */

/**
 * Every barcode and 2-D code in an image: ZBar reads QR codes and the one-dimensional formats,
 * libdmtx Data Matrix codes.
 *   IMAGE_REF (in, unchanged): type 0, or 16 read on its grey image (cv::COLOR_BGR2GRAY).
 *   formats (in): a set of OCUVEX_CODE_* bits, the formats looked for; 0 for all.
 *   capacity (in, >= 0): how many codes the arrays hold.
 *   slotBytes (in, >= 1): the bytes of one text slot.
 *   texts (out, capacity x slotBytes bytes): code i's data in slot i (texts + i * slotBytes),
 *     UTF-8, NUL-terminated, cut at a character boundary to fit. Data that is not UTF-8 (Data
 *     Matrix and one-dimensional codes carry ISO-8859-1) is given as UTF-8.
 *   kinds (out, capacity): code i's format, one OCUVEX_CODE_* bit.
 *   corners (out, 8 x capacity doubles): code i's four corners x0 y0 x1 y1 x2 y2 x3 y3 at
 *     corners + 8 * i. For QR and Data Matrix the corners of the symbol clockwise from its top
 *     left as the code stands upright (so the first is the top-left corner however the code is
 *     turned); for a one-dimensional code the smallest turned rectangle around its bars (first
 *     bar to last, their full height as far as read), clockwise from the top left of the code
 *     as it reads, so that an outline through the four covers the code.
 *   count (out): codes found (may exceed capacity).
 * Order: 2-D codes before one-dimensional ones, then by the first corner, top to bottom (y0), then
 * left to right (x0). Codes are read dark on light. A picture is read at its own size first;
 * only when nothing was found and its longer side is under 512 pixels is it read again enlarged
 * (each pixel repeated up to 4 times each way), so that modules of one pixel are read. The
 * one-dimensional formats are also scanned with the picture turned by 22.5, 45 and 67.5 degrees,
 * so that they are read and measured at any angle. One code is given once however many scans
 * read it (reads of one format whose outlines overlap); codes at different places are each given,
 * copies of one code too. Data Matrix codes are searched only where their finder (the solid L
 * and the timing pattern opposite) shows; the scans and the candidates run on OpenCV's threads.
 * The Data Matrix search stops 2 seconds after the call began (the codes found by then are
 * given), so a large, busy picture never holds the caller for long.
 * A UPC-A code (an EAN-13 code whose first digit is 0) is given as EAN_13 with 13 digits when
 * EAN_13 is asked for (as with 0), as UPC_A with 12 digits only when UPC_A is asked for without
 * EAN_13. UPC-E codes are given with their 8 digits; DataBar Expanded data as its element string
 * (no parentheses).
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (count; texts, kinds or corners with a capacity above 0)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   22  a type other than 0 and 16
 *   21  formats with a bit the library does not know
 *   21  capacity negative
 *   21  slotBytes below 1
 *   0   searched
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL readCodes(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, int32_t formats, int32_t capacity,
                                         int32_t slotBytes, char* texts, int32_t* kinds,
                                         double* corners, int32_t* count);

/**
 * A new type-0 image of a code: black modules (0) on white (255), each module moduleSize x
 * moduleSize pixels, with quietZone modules of white on every side.
 *   IMAGE_REF (in/out): replaced by the code's image.
 *   format (in): OCUVEX_CODE_QR (libqrencode: error correction M, or L for a text too long for
 *     M; the smallest version that holds the text; UTF-8 beyond ASCII marked with ECI 26),
 *     OCUVEX_CODE_DATA_MATRIX (libdmtx: the smallest square symbol), OCUVEX_CODE_EAN_13 (12
 *     digits, the check digit added, or 13 with the right check digit) or OCUVEX_CODE_CODE_128
 *     (ASCII 1 to 127, the shortest run of code sets A, B and C). One-dimensional codes are 60
 *     modules tall.
 *   text (in): the data, UTF-8, not empty.
 *   moduleSize (in, 1 to 64): pixels per module.
 *   quietZone (in, 0 to 64): modules of white around the code.
 * The image is (symbol columns + 2 quietZone) x moduleSize pixels wide and (symbol rows (60 for
 * a one-dimensional code) + 2 quietZone) x moduleSize tall. readCodes reads it back to the same
 * text (EAN-13 as its 13 digits) when the quiet zone is at least the format's own (QR 4 modules,
 * Data Matrix 1, EAN-13 11, Code 128 10).
 * Logs the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer (text included)
 *   20  a refused handle
 *   21  format not one of the four above
 *   21  moduleSize outside 1 to 64
 *   21  quietZone outside 0 to 64
 *   21  a text the format cannot hold (empty, not UTF-8, too long, characters or digits the
 *       format has not, an EAN-13 check digit that is wrong)
 *   4   an image too large, or no memory
 *   0   made
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL makeCode(ImageHandle* handle, int32_t* width, int32_t* height,
                                        PixelType* type, int32_t format, const char* text,
                                        int32_t moduleSize, int32_t quietZone);

/**
 * Printed text (lot numbers, dates, serial and part numbers), word by word, read by Tesseract 5
 * (its LSTM recogniser).
 *   IMAGE_REF (in): the picture, type 0, or 16 (read on its grey image). Dark text on light and
 *     light text on dark are both read (a picture mostly dark beyond Otsu's threshold is read
 *     inverted).
 *   language (in): Tesseract's language name, "eng" when null or empty. Its <name>.traineddata
 *     is read from the folder OCUVEX_TESSDATA names, else from a folder tessdata beside the
 *     library, else from the system's (Linux: /usr/share/tesseract-ocr/5/tessdata; the Windows
 *     DLL carries English itself). Paths are UTF-8 (wide characters on Windows).
 *   allowed (in): UTF-8, the only characters that may be read; null or empty: all. The space is
 *     always allowed (a list without it would join every word).
 *   layout (in): OCUVEX_LAYOUT_BLOCK (6), OCUVEX_LAYOUT_LINE (7), OCUVEX_LAYOUT_WORD (8) or
 *     OCUVEX_LAYOUT_SPARSE (11).
 *   capacity (in, >= 0): results each array holds.
 *   slotBytes (in, >= 1): bytes of each text slot.
 *   texts (out): capacity x slotBytes bytes; word i in slot i, UTF-8, NUL-terminated, cut at a
 *     character boundary to fit.
 *   boxes (out): capacity x 4 doubles, word i's left, top, width and height in pixels.
 *   confidences (out): capacity doubles, word i's confidence, 0 to 100.
 *   count (out): words read (may exceed capacity).
 * Order: Tesseract's reading order (lines top to bottom, words left to right). Text turned by
 * more than about 2 degrees reads worse (at 5 degrees a third of the labels read whole are
 * lost): straighten it first (rotateImage, or a located label's corners with warpPerspective).
 * The line and word layouts take the whole picture as the line or the word: cut it out first.
 * Each thread keeps its own engine per language, made at its first call (some 40 ms and 25 MB
 * for English), given back when the thread ends or the library unloads; any thread may call.
 * Logs the view line.
 * Returns, in the order checked:
 *   2   a null pointer (count; texts, boxes or confidences with a capacity above 0)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   22  a type other than 0 and 16
 *   21  a language whose data is not found or not loaded (one line on standard error, naming
 *       the folders looked in)
 *   21  layout not one of the four
 *   21  capacity negative
 *   21  slotBytes below 1
 *   0   read (no word: count 0)
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL readText(ImageHandle* handle, int32_t* width, int32_t* height,
                                        PixelType* type, const char* language, const char* allowed,
                                        int32_t layout, int32_t capacity, int32_t slotBytes,
                                        char* texts, double* boxes, double* confidences,
                                        int32_t* count);

/* ===================================================================== show ================ */

/**
 * Each draws onto a copy of the image that is written back as every operation writes back (the
 * handle changes); every pixel type of the five. colour (in): three doubles, blue, green, red; on
 * a one-channel image the first is the value. Coordinates, sizes and the radius are rounded to
 * the nearest pixel with cvRound (halves to even) and must be finite and within +-2^24
 * (16777216) pixels; thickness is 1 to 255, or OCUVEX_FILLED (-1) where the shape has an inside;
 * else 21. Lines are 8-connected (cv::LINE_8), so the pixels are exactly OpenCV's.
 * Each logs the view line, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer (colour, and the points or the text, included)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   21  a parameter outside its range (below)
 *   4   no memory
 *   0   drawn
 *   1   an error raised inside, caught
 * drawLine: cv::line from (x0, y0) to (x1, y1); thickness 1 to 255.
 * drawCircle: cv::circle; radius >= 0.
 * drawRectangle: each of left, top, rectangleWidth, rectangleHeight rounded (halves to even),
 *   then cv::rectangle of that many columns and rows from the rounded corner: from
 *   (round(left), round(top)) to (round(left) + round(rectangleWidth) - 1,
 *   round(top) + round(rectangleHeight) - 1).
 * drawPolygon: n >= 2 points x[i], y[i]; cv::polylines, closed when closed is non-zero
 *   (OCUVEX_POLYGON_CLOSED), or cv::fillPoly with OCUVEX_FILLED.
 * drawText: cv::putText of text (ASCII; Hershey has no other glyphs) in cv::FONT_HERSHEY_SIMPLEX,
 *   (x, y) the baseline's left end, scale in (0, 100]; thickness 1 to 255.
 */
OCUVEX_API int32_t OCUVEX_CALL drawLine(ImageHandle* handle, int32_t* width, int32_t* height,
                                        PixelType* type, double x0, double y0, double x1, double y1,
                                        const double* colour, int32_t thickness);
OCUVEX_API int32_t OCUVEX_CALL drawCircle(ImageHandle* handle, int32_t* width, int32_t* height,
                                          PixelType* type, double centreX, double centreY,
                                          double radius, const double* colour, int32_t thickness);
OCUVEX_API int32_t OCUVEX_CALL drawRectangle(ImageHandle* handle, int32_t* width, int32_t* height,
                                             PixelType* type, double left, double top,
                                             double rectangleWidth, double rectangleHeight,
                                             const double* colour, int32_t thickness);
OCUVEX_API int32_t OCUVEX_CALL drawPolygon(ImageHandle* handle, int32_t* width, int32_t* height,
                                           PixelType* type, const double* x, const double* y,
                                           int32_t n, int32_t closed, const double* colour,
                                           int32_t thickness);
OCUVEX_API int32_t OCUVEX_CALL drawText(ImageHandle* handle, int32_t* width, int32_t* height,
                                        PixelType* type, const char* text, double x, double y,
                                        double scale, const double* colour, int32_t thickness);

/**
 * Draw n items onto one copy of IMAGE_REF (in/out), in order, written back once: the pixels of
 * the single drawings above applied one after the other, at the cost of one copy of the image.
 *   n (in, >= 0): the number of items; 0 writes the image back unchanged.
 *   items (in): n x OCUVEX_OVERLAY_ITEM_VALUES (12) doubles: kind, g0..g5, blue, green, red,
 *     thickness, spare (not read). Kinds and their geometry (unused g values are not read):
 *     OCUVEX_OVERLAY_LINE x0 y0 x1 y1: as drawLine; thickness 1 to 255.
 *     OCUVEX_OVERLAY_CIRCLE cx cy r: as drawCircle; r >= 0; thickness 1 to 255 or -1.
 *     OCUVEX_OVERLAY_RECTANGLE left top width height: as drawRectangle; thickness 1 to 255 or -1.
 *     OCUVEX_OVERLAY_ROTATED_RECTANGLE cx cy width height angle: the four corners of
 *       cv::RotatedRect (angle in degrees, clockwise on the screen), its sides drawn as drawLine
 *       draws them; with thickness -1 filled (cv::fillConvexPoly of the rounded corners).
 *     OCUVEX_OVERLAY_MARKER x y size markerType: cv::drawMarker at the rounded point, size >= 0
 *       rounded, markerType OCUVEX_MARKER_CROSS .. OCUVEX_MARKER_TRIANGLE_DOWN; thickness 1 to 255.
 *     OCUVEX_OVERLAY_TEXT x y scale background: as drawText, the text slot i of texts;
 *       background OCUVEX_TEXT_BOXED first fills the box cv::getTextSize gives, from (x, y - text
 *       height) to (x + text width, y + baseline), in the inverse colour (the type's maximum, 255,
 *       65535 or 1 for the float types, minus each value); OCUVEX_TEXT_PLAIN the text alone.
 *     OCUVEX_OVERLAY_ARROW x0 y0 x1 y1 tipLength: cv::arrowedLine, tipLength 0 to 1 (of the
 *       arrow's length); thickness 1 to 255.
 *     Coordinates, sizes and the angle finite and within +-2^24, as for the single drawings; a
 *     kind, a thickness and a marker type must be whole numbers.
 *   slotBytes (in): bytes per slot of texts; read only when an item is a text, then >= 1.
 *   texts (in): slot i (bytes i x slotBytes ..) holds item i's text, NUL-terminated within its
 *     slot; may be null when no item is a text.
 * Logs the view line, then the write-back's lines.
 * Returns, in the order checked:
 *   2   a null pointer (items with n > 0; texts with a text item)
 *   20  a refused handle
 *   2   an image without buffer
 *   5   a type outside the five
 *   21  n < 0, or any item out of its range (unknown kind, a value above, slotBytes below 1 or
 *       a text not ended within its slot): nothing is drawn
 *   4   no memory
 *   0   drawn
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL drawOverlay(ImageHandle* handle, int32_t* width, int32_t* height,
                                           PixelType* type, int32_t n, const double* items,
                                           int32_t slotBytes, const char* texts);
/* ===================================================================== locate: shapes ====== */

/**
 * Every place where the model's shape appears, turned and scaled, with its pose to a fraction of
 * a pixel. The shape is the model's edge points and their gradient directions, not its grey
 * values: lighting, partial cover and clutter lower the score only where they hide the part.
 *   IMAGE_REF image (in, unchanged), then IMAGE_REF model (in, unchanged): type 0 or 16 (16 is
 *     searched on its grey image, cv::COLOR_BGR2GRAY); the model at least 8 x 8 and not wider nor
 *     taller than the image.
 *   angleStart (in, degrees, finite), angleExtent (in, 0 to 360): the angles searched, from
 *     angleStart to angleStart + angleExtent; 360 is the whole circle, 0 the one angle.
 *   scaleMin, scaleMax (in, 0 < scaleMin <= scaleMax <= 4): the scales searched.
 *   minScore (in, above 0, at most 1): the lowest score a match may have.
 *   polarity (in): OCUVEX_SHAPE_POLARITY_SAME (0, the contrast as in the model),
 *     OCUVEX_SHAPE_POLARITY_WHOLE (1, the whole contrast may be reversed) or
 *     OCUVEX_SHAPE_POLARITY_EACH (2, each point's contrast may be reversed).
 *   capacity (in); poses (out, OCUVEX_POSE_VALUES = 5 doubles per match, capacity matches):
 *     x, y (the model's centre ((modelWidth - 1) / 2, (modelHeight - 1) / 2) in the image),
 *     angle (degrees, within [angleStart, angleStart + angleExtent]: the turn
 *     cv::getRotationMatrix2D(centre, angle, scale) makes, counter-clockwise on the screen),
 *     scale, score; count (out).
 * The model's points: the ridges of its gradient magnitude (Sobel 3 x 3 / 8, grey levels per
 * pixel; a pixel at least as strong as its two neighbours along the gradient, as Canny thins)
 * whose magnitude is at least 5 and at least 0.3 times the model's 99th percentile of magnitude,
 * one pixel away from the model's border or more, each moved along its gradient to the peak of
 * the magnitude across the edge. Fewer than 12 such points: 21.
 * Score of a pose: the mean, over the model's points, of the cosine between the model's gradient
 * direction there (turned by the pose) and the image's gradient at the point's place; polarity 0:
 * that mean; 1: its absolute value; 2: the mean of the absolute cosines. An image point whose
 * gradient is below 5 grey levels per pixel, or that lies outside the image, counts 0. The score
 * is in 0..1 and does not depend on the lighting's strength.
 * Results: the poses whose score is at least minScore and is a local maximum over position,
 * angle and scale, strongest first; one whose centre lies within half the model's smaller side
 * (times its own scale) of a stronger one kept is dropped. The reference gives the search
 * (a pyramid, coarse to fine, refined by least squares) and its measured accuracy.
 * Logs the two view lines.
 * Returns, in the order checked:
 *   2   a null pointer (count; poses with a capacity above 0)
 *   20  a refused handle
 *   5   a type outside the five (image, then model)
 *   22  a type other than 0 and 16 (image, then model)
 *   21  the model below 8 x 8, or wider or taller than the image
 *   21  angleStart not finite, angleExtent outside 0 to 360
 *   21  scales not 0 < scaleMin <= scaleMax <= 4
 *   21  minScore outside (0, 1]
 *   21  polarity not 0, 1 or 2, or capacity negative
 *   2   an image or model without buffer
 *   21  a model with too few edge points to be found (a flat patch), with one line on standard
 *       error
 *   0   searched
 *   1   an error raised inside, caught
 */
OCUVEX_API int32_t OCUVEX_CALL findShape(ImageHandle* handle, int32_t* width, int32_t* height,
                                         PixelType* type, ImageHandle* modelHandle,
                                         int32_t* modelWidth, int32_t* modelHeight,
                                         PixelType* modelType, double angleStart,
                                         double angleExtent, double scaleMin, double scaleMax,
                                         double minScore, int32_t polarity, int32_t capacity,
                                         double* poses, int32_t* count);

/**
 * Places tools on a found part: maps n points in place from the model's pixel coordinates into
 * the image by a pose, or back.
 *   pose (in): 4 doubles, x, y, angle (degrees), scale: the first four values of a findShape
 *     result.
 *   modelWidth, modelHeight (in, >= 1): the model's size.
 *   inverse (in): 0 maps model to image, 1 image to model.
 *   n (in, >= 0); x, y (in/out, n each): the points.
 * p' = c + s R(a) (p - m), with c = (x, y) of the pose, m = ((modelWidth - 1) / 2,
 * (modelHeight - 1) / 2), R(a) = [[cos a, sin a], [-sin a, cos a]] (the y axis points down, so a
 * positive angle turns counter-clockwise on the screen, as cv::getRotationMatrix2D's); inverse
 * 1: p = m + R(-a) (p' - c) / s. Logs nothing.
 * Returns, in the order checked:
 *   2   a null pointer (pose, x or y) with n above 0
 *   21  modelWidth or modelHeight below 1, n negative, inverse not 0 or 1
 *   21  a pose value not finite or the scale not above 0 (when pose is given)
 *   21  a point not finite
 *   0   mapped (nothing changed on any other status)
 */
OCUVEX_API int32_t OCUVEX_CALL transformPoints(const double* pose, int32_t modelWidth,
                                               int32_t modelHeight, int32_t inverse, int32_t n,
                                               double* x, double* y);

#endif /* OCUVEX_NO_PROTOTYPES */

/* ===================================================================== loading by name ==== */

/* One function-pointer type per export, for a host that loads the library at run time:
 *   ocuvex_canny_fn canny_ = (ocuvex_canny_fn)dlsym(library, "canny");
 * Each has the arguments of its export above. */
typedef int32_t(OCUVEX_CALL* ocuvex_allocateMemory_fn)(ImageHandle* handle, int32_t* width,
                                                       int32_t* height, PixelType* type);
typedef int32_t(OCUVEX_CALL* ocuvex_freeMemory_fn)(ImageHandle* handle);
typedef int32_t(OCUVEX_CALL* ocuvex_setValues_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type,
                                                  const void* values);
typedef int32_t(OCUVEX_CALL* ocuvex_getValues_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type, void* values);
typedef int32_t(OCUVEX_CALL* ocuvex_typeCast_fn)(ImageHandle* handle, int32_t* width,
                                                 int32_t* height, PixelType* type,
                                                 PixelType targetType);
typedef int32_t(OCUVEX_CALL* ocuvex_copyright_fn)(char* text);
typedef int32_t(OCUVEX_CALL* ocuvex_WinWORD_fn)(int32_t value, uint16_t* result);
typedef int32_t(OCUVEX_CALL* ocuvex_opticalCharacterRecognition_fn)(void);
typedef int32_t(OCUVEX_CALL* ocuvex_addImages_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type,
                                                  ImageHandle* handle2, int32_t* width2,
                                                  int32_t* height2, PixelType* type2,
                                                  double scalar);
typedef int32_t(OCUVEX_CALL* ocuvex_subtractImages_fn)(ImageHandle* handle, int32_t* width,
                                                       int32_t* height, PixelType* type,
                                                       ImageHandle* handle2, int32_t* width2,
                                                       int32_t* height2, PixelType* type2,
                                                       double scalar);
typedef int32_t(OCUVEX_CALL* ocuvex_multiplyImages_fn)(ImageHandle* handle, int32_t* width,
                                                       int32_t* height, PixelType* type,
                                                       ImageHandle* handle2, int32_t* width2,
                                                       int32_t* height2, PixelType* type2,
                                                       double scalar);
typedef int32_t(OCUVEX_CALL* ocuvex_divideImages_fn)(ImageHandle* handle, int32_t* width,
                                                     int32_t* height, PixelType* type,
                                                     ImageHandle* handle2, int32_t* width2,
                                                     int32_t* height2, PixelType* type2,
                                                     double scalar);
typedef int32_t(OCUVEX_CALL* ocuvex_overlayImages_fn)(ImageHandle* handle, int32_t* width,
                                                      int32_t* height, PixelType* type,
                                                      double weight1, ImageHandle* handle2,
                                                      int32_t* width2, int32_t* height2,
                                                      PixelType* type2, double weight2);
typedef int32_t(OCUVEX_CALL* ocuvex_tintImage_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type, int32_t colour);
typedef int32_t(OCUVEX_CALL* ocuvex_invert_fn)(ImageHandle* handle, int32_t* width, int32_t* height,
                                               PixelType* type);
typedef int32_t(OCUVEX_CALL* ocuvex_threshold_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type, double lower,
                                                  double upper);
typedef int32_t(OCUVEX_CALL* ocuvex_blur_fn)(ImageHandle* handle, int32_t* width, int32_t* height,
                                             PixelType* type, int32_t kernelWidth,
                                             int32_t kernelHeight);
typedef int32_t(OCUVEX_CALL* ocuvex_canny_fn)(ImageHandle* handle, int32_t* width, int32_t* height,
                                              PixelType* type, double threshold1,
                                              double threshold2);
typedef int32_t(OCUVEX_CALL* ocuvex_resize_fn)(ImageHandle* handle, int32_t* width, int32_t* height,
                                               PixelType* type, const int32_t* newWidth,
                                               const int32_t* newHeight, int32_t interpolation);
typedef int32_t(OCUVEX_CALL* ocuvex_gaussianNoise_fn)(ImageHandle* handle, int32_t* width,
                                                      int32_t* height, PixelType* type, double mean,
                                                      double standardDeviation);
typedef int32_t(OCUVEX_CALL* ocuvex_saltPepperNoise_fn)(ImageHandle* handle, int32_t* width,
                                                        int32_t* height, PixelType* type,
                                                        double value1, double value2);
typedef int32_t(OCUVEX_CALL* ocuvex_inpaint_fn)(ImageHandle* handle, int32_t* width,
                                                int32_t* height, PixelType* type,
                                                ImageHandle* maskHandle, int32_t* maskWidth,
                                                int32_t* maskHeight, PixelType* maskType,
                                                int32_t radius, int32_t method);
typedef int32_t(OCUVEX_CALL* ocuvex_cropImage_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type,
                                                  const int32_t* corners);
typedef int32_t(OCUVEX_CALL* ocuvex_ROIFromMask_fn)(ImageHandle* handle, int32_t* width,
                                                    int32_t* height, PixelType* type,
                                                    ImageHandle* maskHandle, int32_t* maskWidth,
                                                    int32_t* maskHeight, PixelType* maskType);
typedef int32_t(OCUVEX_CALL* ocuvex_extractLine_fn)(ImageHandle* handle, int32_t* width,
                                                    int32_t* height, PixelType* type,
                                                    const int32_t* line, int32_t connectivity,
                                                    double* profile, int32_t* count);
typedef int32_t(OCUVEX_CALL* ocuvex_calculateContours_fn)(ImageHandle* handle, int32_t* width,
                                                          int32_t* height, PixelType* type,
                                                          ImageHandle* tableHandle,
                                                          int32_t* tableWidth, int32_t* tableHeight,
                                                          PixelType* tableType);
typedef int32_t(OCUVEX_CALL* ocuvex_maskFromContour_fn)(ImageHandle* handle, int32_t* width,
                                                        int32_t* height, PixelType* type,
                                                        int32_t* points, int32_t pointCount,
                                                        double* area, double* length);
typedef int32_t(OCUVEX_CALL* ocuvex_statistics_fn)(
    ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, ImageHandle* maskHandle,
    int32_t* maskWidth, int32_t* maskHeight, PixelType* maskType, double* mean,
    double* standardDeviation, double* minimum, double* maximum, double* pixelCount);
typedef int32_t(OCUVEX_CALL* ocuvex_readImage_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type,
                                                  const char* path);
typedef int32_t(OCUVEX_CALL* ocuvex_writeImage_fn)(ImageHandle* handle, int32_t* width,
                                                   int32_t* height, PixelType* type,
                                                   const char* path, int32_t pngCompression,
                                                   int32_t jpegQuality);
typedef int32_t(OCUVEX_CALL* ocuvex_openCameraStream_fn)(StreamHandle* stream, int32_t camera);
typedef int32_t(OCUVEX_CALL* ocuvex_openFileStream_fn)(StreamHandle* stream, const char* path);
typedef int32_t(OCUVEX_CALL* ocuvex_closeStream_fn)(StreamHandle* stream);
typedef int32_t(OCUVEX_CALL* ocuvex_readImageFromCameraStream_fn)(const StreamHandle* stream,
                                                                  ImageHandle* handle,
                                                                  int32_t* width, int32_t* height,
                                                                  PixelType* type);
typedef int32_t(OCUVEX_CALL* ocuvex_readPropertyFromCameraStream_fn)(const StreamHandle* stream,
                                                                     int32_t property,
                                                                     double* value);
typedef int32_t(OCUVEX_CALL* ocuvex_writePropertyFromCameraStream_fn)(const StreamHandle* stream,
                                                                      int32_t property,
                                                                      double* value);
typedef int32_t(OCUVEX_CALL* ocuvex_snapshot_fn)(ImageHandle* handle, int32_t* width,
                                                 int32_t* height, PixelType* type, int32_t camera);
typedef int32_t(OCUVEX_CALL* ocuvex_openVideoWriter_fn)(WriterHandle* writer, const char* path,
                                                        const char* fourcc, int32_t framesPerSecond,
                                                        const int32_t* frameWidth,
                                                        const int32_t* frameHeight,
                                                        int32_t isColour);
typedef int32_t(OCUVEX_CALL* ocuvex_writeImageToVideoWriter_fn)(const WriterHandle* writer,
                                                                ImageHandle* handle, int32_t* width,
                                                                int32_t* height, PixelType* type);
typedef int32_t(OCUVEX_CALL* ocuvex_closeVideoWriter_fn)(WriterHandle* writer);
typedef int32_t(OCUVEX_CALL* ocuvex_fourCCStringToInt_fn)(const char* text, int32_t* code);
typedef int32_t(OCUVEX_CALL* ocuvex_fourCCIntToString_fn)(char* buffer, const int32_t* code);
typedef int32_t(OCUVEX_CALL* ocuvex_calibrateCamera_fn)(
    int32_t camera, const char* outputFile, const char* pattern, int32_t boardWidth,
    int32_t boardHeight, double* cameraMatrix, double* distortionCoefficients, double* averageError,
    int32_t autoRun, int32_t frameCount, int32_t delay, int32_t zeroTangentDist,
    int32_t fixPrincipalPoint, int32_t aspectRatio);
typedef int32_t(OCUVEX_CALL* ocuvex_undistort_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type,
                                                  const double* cameraMatrix,
                                                  const double* distortionCoefficients);
typedef int32_t(OCUVEX_CALL* ocuvex_calibratePlane_fn)(
    ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, int32_t boardWidth,
    int32_t boardHeight, double squareSize, const double* cameraMatrix, const double* distortion,
    double* homography, double* rmsError);
typedef int32_t(OCUVEX_CALL* ocuvex_pixelsToWorld_fn)(const double* homography,
                                                      const double* cameraMatrix,
                                                      const double* distortion, int32_t inverse,
                                                      int32_t n, double* x, double* y);
typedef int32_t(OCUVEX_CALL* ocuvex_matchTemplate_fn)(
    ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
    ImageHandle* patternHandle, int32_t* patternWidth, int32_t* patternHeight,
    PixelType* patternType, int32_t method, double minScore, double minDistance, int32_t capacity,
    double* x, double* y, double* score, int32_t* count);
typedef int32_t(OCUVEX_CALL* ocuvex_findEdges_fn)(
    ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, double x0, double y0,
    double x1, double y1, double sigma, double minStrength, int32_t polarity, int32_t capacity,
    double* x, double* y, double* position, double* strength, int32_t* count);
typedef int32_t(OCUVEX_CALL* ocuvex_analyzeBlobs_fn)(
    ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, int32_t connectivity,
    double minArea, double maxArea, int32_t capacity, double* area, double* centreX,
    double* centreY, int32_t* left, int32_t* top, int32_t* blobWidth, int32_t* blobHeight,
    int32_t* count);
typedef int32_t(OCUVEX_CALL* ocuvex_houghLines_fn)(ImageHandle* handle, int32_t* width,
                                                   int32_t* height, PixelType* type, double rho,
                                                   double theta, int32_t threshold,
                                                   double minLength, double maxGap,
                                                   int32_t capacity, double* x0, double* y0,
                                                   double* x1, double* y1, int32_t* count);
typedef int32_t(OCUVEX_CALL* ocuvex_houghCircles_fn)(ImageHandle* handle, int32_t* width,
                                                     int32_t* height, PixelType* type, double dp,
                                                     double minDistance, double edgeThreshold,
                                                     double centreThreshold, int32_t minRadius,
                                                     int32_t maxRadius, int32_t capacity, double* x,
                                                     double* y, double* radius, int32_t* count);
typedef int32_t(OCUVEX_CALL* ocuvex_fitShape_fn)(const double* x, const double* y, int32_t n,
                                                 int32_t shape, double* result,
                                                 double* rmsDistance);
typedef int32_t(OCUVEX_CALL* ocuvex_measurePairs_fn)(
    ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, double x0, double y0,
    double x1, double y1, int32_t bandWidth, double sigma, double minStrength, int32_t polarity,
    int32_t capacity, double* first, double* second, double* pairWidth, int32_t* count);
typedef int32_t(OCUVEX_CALL* ocuvex_findLine_fn)(ImageHandle* handle, int32_t* width,
                                                 int32_t* height, PixelType* type, double x0,
                                                 double y0, double x1, double y1,
                                                 double searchWidth, int32_t calipers, double sigma,
                                                 double minStrength, int32_t polarity, double* line,
                                                 double* rmsDistance, int32_t* used);
typedef int32_t(OCUVEX_CALL* ocuvex_findCircle_fn)(
    ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type, double centreX,
    double centreY, double innerRadius, double outerRadius, int32_t spokes, double sigma,
    double minStrength, int32_t polarity, double* circle, double* rmsDistance, int32_t* used);
typedef int32_t(OCUVEX_CALL* ocuvex_measureBlobs_fn)(ImageHandle* handle, int32_t* width,
                                                     int32_t* height, PixelType* type,
                                                     int32_t connectivity, double minArea,
                                                     double maxArea, int32_t capacity,
                                                     double* features, int32_t* count);
typedef int32_t(OCUVEX_CALL* ocuvex_readCodes_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type, int32_t formats,
                                                  int32_t capacity, int32_t slotBytes, char* texts,
                                                  int32_t* kinds, double* corners, int32_t* count);
typedef int32_t(OCUVEX_CALL* ocuvex_makeCode_fn)(ImageHandle* handle, int32_t* width,
                                                 int32_t* height, PixelType* type, int32_t format,
                                                 const char* text, int32_t moduleSize,
                                                 int32_t quietZone);
typedef int32_t(OCUVEX_CALL* ocuvex_readText_fn)(ImageHandle* handle, int32_t* width,
                                                 int32_t* height, PixelType* type,
                                                 const char* language, const char* allowed,
                                                 int32_t layout, int32_t capacity,
                                                 int32_t slotBytes, char* texts, double* boxes,
                                                 double* confidences, int32_t* count);
typedef int32_t(OCUVEX_CALL* ocuvex_drawLine_fn)(ImageHandle* handle, int32_t* width,
                                                 int32_t* height, PixelType* type, double x0,
                                                 double y0, double x1, double y1,
                                                 const double* colour, int32_t thickness);
typedef int32_t(OCUVEX_CALL* ocuvex_drawCircle_fn)(ImageHandle* handle, int32_t* width,
                                                   int32_t* height, PixelType* type, double centreX,
                                                   double centreY, double radius,
                                                   const double* colour, int32_t thickness);
typedef int32_t(OCUVEX_CALL* ocuvex_drawRectangle_fn)(ImageHandle* handle, int32_t* width,
                                                      int32_t* height, PixelType* type, double left,
                                                      double top, double rectangleWidth,
                                                      double rectangleHeight, const double* colour,
                                                      int32_t thickness);
typedef int32_t(OCUVEX_CALL* ocuvex_drawPolygon_fn)(ImageHandle* handle, int32_t* width,
                                                    int32_t* height, PixelType* type,
                                                    const double* x, const double* y, int32_t n,
                                                    int32_t closed, const double* colour,
                                                    int32_t thickness);
typedef int32_t(OCUVEX_CALL* ocuvex_drawText_fn)(ImageHandle* handle, int32_t* width,
                                                 int32_t* height, PixelType* type, const char* text,
                                                 double x, double y, double scale,
                                                 const double* colour, int32_t thickness);
typedef int32_t(OCUVEX_CALL* ocuvex_drawOverlay_fn)(ImageHandle* handle, int32_t* width,
                                                    int32_t* height, PixelType* type, int32_t n,
                                                    const double* items, int32_t slotBytes,
                                                    const char* texts);

typedef int32_t(OCUVEX_CALL* ocuvex_morphology_fn)(ImageHandle* handle, int32_t* width,
                                                   int32_t* height, PixelType* type,
                                                   int32_t operation, int32_t shape,
                                                   int32_t kernelWidth, int32_t kernelHeight,
                                                   int32_t iterations);
typedef int32_t(OCUVEX_CALL* ocuvex_convertColor_fn)(ImageHandle* handle, int32_t* width,
                                                     int32_t* height, PixelType* type,
                                                     int32_t code);
typedef int32_t(OCUVEX_CALL* ocuvex_gaussianBlur_fn)(ImageHandle* handle, int32_t* width,
                                                     int32_t* height, PixelType* type,
                                                     int32_t kernelWidth, int32_t kernelHeight,
                                                     double sigmaX, double sigmaY);
typedef int32_t(OCUVEX_CALL* ocuvex_medianBlur_fn)(ImageHandle* handle, int32_t* width,
                                                   int32_t* height, PixelType* type,
                                                   int32_t kernelSize);
typedef int32_t(OCUVEX_CALL* ocuvex_sobel_fn)(ImageHandle* handle, int32_t* width, int32_t* height,
                                              PixelType* type, int32_t dx, int32_t dy,
                                              int32_t kernelSize);
typedef int32_t(OCUVEX_CALL* ocuvex_laplacian_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type,
                                                  int32_t kernelSize);
typedef int32_t(OCUVEX_CALL* ocuvex_equalizeHistogram_fn)(ImageHandle* handle, int32_t* width,
                                                          int32_t* height, PixelType* type);
typedef int32_t(OCUVEX_CALL* ocuvex_clahe_fn)(ImageHandle* handle, int32_t* width, int32_t* height,
                                              PixelType* type, double clipLimit, int32_t tilesX,
                                              int32_t tilesY);
typedef int32_t(OCUVEX_CALL* ocuvex_histogram_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type,
                                                  ImageHandle* maskHandle, int32_t* maskWidth,
                                                  int32_t* maskHeight, PixelType* maskType,
                                                  int32_t bins, double low, double high,
                                                  double* counts);
typedef int32_t(OCUVEX_CALL* ocuvex_normalize_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type, double low,
                                                  double high);
typedef int32_t(OCUVEX_CALL* ocuvex_autoThreshold_fn)(ImageHandle* handle, int32_t* width,
                                                      int32_t* height, PixelType* type,
                                                      int32_t method, int32_t invert,
                                                      double* level);
typedef int32_t(OCUVEX_CALL* ocuvex_adaptiveThreshold_fn)(ImageHandle* handle, int32_t* width,
                                                          int32_t* height, PixelType* type,
                                                          int32_t method, int32_t blockSize,
                                                          double offset, int32_t invert);
typedef int32_t(OCUVEX_CALL* ocuvex_rotateImage_fn)(ImageHandle* handle, int32_t* width,
                                                    int32_t* height, PixelType* type, double angle,
                                                    double centreX, double centreY, double scale,
                                                    int32_t interpolation, int32_t wholeImage);
typedef int32_t(OCUVEX_CALL* ocuvex_warpPerspective_fn)(ImageHandle* handle, int32_t* width,
                                                        int32_t* height, PixelType* type,
                                                        const double* sourceCorners,
                                                        const double* targetCorners,
                                                        int32_t targetWidth, int32_t targetHeight,
                                                        int32_t interpolation);
typedef int32_t(OCUVEX_CALL* ocuvex_flipImage_fn)(ImageHandle* handle, int32_t* width,
                                                  int32_t* height, PixelType* type, int32_t mode);
typedef int32_t(OCUVEX_CALL* ocuvex_findShape_fn)(
    ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
    ImageHandle* modelHandle, int32_t* modelWidth, int32_t* modelHeight, PixelType* modelType,
    double angleStart, double angleExtent, double scaleMin, double scaleMax, double minScore,
    int32_t polarity, int32_t capacity, double* poses, int32_t* count);
typedef int32_t(OCUVEX_CALL* ocuvex_transformPoints_fn)(const double* pose, int32_t modelWidth,
                                                        int32_t modelHeight, int32_t inverse,
                                                        int32_t n, double* x, double* y);
#ifdef __cplusplus
}
#endif

#endif /* OCUVEX_H */
