using System.Runtime.InteropServices;

namespace Ocuvex
{
    public static partial class Native
    {
        // ---- the measuring plane and the overlay ------------------------------------------------

        /// <summary>The homography (9 doubles row by row, pixel -> plane in the units of
        /// squareSize) of the chessboard of boardWidth x boardHeight inner corners (2..64) that a
        /// type-0 or type-16 picture shows, and the RMS distance of its mapped corners from their
        /// plane points; with a camera model (both arrays, else both null) the corners are
        /// undistorted first. Returns 1 (a line on standard error) when no board is found, 21 for
        /// a board side or squareSize out of range or an unusable model, 22 for another
        /// type.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int calibratePlane(ref long handle, ref int width, ref int height,
                                                ref int type, int boardWidth, int boardHeight,
                                                double squareSize, double[] cameraMatrix,
                                                double[] distortion, [Out] double[] homography,
                                                out double rmsError);

        /// <summary>Converts n points in place: inverse 0 pixels -> plane (undistorted first
        /// with a camera model, then the homography), 1 plane -> pixels (the inverse homography,
        /// then the distortion as cv::projectPoints applies it). Returns 21 for inverse not 0 or
        /// 1, n &lt; 0, a value not finite, a singular homography or a point without a finite
        /// result.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int pixelsToWorld(double[] homography, double[] cameraMatrix,
                                               double[] distortion, int inverse, int n,
                                               [In, Out] double[] x, [In, Out] double[] y);

        /// <summary>Draws n items of 12 doubles (kind, g0..g5, blue, green, red, thickness,
        /// spare) in order onto one copy of the image, written back once; item i's text is slot i
        /// of texts (slotBytes each, NUL-terminated). Returns 21, nothing drawn, for n &lt; 0 or
        /// any item out of range.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int drawOverlay(ref long handle, ref int width, ref int height,
                                             ref int type, int n, double[] items, int slotBytes,
                                             byte[] texts);
    }
}
