/* The character-set conversions the QR decoder linked into the DLL asks for (MinGW-w64 has no
   iconv): text in UTF-8, ISO-8859-1 and the other ISO-8859 sets Windows knows, Shift JIS, Big5 or
   code page 437, converted to UTF-8 over Windows' code pages. Only "UTF-8" is a target. A
   conversion is whole or nothing: on an error nothing is consumed or written. The functions stay
   inside the DLL (its module-definition file exports only the library's own). */
#ifndef OCUVEX_FRAME_WINDOWS_ICONV_H
#define OCUVEX_FRAME_WINDOWS_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* iconv_t;

/* A conversion from `fromcode` to `tocode`, or (iconv_t)-1 with errno EINVAL when there is none. */
iconv_t iconv_open(const char* tocode, const char* fromcode);

/* Converts the *inbytesleft bytes at *inbuf into *outbuf and advances all four; (size_t)-1 with
   errno EILSEQ (invalid or incomplete input), E2BIG (the output does not fit) or EBADF. A null
   inbuf returns to the initial state (these sets have no shift states). */
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);

/* Ends a conversion: 0, or -1 with errno EBADF. */
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
