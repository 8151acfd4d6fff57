"""The shared library and the exact C signature of each of its exports (those of the locate,
measure and drawing exports in measure.py, which adds them to SIGNATURES)."""

import ctypes
import ctypes.util
import os
import sys
from ctypes import POINTER, c_char_p, c_double, c_int32, c_int64, c_uint16, c_void_p

# Handles (images, streams, writers) are int64 in the C interface on every platform, 32-bit
# processes included; width, height, pixel type and status are int32.
HANDLE_P = POINTER(c_int64)
INT_P = POINTER(c_int32)
DOUBLE_P = POINTER(c_double)
IMAGE_REF = [HANDLE_P, INT_P, INT_P, INT_P]

# name -> argument types, in the order of include/ocuvex.h. Every export returns int32.
SIGNATURES = {
    # buffers and values
    "allocateMemory": IMAGE_REF,
    "freeMemory": [HANDLE_P],
    "setValues": IMAGE_REF + [c_void_p],
    "getValues": IMAGE_REF + [c_void_p],
    # pixel types
    "typeCast": IMAGE_REF + [c_int32],
    # library information
    "copyright": [c_char_p],
    "WinWORD": [c_int32, POINTER(c_uint16)],
    "opticalCharacterRecognition": [],
    # arithmetic
    "addImages": IMAGE_REF + IMAGE_REF + [c_double],
    "subtractImages": IMAGE_REF + IMAGE_REF + [c_double],
    "multiplyImages": IMAGE_REF + IMAGE_REF + [c_double],
    "divideImages": IMAGE_REF + IMAGE_REF + [c_double],
    # overlay and tint
    "overlayImages": IMAGE_REF + [c_double] + IMAGE_REF + [c_double],
    "tintImage": IMAGE_REF + [c_int32],
    # invert and threshold
    "invert": IMAGE_REF,
    "threshold": IMAGE_REF + [c_double, c_double],
    # filters
    "blur": IMAGE_REF + [c_int32, c_int32],
    "canny": IMAGE_REF + [c_double, c_double],
    "resize": IMAGE_REF + [INT_P, INT_P, c_int32],
    # noise and inpainting
    "gaussianNoise": IMAGE_REF + [c_double, c_double],
    "saltPepperNoise": IMAGE_REF + [c_double, c_double],
    "inpaint": IMAGE_REF + IMAGE_REF + [c_int32, c_int32],
    # regions
    "cropImage": IMAGE_REF + [INT_P],
    "ROIFromMask": IMAGE_REF + IMAGE_REF,
    "extractLine": IMAGE_REF + [INT_P, c_int32, DOUBLE_P, INT_P],
    "calculateContours": IMAGE_REF + IMAGE_REF,
    "maskFromContour": IMAGE_REF + [INT_P, c_int32, DOUBLE_P, DOUBLE_P],
    "statistics": IMAGE_REF + IMAGE_REF + [DOUBLE_P] * 5,
    # image files
    "readImage": IMAGE_REF + [c_char_p],
    "writeImage": IMAGE_REF + [c_char_p, c_int32, c_int32],
    # capture streams
    "openCameraStream": [HANDLE_P, c_int32],
    "openFileStream": [HANDLE_P, c_char_p],
    "closeStream": [HANDLE_P],
    "readImageFromCameraStream": [HANDLE_P] + IMAGE_REF,
    "readPropertyFromCameraStream": [HANDLE_P, c_int32, DOUBLE_P],
    "writePropertyFromCameraStream": [HANDLE_P, c_int32, DOUBLE_P],
    "snapshot": IMAGE_REF + [c_int32],
    # video writing
    "openVideoWriter": [HANDLE_P, c_char_p, c_char_p, c_int32, INT_P, INT_P, c_int32],
    "writeImageToVideoWriter": [HANDLE_P] + IMAGE_REF,
    "closeVideoWriter": [HANDLE_P],
    "fourCCStringToInt": [c_char_p, INT_P],
    "fourCCIntToString": [c_char_p, INT_P],
    # calibration
    "calibrateCamera": [c_int32, c_char_p, c_char_p, c_int32, c_int32, DOUBLE_P, DOUBLE_P,
                        DOUBLE_P, c_int32, c_int32, c_int32, c_int32, c_int32, c_int32],
    "undistort": IMAGE_REF + [DOUBLE_P, DOUBLE_P],
    # prepare: morphology, colour, smoothing, gradients, histograms, thresholds, geometry
    "morphology": IMAGE_REF + [c_int32] * 5,
    "convertColor": IMAGE_REF + [c_int32],
    "gaussianBlur": IMAGE_REF + [c_int32, c_int32, c_double, c_double],
    "medianBlur": IMAGE_REF + [c_int32],
    "sobel": IMAGE_REF + [c_int32, c_int32, c_int32],
    "laplacian": IMAGE_REF + [c_int32],
    "equalizeHistogram": IMAGE_REF,
    "clahe": IMAGE_REF + [c_double, c_int32, c_int32],
    "histogram": IMAGE_REF + IMAGE_REF + [c_int32, c_double, c_double, DOUBLE_P],
    "normalize": IMAGE_REF + [c_double, c_double],
    "autoThreshold": IMAGE_REF + [c_int32, c_int32, DOUBLE_P],
    "adaptiveThreshold": IMAGE_REF + [c_int32, c_int32, c_double, c_int32],
    "rotateImage": IMAGE_REF + [c_double, c_double, c_double, c_double, c_int32, c_int32],
    "warpPerspective": IMAGE_REF + [DOUBLE_P, DOUBLE_P, c_int32, c_int32, c_int32],
    "flipImage": IMAGE_REF + [c_int32],
}


def _file_name():
    if sys.platform == "win32":
        return "Ocuvex.dll"
    if sys.platform == "darwin":
        return "libocuvex.dylib"
    return "libocuvex.so"


def candidates():
    """Where the library is looked for, in order: OCUVEX_LIBRARY, next to the package, the
    project's build tree, then the system loader."""
    name = _file_name()
    here = os.path.dirname(os.path.abspath(__file__))
    project = os.path.dirname(os.path.dirname(here))
    if os.environ.get("OCUVEX_LIBRARY"):
        yield os.environ["OCUVEX_LIBRARY"]
    # Next to the package: inside its folder, or beside it in the folder that holds it.
    yield os.path.join(here, name)
    yield os.path.join(os.path.dirname(here), name)
    # A sanitizer build cannot be loaded into an uninstrumented interpreter, so none of these
    # is the sanitizer's build tree.
    for build in ("build/release", "build/debug", "build"):
        yield os.path.join(project, build, name)
    yield name
    # An installed library may have only its versioned name in the loader's cache.
    installed = ctypes.util.find_library("ocuvex")
    if installed and installed != name:
        yield installed


def load():
    """Load the library and declare every export's signature; raises OSError naming every place
    that was tried when none holds a loadable library."""
    explicit = os.environ.get("OCUVEX_LIBRARY")
    tried = []
    for path in candidates():
        bare = os.path.basename(path) == path
        if not bare and not os.path.exists(path):
            tried.append(path + " (missing)")
            if explicit and path == explicit:
                # A library the host named explicitly must be the one used.
                break
            continue
        try:
            library = ctypes.CDLL(path)
        except OSError as error:
            tried.append("%s (%s)" % (path, error))
            if explicit and path == explicit:
                break
            continue
        declare(library)
        return library
    raise OSError("the Ocuvex library was not found; tried: " + "; ".join(tried) +
                  ". Set OCUVEX_LIBRARY to the path of " + _file_name() + ".")


def declare(library, signatures=SIGNATURES):
    for name, argtypes in signatures.items():
        function = getattr(library, name)
        function.argtypes = argtypes
        function.restype = c_int32
