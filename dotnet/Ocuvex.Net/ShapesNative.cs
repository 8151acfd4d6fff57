using System.Runtime.InteropServices;

namespace Ocuvex
{
    public static partial class Native
    {
        // ---- locate: shapes -----------------------------------------------------------------

        /// <summary>Every place where the model's shape (its edge points and their gradient
        /// directions) appears in the image, turned within [angleStart, angleStart + angleExtent]
        /// degrees and scaled within [scaleMin, scaleMax], strongest first: 5 doubles per match
        /// in poses (x, y of the model's centre, angle, scale, score). Image and model of type 0
        /// or 16 (else 22); 21 for a model below 8 x 8 or larger than the image, angleExtent
        /// outside 0..360, scales not 0 &lt; scaleMin &lt;= scaleMax &lt;= 4, minScore outside
        /// (0, 1], polarity not 0, 1, 2, or a model with too few edge points.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int findShape(ref long handle, ref int width, ref int height,
                                           ref int type, ref long modelHandle, ref int modelWidth,
                                           ref int modelHeight, ref int modelType,
                                           double angleStart, double angleExtent, double scaleMin,
                                           double scaleMax, double minScore, int polarity,
                                           int capacity, [Out] double[] poses, out int count);

        /// <summary>Maps n points in place from the model's pixels into the image by a pose (x,
        /// y, angle in degrees, scale), or back with inverse 1: p' = c + s R(a) (p - m), m the
        /// model's centre. Returns 21 for a model side below 1, n below 0, inverse not 0 or 1, a
        /// value not finite or the scale not above 0; 2 for a null array with n above
        /// 0.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int transformPoints(double[] pose, int modelWidth, int modelHeight,
                                                 int inverse, int n, [In, Out] double[] x,
                                                 [In, Out] double[] y);
    }
}
