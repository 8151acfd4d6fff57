using System;
using System.Runtime.InteropServices;

namespace Ocuvex
{
    public static partial class Native
    {
        // ---- read and make codes ---------------------------------------------------------------

        /// <summary>Every barcode and 2-D code in the image (types 0 and 16, 16 read on its grey
        /// image, else 22): formats a bit set of the kinds looked for (QR 1, DATA_MATRIX 2,
        /// EAN_13 4, EAN_8 8, UPC_A 16, UPC_E 32, CODE_128 64, CODE_39 128, CODE_93 256,
        /// INTERLEAVED_2_OF_5 512, CODABAR 1024, DATABAR 2048), 0 for all. 2-D codes come before
        /// 1-D ones, then top to bottom, left to right by the first corner; at most capacity
        /// results are written (count receives how many were found): text i, UTF-8 and
        /// zero-terminated, in bytes i * slotBytes .. (i + 1) * slotBytes - 1 of texts (cut at a
        /// character boundary to fit), kinds[i] its format bit, corners[8 i .. 8 i + 7] its four
        /// corners x0 y0 .. x3 y3. Returns 21 for an unknown format bit or slotBytes below
        /// 1.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readCodes(ref long handle, ref int width, ref int height,
                                           ref int type, int formats, int capacity,
                                           int slotBytes, [Out] byte[] texts, [Out] int[] kinds,
                                           [Out] double[] corners, out int count);

        /// <summary>A new type-0 image of one code of the given format, text zero-terminated
        /// UTF-8: black modules 0 on white 255, each moduleSize (1..64) pixels, quietZone (0..64)
        /// modules of white around it; 1-D codes 60 modules tall. Returns 21 for a size out of
        /// range, a format it does not write or a text the format cannot hold.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int makeCode(ref long handle, ref int width, ref int height,
                                          ref int type, int format, byte[] text, int moduleSize,
                                          int quietZone);
    }
}
