using System;

namespace Ocuvex
{
    /// <summary>Operation of <see cref="Image.Morphology"/> (OpenCV's numbers).</summary>
    public enum MorphOperation
    {
        /// <summary>0: erosion, the minimum under the element.</summary>
        Erode = 0,
        /// <summary>1: dilation, the maximum under the element.</summary>
        Dilate = 1,
        /// <summary>2: opening, erosion then dilation (removes specks).</summary>
        Open = 2,
        /// <summary>3: closing, dilation then erosion (fills holes).</summary>
        Close = 3,
        /// <summary>4: dilation minus erosion.</summary>
        Gradient = 4,
        /// <summary>5: the image minus its opening.</summary>
        TopHat = 5,
        /// <summary>6: the closing minus the image.</summary>
        BlackHat = 6,
        /// <summary>7: hit-or-miss (type 0 only).</summary>
        HitMiss = 7,
    }

    /// <summary>Structuring element of <see cref="Image.Morphology"/> (OpenCV's
    /// numbers).</summary>
    public enum MorphShape
    {
        /// <summary>0: a filled rectangle.</summary>
        Rect = 0,
        /// <summary>1: a cross through the centre.</summary>
        Cross = 1,
        /// <summary>2: a filled ellipse inside the rectangle.</summary>
        Ellipse = 2,
    }

    /// <summary>Conversion of <see cref="Image.ConvertColor"/> (OpenCV's numbers); 8-bit ranges
    /// as OpenCV gives them (hue 0..179 for HSV and HLS).</summary>
    public enum ColorConversion
    {
        /// <summary>Type 16 to type 0 through OpenCV's grey weights.</summary>
        BgrToGrey = 6,
        /// <summary>Type 0 to type 16, the value in all three channels.</summary>
        GreyToBgr = 8,
        /// <summary>Blue and red channels swapped.</summary>
        BgrToRgb = 4,
        /// <summary>Hue, saturation, value.</summary>
        BgrToHsv = 40,
        /// <summary>Back from hue, saturation, value.</summary>
        HsvToBgr = 54,
        /// <summary>Hue, lightness, saturation.</summary>
        BgrToHls = 52,
        /// <summary>Back from hue, lightness, saturation.</summary>
        HlsToBgr = 60,
        /// <summary>CIE L*a*b*.</summary>
        BgrToLab = 44,
        /// <summary>Back from CIE L*a*b*.</summary>
        LabToBgr = 56,
        /// <summary>Luma and the two chroma differences.</summary>
        BgrToYCrCb = 36,
        /// <summary>Back from luma and chroma.</summary>
        YCrCbToBgr = 38,
    }

    /// <summary>How <see cref="Image.AutoThreshold(ThresholdMethod, bool, out double)"/> chooses
    /// its level.</summary>
    public enum ThresholdMethod
    {
        /// <summary>0: Otsu's method (the level that best separates two classes).</summary>
        Otsu = 0,
        /// <summary>1: the triangle method (for one dominant peak).</summary>
        Triangle = 1,
    }

    /// <summary>The local value of <see cref="Image.AdaptiveThreshold"/>.</summary>
    public enum AdaptiveMethod
    {
        /// <summary>0: the mean of the block.</summary>
        Mean = 0,
        /// <summary>1: the Gaussian-weighted mean of the block.</summary>
        Gaussian = 1,
    }

    /// <summary>Mirror or quarter turn of <see cref="Image.Flip"/>.</summary>
    public enum FlipMode
    {
        /// <summary>0: left and right swapped.</summary>
        Horizontal = 0,
        /// <summary>1: top and bottom swapped.</summary>
        Vertical = 1,
        /// <summary>2: both.</summary>
        Both = 2,
        /// <summary>3: a quarter turn clockwise.</summary>
        Rotate90 = 3,
        /// <summary>4: a half turn.</summary>
        Rotate180 = 4,
        /// <summary>5: three quarter turns clockwise (one anticlockwise).</summary>
        Rotate270 = 5,
    }

    public sealed partial class Image
    {
        // ---- prepare: morphology, colour, smoothing, gradients --------------------------------

        /// <summary>OpenCV's morphologyEx with a structuring element anchored at its centre
        /// (morphology).</summary>
        /// <param name="operation">The operation; <see cref="MorphOperation.HitMiss"/> on type 0
        /// only.</param>
        /// <param name="shape">The structuring element's shape.</param>
        /// <param name="kernelWidth">Its width, 1..255.</param>
        /// <param name="kernelHeight">Its height, 1..255.</param>
        /// <param name="iterations">Times applied, 1..100.</param>
        public Image Morphology(MorphOperation operation, MorphShape shape, int kernelWidth,
                                int kernelHeight, int iterations = 1)
        {
            Live();
            Check("morphology", Native.morphology(ref handle, ref width, ref height, ref type,
                                                  (int)operation, (int)shape, kernelWidth,
                                                  kernelHeight, iterations));
            return this;
        }

        /// <summary>cvtColor with the conversion <paramref name="code"/> names (convertColor); the
        /// image must be of its source type (16, or 0 for
        /// <see cref="ColorConversion.GreyToBgr"/>).</summary>
        /// <param name="code">The conversion.</param>
        public Image ConvertColor(ColorConversion code)
        {
            Live();
            Check("convertColor", Native.convertColor(ref handle, ref width, ref height, ref type,
                                                      (int)code));
            return this;
        }

        /// <summary>GaussianBlur (gaussianBlur): odd sides up to 255, or 0 to work a side out from
        /// sigma; a sigma of 0 is worked out from its side, sigmaY 0 takes sigmaX.</summary>
        /// <param name="kernelWidth">Kernel width.</param>
        /// <param name="kernelHeight">Kernel height.</param>
        /// <param name="sigmaX">Standard deviation along a line, not negative.</param>
        /// <param name="sigmaY">Standard deviation across lines, not negative.</param>
        public Image GaussianBlur(int kernelWidth, int kernelHeight, double sigmaX = 0,
                                  double sigmaY = 0)
        {
            Live();
            Check("gaussianBlur", Native.gaussianBlur(ref handle, ref width, ref height, ref type,
                                                      kernelWidth, kernelHeight, sigmaX, sigmaY));
            return this;
        }

        /// <summary>medianBlur (medianBlur): types 0 and 16 any odd size 3..255, types 2 and 5 only
        /// 3 or 5.</summary>
        /// <param name="kernelSize">The odd side of the square.</param>
        public Image MedianBlur(int kernelSize)
        {
            Live();
            Check("medianBlur", Native.medianBlur(ref handle, ref width, ref height, ref type,
                                                  kernelSize));
            return this;
        }

        /// <summary>Sobel derivative (sobel) into a type-5 image (type 6 from type 6); a colour
        /// image throws <see cref="MultiChannelException"/>.</summary>
        /// <param name="dx">Order along a line, 0..2.</param>
        /// <param name="dy">Order across lines, 0..2, not both 0.</param>
        /// <param name="kernelSize">1, 3, 5 or 7; -1 for Scharr's 3 x 3, which takes one first
        /// derivative (dx + dy = 1).</param>
        public Image Sobel(int dx, int dy, int kernelSize = 3)
        {
            Live();
            Check("sobel", Native.sobel(ref handle, ref width, ref height, ref type, dx, dy,
                                        kernelSize));
            return this;
        }

        /// <summary>Laplacian (laplacian) into a type-5 image (type 6 from type 6).</summary>
        /// <param name="kernelSize">1, 3, 5 or 7.</param>
        public Image Laplacian(int kernelSize = 1)
        {
            Live();
            Check("laplacian", Native.laplacian(ref handle, ref width, ref height, ref type,
                                                kernelSize));
            return this;
        }

        // ---- prepare: contrast, histograms, thresholds ----------------------------------------

        /// <summary>equalizeHist of a type-0 image (equalizeHistogram).</summary>
        public Image EqualizeHistogram()
        {
            Live();
            Check("equalizeHistogram", Native.equalizeHistogram(ref handle, ref width, ref height,
                                                                ref type));
            return this;
        }

        /// <summary>Contrast-limited adaptive histogram equalisation of a type-0 or type-2 image
        /// (clahe); OpenCV's defaults are a clip limit of 40 and 8 x 8 tiles.</summary>
        /// <param name="clipLimit">The contrast limit, above 0.</param>
        /// <param name="tilesX">Tiles along a line, 1..64.</param>
        /// <param name="tilesY">Tiles across lines, 1..64.</param>
        public Image Clahe(double clipLimit = 40, int tilesX = 8, int tilesY = 8)
        {
            Live();
            Check("clahe", Native.clahe(ref handle, ref width, ref height, ref type, clipLimit,
                                        tilesX, tilesY));
            return this;
        }

        /// <summary>The counts of <paramref name="bins"/> uniform bins over [low, high) of this
        /// one-channel image (histogram); the image is not changed.</summary>
        /// <param name="bins">Number of bins, 1..65536.</param>
        /// <param name="low">The first bin's lower edge.</param>
        /// <param name="high">The last bin's upper edge (not included), above low.</param>
        /// <param name="mask">Counts only where this mask of the same size is non-zero; null
        /// counts every pixel.</param>
        public double[] Histogram(int bins = 256, double low = 0, double high = 256,
                                  Image mask = null)
        {
            Live();
            long mh = 0;
            int mw = 0, mht = 0, mt = 0;
            if (mask != null) mask.CopyValues(out mh, out mw, out mht, out mt);
            var counts = new double[Math.Max(bins, 1)];
            Check("histogram", Native.histogram(ref handle, ref width, ref height, ref type, ref mh,
                                                ref mw, ref mht, ref mt, bins, low, high, counts));
            return counts;
        }

        /// <summary>normalize with NORM_MINMAX (normalize): the smallest value becomes low, the
        /// largest high; the type is kept.</summary>
        /// <param name="low">The new minimum.</param>
        /// <param name="high">The new maximum, not below low.</param>
        public Image Normalize(double low, double high)
        {
            Live();
            Check("normalize", Native.normalize(ref handle, ref width, ref height, ref type, low,
                                                high));
            return this;
        }

        /// <summary>Threshold a type-0 image at the level the method chooses (autoThreshold): 255
        /// above it, 0 elsewhere (the other way round when inverted).</summary>
        /// <param name="method">Otsu or triangle.</param>
        /// <param name="invert">True for 255 at and below the level.</param>
        /// <param name="level">Receives the level chosen.</param>
        public Image AutoThreshold(ThresholdMethod method, bool invert, out double level)
        {
            Live();
            Check("autoThreshold", Native.autoThreshold(ref handle, ref width, ref height, ref type,
                                                        (int)method, invert ? 1 : 0, out level));
            return this;
        }

        /// <summary>Threshold a type-0 image at the level the method chooses
        /// (autoThreshold).</summary>
        /// <param name="method">Otsu or triangle.</param>
        /// <param name="invert">True for 255 at and below the level.</param>
        public Image AutoThreshold(ThresholdMethod method = ThresholdMethod.Otsu,
                                   bool invert = false)
        {
            double level;
            return AutoThreshold(method, invert, out level);
        }

        /// <summary>adaptiveThreshold of a type-0 image with max 255 (adaptiveThreshold): 255
        /// where a pixel is above its block's local value minus offset.</summary>
        /// <param name="method">The local value: mean or Gaussian mean.</param>
        /// <param name="blockSize">The odd side of the block, 3..255.</param>
        /// <param name="offset">Subtracted from the local value.</param>
        /// <param name="invert">True for 255 where a pixel is not above it.</param>
        public Image AdaptiveThreshold(AdaptiveMethod method, int blockSize, double offset,
                                       bool invert = false)
        {
            Live();
            Check("adaptiveThreshold",
                  Native.adaptiveThreshold(ref handle, ref width, ref height, ref type, (int)method,
                                           blockSize, offset, invert ? 1 : 0));
            return this;
        }

        // ---- prepare: geometry ----------------------------------------------------------------

        /// <summary>Turn by <paramref name="angle"/> degrees anticlockwise about (centreX,
        /// centreY) and scale, keeping the size (rotateImage; warpAffine, places from outside
        /// 0).</summary>
        /// <param name="angle">Degrees, anticlockwise on the screen.</param>
        /// <param name="centreX">The centre's column.</param>
        /// <param name="centreY">The centre's line.</param>
        /// <param name="scale">Scale, above 0.</param>
        /// <param name="interpolation">The interpolation.</param>
        public Image Rotate(double angle, double centreX, double centreY, double scale = 1,
                            Interpolation interpolation = Interpolation.Bilinear) =>
            RotateImage(angle, centreX, centreY, scale, interpolation, 0);

        /// <summary>Turn by <paramref name="angle"/> degrees anticlockwise about the image's own
        /// centre and scale, into an image just large enough for all of it (rotateImage with
        /// wholeImage 1).</summary>
        /// <param name="angle">Degrees, anticlockwise on the screen.</param>
        /// <param name="scale">Scale, above 0.</param>
        /// <param name="interpolation">The interpolation.</param>
        public Image RotateWhole(double angle, double scale = 1,
                                 Interpolation interpolation = Interpolation.Bilinear) =>
            RotateImage(angle, 0, 0, scale, interpolation, 1);

        Image RotateImage(double angle, double centreX, double centreY, double scale,
                          Interpolation interpolation, int wholeImage)
        {
            Live();
            Check("rotateImage", Native.rotateImage(ref handle, ref width, ref height, ref type,
                                                    angle, centreX, centreY, scale,
                                                    (int)interpolation, wholeImage));
            return this;
        }

        /// <summary>Map four source corners onto four target corners into a new
        /// <paramref name="targetWidth"/> x <paramref name="targetHeight"/> image
        /// (warpPerspective; places from outside 0), for instance to straighten a photographed
        /// rectangle.</summary>
        /// <param name="sourceCorners">x0, y0 ... x3, y3 in this image.</param>
        /// <param name="targetCorners">x0, y0 ... x3, y3 in the new image.</param>
        /// <param name="targetWidth">The new width, at least 1.</param>
        /// <param name="targetHeight">The new height, at least 1.</param>
        /// <param name="interpolation">The interpolation.</param>
        public Image WarpPerspective(double[] sourceCorners, double[] targetCorners,
                                     int targetWidth, int targetHeight,
                                     Interpolation interpolation = Interpolation.Bilinear)
        {
            Live();
            Check("warpPerspective",
                  Native.warpPerspective(ref handle, ref width, ref height, ref type,
                                         Corners(sourceCorners, nameof(sourceCorners)),
                                         Corners(targetCorners, nameof(targetCorners)),
                                         targetWidth, targetHeight, (int)interpolation));
            return this;
        }

        static double[] Corners(double[] corners, string name)
        {
            if (corners == null) throw new ArgumentNullException(name);
            if (corners.Length != 8)
                throw new ArgumentException("four corners are eight values, x0 y0 ... x3 y3", name);
            return (double[])corners.Clone();
        }

        /// <summary>Mirror or turn by quarters (flipImage).</summary>
        /// <param name="mode">The mirror or turn.</param>
        public Image Flip(FlipMode mode)
        {
            Live();
            Check("flipImage", Native.flipImage(ref handle, ref width, ref height, ref type,
                                                (int)mode));
            return this;
        }
    }
}
