"""The library's constants, written from include/ocuvex.h by
python/generate_constants.py: edit the header, then run the script."""

VERSION_MAJOR = 0
VERSION_MINOR = 4
VERSION_PATCH = 0
VERSION_STRING = "0.4.0"
GREY8 = 0
GREY16 = 2
FLOAT32 = 5
FLOAT64 = 6
BGR8 = 16
INTER_NEAREST = 0
INTER_LINEAR = 1
INTER_CUBIC = 2
INTER_AREA = 3
INTER_LANCZOS4 = 4
INTER_LINEAR_EXACT = 5
INTER_NEAREST_EXACT = 6
TINT_RED = 0
TINT_GREEN = 1
TINT_BLUE = 2
TINT_CYAN = 3
TINT_MAGENTA = 4
TINT_YELLOW = 5
INPAINT_NS = 0
INPAINT_TELEA = 1
LINE_4 = 4
LINE_8 = 8
CAP_PROP_POS_FRAMES = 1
CAP_PROP_FRAME_WIDTH = 3
CAP_PROP_FRAME_HEIGHT = 4
CAP_PROP_FPS = 5
CAP_PROP_FRAME_COUNT = 7
PATTERN_CHESSBOARD = "CHESSBOARD"
PATTERN_CIRCLES_GRID = "CIRCLES_GRID"
PATTERN_ASYMMETRIC_CIRCLES_GRID = "ASYMMETRIC_CIRCLES_GRID"
MORPH_ERODE = 0
MORPH_DILATE = 1
MORPH_OPEN = 2
MORPH_CLOSE = 3
MORPH_GRADIENT = 4
MORPH_TOPHAT = 5
MORPH_BLACKHAT = 6
MORPH_HITMISS = 7
MORPH_SHAPE_RECT = 0
MORPH_SHAPE_CROSS = 1
MORPH_SHAPE_ELLIPSE = 2
COLOR_BGR_TO_RGB = 4
COLOR_BGR_TO_GREY = 6
COLOR_GREY_TO_BGR = 8
COLOR_BGR_TO_YCRCB = 36
COLOR_YCRCB_TO_BGR = 38
COLOR_BGR_TO_HSV = 40
COLOR_BGR_TO_LAB = 44
COLOR_BGR_TO_HLS = 52
COLOR_HSV_TO_BGR = 54
COLOR_LAB_TO_BGR = 56
COLOR_HLS_TO_BGR = 60
KERNEL_SCHARR = -1
THRESH_OTSU = 0
THRESH_TRIANGLE = 1
ADAPTIVE_MEAN_C = 0
ADAPTIVE_GAUSSIAN_C = 1
FLIP_HORIZONTAL = 0
FLIP_VERTICAL = 1
FLIP_BOTH = 2
FLIP_ROTATE_90 = 3
FLIP_ROTATE_180 = 4
FLIP_ROTATE_270 = 5
MATCH_SQDIFF_NORMED = 1
MATCH_CCORR_NORMED = 3
MATCH_CCOEFF_NORMED = 5
POLARITY_FALLING = -1
POLARITY_ANY = 0
POLARITY_RISING = 1
CONNECTIVITY_4 = 4
CONNECTIVITY_8 = 8
SHAPE_LINE = 0
SHAPE_CIRCLE = 1
SHAPE_ELLIPSE = 2
SHAPE_RECTANGLE = 3
PAIRS_DARK = -1
PAIRS_ANY = 0
PAIRS_LIGHT = 1
BLOB_FEATURES = 14
BLOB_AREA = 0
BLOB_CENTRE_X = 1
BLOB_CENTRE_Y = 2
BLOB_LEFT = 3
BLOB_TOP = 4
BLOB_WIDTH = 5
BLOB_HEIGHT = 6
BLOB_PERIMETER = 7
BLOB_CIRCULARITY = 8
BLOB_ANGLE = 9
BLOB_MAJOR_AXIS = 10
BLOB_MINOR_AXIS = 11
BLOB_TOUCHES_BORDER = 12
BLOB_HOLES = 13
FILLED = -1
POLYGON_OPEN = 0
POLYGON_CLOSED = 1
OVERLAY_ITEM_VALUES = 12
OVERLAY_LINE = 0
OVERLAY_CIRCLE = 1
OVERLAY_RECTANGLE = 2
OVERLAY_ROTATED_RECTANGLE = 3
OVERLAY_MARKER = 4
OVERLAY_TEXT = 5
OVERLAY_ARROW = 6
MARKER_CROSS = 0
MARKER_TILTED_CROSS = 1
MARKER_STAR = 2
MARKER_DIAMOND = 3
MARKER_SQUARE = 4
MARKER_TRIANGLE_UP = 5
MARKER_TRIANGLE_DOWN = 6
TEXT_PLAIN = 0
TEXT_BOXED = 1
CODE_QR = 1
CODE_DATA_MATRIX = 2
CODE_EAN_13 = 4
CODE_EAN_8 = 8
CODE_UPC_A = 16
CODE_UPC_E = 32
CODE_CODE_128 = 64
CODE_CODE_39 = 128
CODE_CODE_93 = 256
CODE_INTERLEAVED_2_OF_5 = 512
CODE_CODABAR = 1024
CODE_DATABAR = 2048
SHAPE_POLARITY_SAME = 0
SHAPE_POLARITY_WHOLE = 1
SHAPE_POLARITY_EACH = 2
POSE_VALUES = 5
LAYOUT_BLOCK = 6
LAYOUT_LINE = 7
LAYOUT_WORD = 8
LAYOUT_SPARSE = 11

# code -> (ErrorCode name, meaning), as the header's ocuvex_status_meaning gives them.
STATUS = {
    -1: ('OCUVEX_INVALID_SETTINGS', 'calibration settings invalid; no window was opened'),
    0: ('OCUVEX_OK', 'success'),
    1: ('OCUVEX_ERROR', 'an error inside the operation, caught; or not calibrated'),
    2: ('OCUVEX_NO_DATA', 'no data: a null pointer, an empty input, an empty result or nothing written back'),
    3: ('OCUVEX_FILE_WRITE_ERROR', 'an image file could not be written'),
    4: ('OCUVEX_BAD_SIZE_OR_MEMORY', 'width or height not positive, or no memory'),
    5: ('OCUVEX_BAD_PIXEL_TYPE', 'pixel type not one of 0, 2, 5, 6, 16'),
    6: ('OCUVEX_TYPE_CHANGED', "the filtered image's type differs from the caller's type value"),
    7: ('OCUVEX_NOT_TYPE_0', 'image is not of pixel type 0'),
    8: ('OCUVEX_MASK_SIZE', 'mask size differs from image size'),
    9: ('OCUVEX_NO_CAMERA', 'camera not opened, or no frame from it'),
    10: ('OCUVEX_POINT_OUTSIDE', 'a contour point lies outside the image'),
    11: ('OCUVEX_BAD_WEIGHT', 'a blending weight outside 0 to 1'),
    12: ('OCUVEX_TYPE_MISMATCH', "the two images' pixel types (or channel counts) differ"),
    13: ('OCUVEX_RECT_OUTSIDE', 'rectangle not inside the image'),
    14: ('OCUVEX_MULTI_CHANNEL', 'image has more than one channel'),
    15: ('OCUVEX_NO_CONTOUR', 'no contour found'),
    16: ('OCUVEX_SIZE_MISMATCH', "the two images' sizes differ"),
    17: ('OCUVEX_NO_WRITER', 'video writer not created, or no writer given'),
    19: ('OCUVEX_NO_VIDEO_FILE', 'video file not opened'),
    20: ('OCUVEX_BAD_HANDLE', 'the handle does not name a live object of the library, or its image does not fit its buffer'),
    21: ('OCUVEX_BAD_PARAMETER', 'a by-value parameter outside the range its export documents'),
    22: ('OCUVEX_UNSUPPORTED_TYPE', "the image's pixel type is one of the five, but this export does not take it"),
}
