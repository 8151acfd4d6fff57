using System.Runtime.InteropServices;

namespace Ocuvex
{
    public static partial class Native
    {
        // ---- prepare: morphology, colour, smoothing, gradients ------------------------------

        /// <summary>OpenCV's morphologyEx with a structuring element of shape (0 rectangle, 1
        /// cross, 2 ellipse) and kernelWidth x kernelHeight (1..255) anchored at its centre,
        /// iterations times (1..100); operation 0 erode ... 7 hit-or-miss (type 0 only). Returns
        /// 21 for a value out of range, 22 for hit-or-miss on another type.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int morphology(ref long handle, ref int width, ref int height,
                                            ref int type, int operation, int shape,
                                            int kernelWidth, int kernelHeight, int iterations);

        /// <summary>cvtColor with the conversion that code names; returns 21 for an unknown code,
        /// 22 when the image is not of the code's source type.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int convertColor(ref long handle, ref int width, ref int height,
                                              ref int type, int code);

        /// <summary>GaussianBlur with odd kernel sides up to 255 (0 worked out from sigma) and
        /// sigmas not negative; returns 21 otherwise, or when both sides are 0 and sigmaX is not
        /// positive.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int gaussianBlur(ref long handle, ref int width, ref int height,
                                              ref int type, int kernelWidth, int kernelHeight,
                                              double sigmaX, double sigmaY);

        /// <summary>medianBlur with an odd kernelSize 3..255 (else 21); types 0 and 16 take any
        /// size, 2 and 5 only 3 or 5, type 6 none (else 22).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int medianBlur(ref long handle, ref int width, ref int height,
                                            ref int type, int kernelSize);

        /// <summary>Sobel of orders dx, dy (0..2, not both 0) with kernelSize 1, 3, 5 or 7, or -1
        /// for Scharr's 3 x 3 (dx + dy = 1), into a type-5 image (type 6 from type 6); returns 14
        /// for type 16, 21 for values out of range.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int sobel(ref long handle, ref int width, ref int height,
                                       ref int type, int dx, int dy, int kernelSize);

        /// <summary>Laplacian with kernelSize 1, 3, 5 or 7 into a type-5 image (type 6 from type
        /// 6); returns 14 for type 16, 21 for another size.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int laplacian(ref long handle, ref int width, ref int height,
                                           ref int type, int kernelSize);

        // ---- prepare: contrast, histograms, thresholds --------------------------------------

        /// <summary>equalizeHist of a type-0 image (else 22).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int equalizeHistogram(ref long handle, ref int width, ref int height,
                                                   ref int type);

        /// <summary>Contrast-limited adaptive histogram equalisation of a type-0 or type-2 image
        /// (else 22); clipLimit above 0 and tiles 1..64 each way (else 21).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int clahe(ref long handle, ref int width, ref int height,
                                       ref int type, double clipLimit, int tilesX, int tilesY);

        /// <summary>calcHist of a one-channel image into counts (bins values): bins 1..65536
        /// uniform bins over [low, high) (low below high, else 21), where the mask is non-zero (a
        /// mask handle of 0 counts everything); returns 14 for type 16. The image is not
        /// changed.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int histogram(ref long handle, ref int width, ref int height,
                                           ref int type, ref long maskHandle, ref int maskWidth,
                                           ref int maskHeight, ref int maskType, int bins,
                                           double low, double high, [Out] double[] counts);

        /// <summary>normalize with NORM_MINMAX onto [low, high] keeping the type; returns 21 when
        /// low is above high.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int normalize(ref long handle, ref int width, ref int height,
                                           ref int type, double low, double high);

        /// <summary>Threshold a type-0 image (else 22) at the level that method 0 (Otsu) or 1
        /// (triangle) chooses, 255 above it (below it when invert is non-zero); level receives the
        /// level. Returns 21 for another method.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int autoThreshold(ref long handle, ref int width, ref int height,
                                               ref int type, int method, int invert,
                                               out double level);

        /// <summary>adaptiveThreshold of a type-0 image (else 22) with max 255, method 0 mean or 1
        /// Gaussian, an odd blockSize 3..255 (else 21), offset subtracted from the local
        /// value.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int adaptiveThreshold(ref long handle, ref int width, ref int height,
                                                   ref int type, int method, int blockSize,
                                                   double offset, int invert);

        // ---- prepare: geometry --------------------------------------------------------------

        /// <summary>getRotationMatrix2D and warpAffine with border 0: wholeImage 0 keeps the size
        /// and turns about (centreX, centreY); 1 turns about the image's centre into an image that
        /// holds all of it. Returns 21 for a scale not above 0 or interpolation outside
        /// 0..4.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int rotateImage(ref long handle, ref int width, ref int height,
                                             ref int type, double angle, double centreX,
                                             double centreY, double scale, int interpolation,
                                             int wholeImage);

        /// <summary>getPerspectiveTransform of four source corners onto four target corners (8
        /// values each, x0 y0 ... x3 y3), then warpPerspective into width x height with border 0;
        /// returns 21 for a size not positive, interpolation outside 0..4 or three corners in a
        /// line.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int warpPerspective(ref long handle, ref int width, ref int height,
                                                 ref int type, double[] sourceCorners,
                                                 double[] targetCorners, int targetWidth,
                                                 int targetHeight, int interpolation);

        /// <summary>Mirror (mode 0 left and right, 1 top and bottom, 2 both) or turn clockwise (3
        /// by 90, 4 by 180, 5 by 270 degrees); returns 21 for another mode.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int flipImage(ref long handle, ref int width, ref int height,
                                           ref int type, int mode);
    }
}
