using System;
using System.Runtime.InteropServices;

namespace Ocuvex
{
    /// <summary>
    /// The library's exports, declared exactly as include/ocuvex.h declares them, for calls made
    /// as a C host makes them. Every export is cdecl and returns an int32 status (0 success;
    /// WinWORD returns its argument).
    /// </summary>
    /// <remarks>
    /// Argument types hold on 32-bit and 64-bit processes alike: image, stream and writer handles
    /// are int64 in the C interface on every platform, so they are <c>ref long</c> (never
    /// <see cref="IntPtr"/>); width, height, pixel type and the other int32 values are
    /// <c>int</c>; C texts are zero-terminated byte arrays (encode paths with the platform's
    /// narrow encoding, decode the library's texts as Latin-1). An image is passed as its "image
    /// reference": <c>ref handle, ref width, ref height, ref type</c>, re-read after every call.
    /// "ocuvex" names libocuvex.so on Linux (found through the loader's search path) and
    /// Ocuvex.dll on Windows.
    /// Besides the statuses each declaration names, every export with a status returns 2 when a
    /// required pointer is null, and every export that takes a handle returns 20 when it names no
    /// live buffer, stream or writer of the library or its image does not fit its buffer (a line
    /// on standard error, nothing changed; allocateMemory's handle is output only).
    /// </remarks>
    public static partial class Native
    {
        /// <summary>The library's name as the loader looks it up.</summary>
        public const string LibraryName = "ocuvex";

        // ---- buffers and values ------------------------------------------------------------

        /// <summary>Allocate an uninitialised buffer for an image of the given size and type;
        /// handle (out) receives the address. Returns 5 for a type outside the five, 4 for a size
        /// not positive or no memory.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int allocateMemory(ref long handle, ref int width, ref int height,
                                                ref int type);

        /// <summary>Free an image buffer and set the handle to 0 (0 is accepted). Returns 0, or 1
        /// when freeing failed.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int freeMemory(ref long handle);

        /// <summary>Fill an image from the caller's values (laid out as a buffer of that width,
        /// height and type), (re)creating its buffer. Returns 2 for null values or an empty size,
        /// 5 for a type outside the five, 4 for no memory.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int setValues(ref long handle, ref int width, ref int height,
                                           ref int type, IntPtr values);

        /// <summary>Copy an image's pixels into the caller's values, which hold width x height x
        /// bytes per pixel. Returns 2 when the image has no buffer (width and height set to 0) or
        /// values is null.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int getValues(ref long handle, ref int width, ref int height,
                                           ref int type, IntPtr values);

        // ---- pixel types -------------------------------------------------------------------

        /// <summary>Convert an image to another of the five pixel types (the buffer is
        /// re-allocated). Returns 2 for a pair of types that is not converted or no
        /// buffer.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int typeCast(ref long handle, ref int width, ref int height,
                                          ref int type, int targetType);

        // ---- library information -----------------------------------------------------------

        /// <summary>Write the library notice (40 Latin-1 characters and a zero byte) into text,
        /// which holds at least 41 bytes.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int copyright(byte[] text);

        /// <summary>Store twice value, cut to its low 16 bits, through result; returns value
        /// itself (no status).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int WinWORD(int value, out ushort result);

        /// <summary>Reserved entry point: always returns 1.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int opticalCharacterRecognition();

        // ---- arithmetic --------------------------------------------------------------------

        /// <summary>first = first + second + scalar, each step saturated; a second image with
        /// handle 0 stands as 0.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int addImages(ref long handle, ref int width, ref int height,
                                           ref int type, ref long handle2, ref int width2,
                                           ref int height2, ref int type2, double scalar);

        /// <summary>first = first - second - scalar, each step saturated; a second image with
        /// handle 0 stands as 0.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int subtractImages(ref long handle, ref int width, ref int height,
                                                ref int type, ref long handle2, ref int width2,
                                                ref int height2, ref int type2, double scalar);

        /// <summary>first = first x second x scalar, each step saturated; a second image with
        /// handle 0 stands as 1.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int multiplyImages(ref long handle, ref int width, ref int height,
                                                ref int type, ref long handle2, ref int width2,
                                                ref int height2, ref int type2, double scalar);

        /// <summary>first = first / second / scalar (a division by 0 gives 0), each step
        /// saturated; a second image with handle 0 stands as 1.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int divideImages(ref long handle, ref int width, ref int height,
                                              ref int type, ref long handle2, ref int width2,
                                              ref int height2, ref int type2, double scalar);

        // ---- overlay and tint --------------------------------------------------------------

        /// <summary>first = saturate(weight1 x first + weight2 x second); weights within
        /// 0..1.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int overlayImages(ref long handle, ref int width, ref int height,
                                               ref int type, double weight1, ref long handle2,
                                               ref int width2, ref int height2, ref int type2,
                                               double weight2);

        /// <summary>Convert to type 16 and keep only the channels of colour (0 red, 1 green, 2
        /// blue, 3 cyan, 4 magenta, 5 yellow, other values all three).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int tintImage(ref long handle, ref int width, ref int height,
                                           ref int type, int colour);

        // ---- invert and threshold ----------------------------------------------------------

        /// <summary>Invert: 255 - v (types 0 and 16), 65280 - v saturated (type 2), -v (types 5,
        /// 6).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int invert(ref long handle, ref int width, ref int height,
                                        ref int type);

        /// <summary>A type-0 mask: 255 where lower &lt;= v &lt;= upper, else 0.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int threshold(ref long handle, ref int width, ref int height,
                                           ref int type, double lower, double upper);

        // ---- filters -----------------------------------------------------------------------

        /// <summary>Box blur in place (the handle stays); returns 6 after filtering when the type
        /// value holds bits beyond OpenCV's type bits.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int blur(ref long handle, ref int width, ref int height, ref int type,
                                      int kernelWidth, int kernelHeight);

        /// <summary>Canny edges of the image converted to type 0 (aperture 3, L1 norm).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int canny(ref long handle, ref int width, ref int height,
                                       ref int type, double threshold1, double threshold2);

        /// <summary>Resize to newWidth x newHeight (read through pointers, never written) with
        /// interpolation 0..4.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int resize(ref long handle, ref int width, ref int height,
                                        ref int type, ref int newWidth, ref int newHeight,
                                        int interpolation);

        // ---- noise and inpainting ----------------------------------------------------------

        /// <summary>Replace the image by normal noise of the same size and type.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int gaussianNoise(ref long handle, ref int width, ref int height,
                                               ref int type, double mean,
                                               double standardDeviation);

        /// <summary>Replace a one-channel image by salt-and-pepper noise of value1 and
        /// value2.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int saltPepperNoise(ref long handle, ref int width, ref int height,
                                                 ref int type, double value1, double value2);

        /// <summary>Inpaint where the type-0 mask is non-zero (method 0 Navier-Stokes, 1
        /// Telea).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int inpaint(ref long handle, ref int width, ref int height,
                                         ref int type, ref long maskHandle, ref int maskWidth,
                                         ref int maskHeight, ref int maskType, int radius,
                                         int method);

        // ---- regions -----------------------------------------------------------------------

        /// <summary>Crop to the corner rectangle x1, y1, x2, y2 (four int32, read only).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int cropImage(ref long handle, ref int width, ref int height,
                                           ref int type, int[] corners);

        /// <summary>Keep the pixels where the mask is non-zero, set the others to the
        /// background.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int ROIFromMask(ref long handle, ref int width, ref int height,
                                             ref int type, ref long maskHandle, ref int maskWidth,
                                             ref int maskHeight, ref int maskType);

        /// <summary>The pixel values from (x1, y1) to (x2, y2) of line into profile (room for
        /// every position, three values each for type 16); count receives the samples
        /// written.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int extractLine(ref long handle, ref int width, ref int height,
                                             ref int type, int[] line, int connectivity,
                                             [Out] double[] profile, out int count);

        /// <summary>The contour table of a type-0 image into a type-2 table image of 2N lines and
        /// 3 + P columns.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int calculateContours(ref long handle, ref int width, ref int height,
                                                   ref int type, ref long tableHandle,
                                                   ref int tableWidth, ref int tableHeight,
                                                   ref int tableType);

        /// <summary>A filled polygon mask of width x height with its area and length; the first
        /// four integers of points (at least four) receive the bounding rectangle. Returns 10 with
        /// every output produced when a point is out of range.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int maskFromContour(ref long handle, ref int width, ref int height,
                                                 ref int type, [In, Out] int[] points,
                                                 int pointCount, out double area,
                                                 out double length);

        /// <summary>Mean, population standard deviation, minimum, maximum and pixel count of a
        /// one-channel image where the mask is non-zero (a mask handle of 0 measures
        /// everything).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int statistics(ref long handle, ref int width, ref int height,
                                            ref int type, ref long maskHandle, ref int maskWidth,
                                            ref int maskHeight, ref int maskType, out double mean,
                                            out double standardDeviation, out double minimum,
                                            out double maximum, out double pixelCount);

        // ---- image files -------------------------------------------------------------------

        /// <summary>Read an image file (type 0 for one channel, else 16); returns 2 when the file
        /// was not read.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readImage(ref long handle, ref int width, ref int height,
                                           ref int type, byte[] path);

        /// <summary>Write an image file (the extension selects the format); returns 3 when it was
        /// not written.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int writeImage(ref long handle, ref int width, ref int height,
                                            ref int type, byte[] path, int pngCompression,
                                            int jpegQuality);

        // ---- capture streams ---------------------------------------------------------------

        /// <summary>Open camera number camera into stream; returns 9 when not opened.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int openCameraStream(ref long stream, int camera);

        /// <summary>Open a video file into stream; returns 19 when not opened.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int openFileStream(ref long stream, byte[] path);

        /// <summary>Release the stream and set it to 0; closing twice is harmless.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int closeStream(ref long stream);

        /// <summary>Read the next frame of a stream into an image; returns 2 when there is no
        /// frame.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readImageFromCameraStream(ref long stream, ref long handle,
                                                           ref int width, ref int height,
                                                           ref int type);

        /// <summary>Read capture property number property (OpenCV's numbering) into
        /// value.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readPropertyFromCameraStream(ref long stream, int property,
                                                              out double value);

        /// <summary>Set capture property number property to value, then write back the value in
        /// effect.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int writePropertyFromCameraStream(ref long stream, int property,
                                                               ref double value);

        /// <summary>Open camera number camera, store one frame into the image and close the camera
        /// again; returns 9 when no frame came.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int snapshot(ref long handle, ref int width, ref int height,
                                          ref int type, int camera);

        // ---- video writing -----------------------------------------------------------------

        /// <summary>Open a video writer of frameWidth x frameHeight (read through pointers) into
        /// writer; returns 17 when not created.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int openVideoWriter(ref long writer, byte[] path, byte[] fourcc,
                                                 int framesPerSecond, ref int frameWidth,
                                                 ref int frameHeight, int isColour);

        /// <summary>Append an image as the next frame (type 16 for colour writers, else
        /// 0).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int writeImageToVideoWriter(ref long writer, ref long handle,
                                                         ref int width, ref int height,
                                                         ref int type);

        /// <summary>Finish the file, release the writer and set it to 0; closing twice is
        /// harmless.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int closeVideoWriter(ref long writer);

        /// <summary>Pack the first four bytes of text into a FourCC code, first character
        /// lowest.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int fourCCStringToInt(byte[] text, out int code);

        /// <summary>Unpack code into exactly four bytes of buffer (no terminator
        /// written).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int fourCCIntToString([Out] byte[] buffer, ref int code);

        // ---- calibration -------------------------------------------------------------------

        /// <summary>Interactive camera calibration inside one call; cameraMatrix (9 values),
        /// distortionCoefficients (5) and averageError (1) are written after a successful
        /// calibration.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int calibrateCamera(int camera, byte[] outputFile, byte[] pattern,
                                                 int boardWidth, int boardHeight,
                                                 [Out] double[] cameraMatrix,
                                                 [Out] double[] distortionCoefficients,
                                                 out double averageError, int autoRun,
                                                 int frameCount, int delay, int zeroTangentDist,
                                                 int fixPrincipalPoint, int aspectRatio);

        /// <summary>Undistort an image with a camera matrix (9 values) and distortion coefficients
        /// (k1 k2 p1 p2 k3).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int undistort(ref long handle, ref int width, ref int height,
                                           ref int type, double[] cameraMatrix,
                                           double[] distortionCoefficients);
    }
}
