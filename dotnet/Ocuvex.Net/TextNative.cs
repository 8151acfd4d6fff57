using System;
using System.Runtime.InteropServices;

namespace Ocuvex
{
    public static partial class Native
    {
        // ---- read printed text -----------------------------------------------------------------

        /// <summary>The words of the image (types 0 and 16, 16 read on its grey image, else 22),
        /// dark on light or light on dark, read by Tesseract: language zero-terminated UTF-8
        /// (null or empty: "eng"; data not found: 21 and one line on standard error), allowed the
        /// only characters that may be read (null or empty: all; the space always), layout
        /// BLOCK 6, LINE 7, WORD 8 or SPARSE 11 (else 21). In reading order; at most capacity
        /// results are written (count receives how many were read): word i, UTF-8 and
        /// zero-terminated, in bytes i * slotBytes .. (i + 1) * slotBytes - 1 of texts (cut at a
        /// character boundary), boxes[4 i .. 4 i + 3] its left, top, width and height,
        /// confidences[i] its confidence 0..100. Returns 21 for capacity negative or slotBytes
        /// below 1.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readText(ref long handle, ref int width, ref int height,
                                          ref int type, byte[] language, byte[] allowed,
                                          int layout, int capacity, int slotBytes,
                                          [Out] byte[] texts, [Out] double[] boxes,
                                          [Out] double[] confidences, out int count);
    }
}
