"""Exceptions for the library's status codes: one class per code of the ErrorCode table."""

# code -> (ErrorCode name, meaning), as include/ocuvex.h documents them.
STATUS = {
    -1: ("OCUVEX_INVALID_SETTINGS", "calibration settings invalid; no window was opened"),
    0: ("OCUVEX_OK", "success"),
    1: ("OCUVEX_ERROR", "an error inside the operation, caught; or not calibrated"),
    2: ("OCUVEX_NO_DATA", "no data: empty input, empty result or nothing written back"),
    3: ("OCUVEX_FILE_WRITE_ERROR", "an image file could not be written"),
    4: ("OCUVEX_BAD_SIZE_OR_MEMORY", "width or height not positive, or no memory"),
    5: ("OCUVEX_BAD_PIXEL_TYPE", "pixel type not one of 0, 2, 5, 6, 16"),
    6: ("OCUVEX_TYPE_CHANGED", "the filtered image's type differs from the caller's type value"),
    7: ("OCUVEX_NOT_TYPE_0", "image is not of pixel type 0"),
    8: ("OCUVEX_MASK_SIZE", "mask size differs from image size"),
    9: ("OCUVEX_NO_CAMERA", "camera not opened, or no frame from it"),
    10: ("OCUVEX_POINT_OUTSIDE", "a contour point lies outside the image"),
    11: ("OCUVEX_BAD_WEIGHT", "a blending weight outside 0 to 1"),
    12: ("OCUVEX_TYPE_MISMATCH", "the two images' pixel types (or channel counts) differ"),
    13: ("OCUVEX_RECT_OUTSIDE", "rectangle not inside the image"),
    14: ("OCUVEX_MULTI_CHANNEL", "image has more than one channel"),
    15: ("OCUVEX_NO_CONTOUR", "no contour found"),
    16: ("OCUVEX_SIZE_MISMATCH", "the two images' sizes differ"),
    17: ("OCUVEX_NO_WRITER", "video writer not created, or no writer given"),
    19: ("OCUVEX_NO_VIDEO_FILE", "video file not opened"),
    20: ("OCUVEX_BAD_HANDLE", "the handle does not name a live object of the library, or its "
                              "image does not fit its buffer"),
}


class OcuvexError(Exception):
    """A call returned a non-zero status. `status` is the code, `function` the export."""

    status = None

    def __init__(self, function, status):
        self.function = function
        self.status = status
        name, meaning = STATUS.get(status, ("unknown status", "not in the library's table"))
        super().__init__("%s returned status %d (%s: %s)" % (function, status, name, meaning))


class InvalidSettingsError(OcuvexError): status = -1
class OperationError(OcuvexError): status = 1
class NoDataError(OcuvexError): status = 2
class FileWriteError(OcuvexError): status = 3
class SizeOrMemoryError(OcuvexError): status = 4
class PixelTypeError(OcuvexError): status = 5
class TypeChangedError(OcuvexError): status = 6
class NotType0Error(OcuvexError): status = 7
class MaskSizeError(OcuvexError): status = 8
class NoCameraError(OcuvexError): status = 9
class PointOutsideError(OcuvexError): status = 10
class BadWeightError(OcuvexError): status = 11
class TypeMismatchError(OcuvexError): status = 12
class RectOutsideError(OcuvexError): status = 13
class MultiChannelError(OcuvexError): status = 14
class NoContourError(OcuvexError): status = 15
class SizeMismatchError(OcuvexError): status = 16
class NoWriterError(OcuvexError): status = 17
class NoVideoFileError(OcuvexError): status = 19
class BadHandleError(OcuvexError): status = 20


ERROR_CLASSES = {cls.status: cls for cls in OcuvexError.__subclasses__()}


def check(function, status):
    """Raise the exception of a non-zero status; return 0 otherwise."""
    if status != 0:
        raise ERROR_CLASSES.get(status, OcuvexError)(function, status)
    return status
