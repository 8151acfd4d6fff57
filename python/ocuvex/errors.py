"""Exceptions for the library's status codes: one class per code of the ErrorCode table."""

from typing import Dict, Optional, Type

# code -> (ErrorCode name, meaning), taken from include/ocuvex.h through _constants.
from ._constants import STATUS  # noqa: E402


class OcuvexError(Exception):
    """A call returned a non-zero status. `status` is the code, `function` the export."""

    status: Optional[int] = None

    def __init__(self, function: str, status: int) -> None:
        """The error of export function returning status; the message names both and the
        status's meaning."""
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
class BadParameterError(OcuvexError): status = 21
class UnsupportedTypeError(OcuvexError): status = 22


ERROR_CLASSES: Dict[int, Type[OcuvexError]] = {
    cls.status: cls for cls in OcuvexError.__subclasses__()}
for _cls in ERROR_CLASSES.values():
    _cls.__doc__ = "Status %d, %s: %s." % ((_cls.status,) + tuple(STATUS[_cls.status]))
del _cls


def check(function: str, status: int) -> int:
    """Raise the exception of a non-zero status; return 0 otherwise."""
    if status != 0:
        raise ERROR_CLASSES.get(status, OcuvexError)(function, status)
    return status
