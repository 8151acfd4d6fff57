using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace Ocuvex
{
    /// <summary>
    /// An image of the library: its handle, width, height and pixel type, the four values a host
    /// keeps. The buffer belongs to this object and is freed by <see cref="Dispose"/>, at the end
    /// of a <c>using</c> block, or by the finalizer; a second <see cref="Dispose"/> is harmless,
    /// and any other use after it throws <see cref="ObjectDisposedException"/>.
    /// </summary>
    /// <remarks>
    /// Every operation changes the image (the library writes each result back into a new buffer,
    /// so <see cref="Handle"/> changes) and returns it, so calls chain:
    /// <c>image.Canny(50, 150).Resize(320, 240)</c>. A non-zero status throws a subclass of
    /// <see cref="OcuvexException"/>; a failing call leaves the image as it was unless the
    /// library documents otherwise. An image must not be used by two threads at once.
    /// </remarks>
    public sealed partial class Image : IDisposable
    {
        long handle;
        int width;
        int height;
        int type;
        bool disposed;

        /// <summary>An image without buffer (handle 0, 0 x 0).</summary>
        public Image() {}

        /// <summary>An image with a new, uninitialised buffer (allocateMemory).</summary>
        /// <param name="width">Pixels per line, at least 1.</param>
        /// <param name="height">Lines, at least 1.</param>
        /// <param name="pixelType">One of the five pixel types.</param>
        public Image(int width, int height, PixelType pixelType)
        {
            this.width = width;
            this.height = height;
            type = (int)pixelType;
            int status = Native.allocateMemory(ref handle, ref this.width, ref this.height, ref type);
            if (status != 0) {
                GC.SuppressFinalize(this);
                throw OcuvexException.For("allocateMemory", status);
            }
        }

        /// <summary>Frees the buffer if <see cref="Dispose"/> was never called.</summary>
        ~Image()
        {
            if (handle != 0) Native.freeMemory(ref handle);
        }

        // ---- the four values -----------------------------------------------------------------

        /// <summary>The buffer's address as the library hands it out (0 = no buffer). It changes
        /// after every operation that writes the image back.</summary>
        public long Handle => Live().handle;

        /// <summary>Pixels per line (OpenCV columns).</summary>
        public int Width => Live().width;

        /// <summary>Number of lines (OpenCV rows).</summary>
        public int Height => Live().height;

        /// <summary>The pixel type (the library's type code; cast to int for the
        /// number).</summary>
        public PixelType PixelType => (PixelType)Live().type;

        /// <summary>"Image 640 x 480 type 0 handle h", or "Image (disposed)".</summary>
        public override string ToString() =>
            disposed ? "Image (disposed)"
                     : string.Format("Image {0} x {1} type {2} handle {3}", width, height, type,
                                     handle);

        // ---- lifetime --------------------------------------------------------------------------

        /// <summary>Free the buffer (freeMemory); every later use but another Dispose throws
        /// <see cref="ObjectDisposedException"/>.</summary>
        public void Dispose()
        {
            if (disposed) return;
            disposed = true;
            if (handle != 0) Native.freeMemory(ref handle);
            GC.SuppressFinalize(this);
        }

        Image Live()
        {
            if (disposed) throw new ObjectDisposedException(nameof(Image));
            return this;
        }

        static void Check(string export, int status) => OcuvexException.Check(export, status);

        // ---- arrays ----------------------------------------------------------------------------

        /// <summary>A new image of type 0 holding a copy of <paramref name="pixels"/>
        /// [height, width].</summary>
        /// <param name="pixels">8-bit grey values, line by line.</param>
        public static Image FromArray(byte[,] pixels) => new Image().SetValues(pixels);

        /// <summary>A new image of type 2 holding a copy of <paramref name="pixels"/>
        /// [height, width].</summary>
        /// <param name="pixels">16-bit values, line by line.</param>
        public static Image FromArray(ushort[,] pixels) => new Image().SetValues(pixels);

        /// <summary>A new image of type 5 holding a copy of <paramref name="pixels"/>
        /// [height, width].</summary>
        /// <param name="pixels">32-bit float values, line by line.</param>
        public static Image FromArray(float[,] pixels) => new Image().SetValues(pixels);

        /// <summary>A new image of type 6 holding a copy of <paramref name="pixels"/>
        /// [height, width].</summary>
        /// <param name="pixels">64-bit float values, line by line.</param>
        public static Image FromArray(double[,] pixels) => new Image().SetValues(pixels);

        /// <summary>A new image of type 16 holding a copy of <paramref name="pixels"/>
        /// [height, width, 3] in blue, green, red order.</summary>
        /// <param name="pixels">Colour values, line by line.</param>
        public static Image FromArray(byte[,,] pixels) => new Image().SetValues(pixels);

        /// <summary>Replace the image by a copy of an array (setValues): <c>byte[,]</c> gives type
        /// 0, <c>ushort[,]</c> 2, <c>float[,]</c> 5, <c>double[,]</c> 6 and <c>byte[,,]</c> of
        /// [height, width, 3] 16. An empty array throws <see cref="NoDataException"/>.</summary>
        /// <param name="pixels">One of the five array shapes.</param>
        public Image SetValues(Array pixels)
        {
            Live();
            if (pixels == null) throw new ArgumentNullException(nameof(pixels));
            PixelType pixelType = PixelTypeOf(pixels);
            // The array's size goes in only once the call has succeeded.
            long newHandle = handle;
            int newWidth = pixels.GetLength(1), newHeight = pixels.GetLength(0);
            int newType = (int)pixelType;
            GCHandle pinned = GCHandle.Alloc(pixels, GCHandleType.Pinned);
            try {
                Check("setValues", Native.setValues(ref newHandle, ref newWidth, ref newHeight,
                                                    ref newType, pinned.AddrOfPinnedObject()));
            } finally {
                pinned.Free();
            }
            handle = newHandle;
            width = newWidth;
            height = newHeight;
            type = newType;
            return this;
        }

        /// <summary>The pixel type an array stands for, from its element type and rank alone;
        /// any other array throws <see cref="ArgumentException"/>.</summary>
        /// <param name="pixels">An array.</param>
        public static PixelType PixelTypeOf(Array pixels)
        {
            if (pixels == null) throw new ArgumentNullException(nameof(pixels));
            if (pixels is byte[,]) return PixelType.Grey8;
            if (pixels is ushort[,]) return PixelType.Grey16;
            if (pixels is float[,]) return PixelType.Float32;
            if (pixels is double[,]) return PixelType.Float64;
            if (pixels is byte[,,] && pixels.GetLength(2) == 3) return PixelType.Bgr8;
            throw new ArgumentException(
                "an Ocuvex image is byte[h, w] (type 0), ushort[h, w] (2), float[h, w] (5), " +
                "double[h, w] (6) or byte[h, w, 3] in blue, green, red order (16); got " +
                pixels.GetType().Name, nameof(pixels));
        }

        /// <summary>A copy of the pixels (getValues) in the array shape of the pixel type:
        /// <c>byte[,]</c>, <c>ushort[,]</c>, <c>float[,]</c>, <c>double[,]</c> or
        /// <c>byte[,,]</c> [height, width, 3].</summary>
        public Array ToArray()
        {
            Live();
            Array pixels;
            switch ((PixelType)type) {
                case PixelType.Grey8: pixels = new byte[height, width]; break;
                case PixelType.Grey16: pixels = new ushort[height, width]; break;
                case PixelType.Float32: pixels = new float[height, width]; break;
                case PixelType.Float64: pixels = new double[height, width]; break;
                case PixelType.Bgr8: pixels = new byte[height, width, 3]; break;
                default:
                    throw new InvalidOperationException("pixel type " + type +
                                                        " has no array form");
            }
            GCHandle pinned = GCHandle.Alloc(pixels, GCHandleType.Pinned);
            try {
                Check("getValues", Native.getValues(ref handle, ref width, ref height, ref type,
                                                    pinned.AddrOfPinnedObject()));
            } finally {
                pinned.Free();
            }
            return pixels;
        }

        /// <summary>A copy of the pixels as <typeparamref name="T"/>, which must be the array
        /// shape of the pixel type (for example <c>ToArray&lt;byte[,]&gt;()</c> for type
        /// 0).</summary>
        /// <typeparam name="T">The array type.</typeparam>
        public T ToArray<T>() where T : class
        {
            Array pixels = ToArray();
            T typed = pixels as T;
            if (typed == null)
                throw new InvalidCastException("an image of pixel type " + type + " gives " +
                                               pixels.GetType().Name + ", not " + typeof(T).Name);
            return typed;
        }

        /// <summary>A new image with a copy of the pixels.</summary>
        public Image Clone() => new Image().SetValues(ToArray());

        // ---- pixel types -----------------------------------------------------------------------

        /// <summary>Convert to another of the five pixel types (typeCast): integer types map
        /// linearly onto the float range and back, 16-bit becomes 8-bit by /256, colour goes
        /// through 8-bit grey.</summary>
        /// <param name="target">The pixel type to convert to.</param>
        public Image TypeCast(PixelType target)
        {
            Live();
            Check("typeCast", Native.typeCast(ref handle, ref width, ref height, ref type,
                                              (int)target));
            return this;
        }

        // ---- arithmetic, overlay, tint, invert, threshold -----------------------------------

        delegate int TwoImages(ref long handle, ref int width, ref int height, ref int type,
                               ref long handle2, ref int width2, ref int height2, ref int type2,
                               double scalar);

        // The second image is only read: it goes in as a copy of its four values, so it may be
        // this image itself.
        Image Arithmetic(string export, TwoImages operation, Image other, double scalar)
        {
            Live();
            long h2 = 0;
            int w2 = 0, ht2 = 0, t2 = 0;
            if (other != null) other.CopyValues(out h2, out w2, out ht2, out t2);
            Check(export, operation(ref handle, ref width, ref height, ref type, ref h2, ref w2,
                                    ref ht2, ref t2, scalar));
            return this;
        }

        void CopyValues(out long h, out int w, out int ht, out int t)
        {
            Live();
            h = handle;
            w = width;
            ht = height;
            t = type;
        }

        /// <summary>this = this + other + scalar, each step saturated for integer types
        /// (addImages); a null other stands for 0. One-channel images of types 0, 2, 5, 6 of equal
        /// size and type.</summary>
        /// <param name="other">The second operand, never changed, or null.</param>
        /// <param name="scalar">Added to every element, as the image's type stores it.</param>
        public Image Add(Image other, double scalar = 0) =>
            Arithmetic("addImages", Native.addImages, other, scalar);

        /// <summary>this = this - other - scalar, each step saturated (subtractImages); a null
        /// other stands for 0.</summary>
        /// <param name="other">The second operand, never changed, or null.</param>
        /// <param name="scalar">Subtracted from every element.</param>
        public Image Subtract(Image other, double scalar = 0) =>
            Arithmetic("subtractImages", Native.subtractImages, other, scalar);

        /// <summary>this = this x other x scalar, each step saturated (multiplyImages); a null
        /// other stands for 1.</summary>
        /// <param name="other">The second operand, never changed, or null.</param>
        /// <param name="scalar">Every element's factor.</param>
        public Image Multiply(Image other, double scalar = 1) =>
            Arithmetic("multiplyImages", Native.multiplyImages, other, scalar);

        /// <summary>this = this / other / scalar, each step saturated (divideImages); a division
        /// by 0 gives 0; a null other stands for 1.</summary>
        /// <param name="other">The second operand, never changed, or null.</param>
        /// <param name="scalar">Every element's divisor.</param>
        public Image Divide(Image other, double scalar = 1) =>
            Arithmetic("divideImages", Native.divideImages, other, scalar);

        /// <summary>this = saturate(weight1 x this + weight2 x other), rounded for integer types
        /// (overlayImages); both weights within 0..1.</summary>
        /// <param name="weight1">This image's weight.</param>
        /// <param name="other">The second image, same size and type, never changed.</param>
        /// <param name="weight2">Its weight.</param>
        public Image Overlay(double weight1, Image other, double weight2)
        {
            Live();
            if (other == null) throw new ArgumentNullException(nameof(other));
            long h2;
            int w2, ht2, t2;
            other.CopyValues(out h2, out w2, out ht2, out t2);
            Check("overlayImages", Native.overlayImages(ref handle, ref width, ref height,
                                                        ref type, weight1, ref h2, ref w2, ref ht2,
                                                        ref t2, weight2));
            return this;
        }

        /// <summary>Convert to type 16 and keep only the channels of <paramref name="colour"/>
        /// (tintImage).</summary>
        /// <param name="colour">The channels kept.</param>
        public Image Tint(TintColour colour)
        {
            Live();
            Check("tintImage", Native.tintImage(ref handle, ref width, ref height, ref type,
                                                (int)colour));
            return this;
        }

        /// <summary>Invert (invert): 255 - v for types 0 and 16, 65280 - v saturated at 0 for
        /// type 2, -v for types 5 and 6.</summary>
        public Image Invert()
        {
            Live();
            Check("invert", Native.invert(ref handle, ref width, ref height, ref type));
            return this;
        }

        /// <summary>Become a type-0 mask: 255 where lower &lt;= v &lt;= upper, else 0
        /// (threshold).</summary>
        /// <param name="lower">Lower bound, included.</param>
        /// <param name="upper">Upper bound, included.</param>
        public Image Threshold(double lower, double upper)
        {
            Live();
            Check("threshold", Native.threshold(ref handle, ref width, ref height, ref type, lower,
                                                upper));
            return this;
        }

        // ---- filters, noise, inpainting --------------------------------------------------------

        /// <summary>Box blur in place (blur): the handle stays. Status 6 is reported after the
        /// pixels were filtered.</summary>
        /// <param name="kernelWidth">Kernel width, at least 1.</param>
        /// <param name="kernelHeight">Kernel height, at least 1.</param>
        public Image Blur(int kernelWidth, int kernelHeight)
        {
            Live();
            Check("blur", Native.blur(ref handle, ref width, ref height, ref type, kernelWidth,
                                      kernelHeight));
            return this;
        }

        /// <summary>Canny edges of the image converted to type 0 (canny; aperture 3, L1 norm):
        /// the image becomes type 0, 255 on edges.</summary>
        /// <param name="threshold1">One hysteresis threshold (the smaller links edges).</param>
        /// <param name="threshold2">The other (the larger starts them).</param>
        public Image Canny(double threshold1, double threshold2)
        {
            Live();
            Check("canny", Native.canny(ref handle, ref width, ref height, ref type, threshold1,
                                        threshold2));
            return this;
        }

        /// <summary>Resize to <paramref name="newWidth"/> x <paramref name="newHeight"/>
        /// (resize); the type is kept.</summary>
        /// <param name="newWidth">New pixels per line, at least 1.</param>
        /// <param name="newHeight">New lines, at least 1.</param>
        /// <param name="interpolation">The interpolation.</param>
        public Image Resize(int newWidth, int newHeight,
                            Interpolation interpolation = Interpolation.Bilinear)
        {
            Live();
            Check("resize", Native.resize(ref handle, ref width, ref height, ref type, ref newWidth,
                                          ref newHeight, (int)interpolation));
            return this;
        }

        /// <summary>Replace the image by normal noise of the same size and type
        /// (gaussianNoise).</summary>
        /// <param name="mean">Mean of the draws.</param>
        /// <param name="standardDeviation">Their standard deviation.</param>
        public Image GaussianNoise(double mean, double standardDeviation)
        {
            Live();
            Check("gaussianNoise", Native.gaussianNoise(ref handle, ref width, ref height, ref type,
                                                        mean, standardDeviation));
            return this;
        }

        /// <summary>Replace a one-channel image by salt-and-pepper noise (saltPepperNoise): each
        /// pixel becomes value1 with probability 128/255, else value2.</summary>
        /// <param name="value1">The first value.</param>
        /// <param name="value2">The second value.</param>
        public Image SaltPepperNoise(double value1, double value2)
        {
            Live();
            Check("saltPepperNoise", Native.saltPepperNoise(ref handle, ref width, ref height,
                                                            ref type, value1, value2));
            return this;
        }

        /// <summary>Inpaint where <paramref name="mask"/> is non-zero (inpaint); image of type 0
        /// or 16, mask of type 0 and the same size.</summary>
        /// <param name="mask">The type-0 mask, never changed.</param>
        /// <param name="radius">Radius in pixels.</param>
        /// <param name="method">The method.</param>
        public Image Inpaint(Image mask, int radius, InpaintMethod method = InpaintMethod.Telea)
        {
            Live();
            if (mask == null) throw new ArgumentNullException(nameof(mask));
            long mh;
            int mw, mht, mt;
            mask.CopyValues(out mh, out mw, out mht, out mt);
            Check("inpaint", Native.inpaint(ref handle, ref width, ref height, ref type, ref mh,
                                            ref mw, ref mht, ref mt, radius, (int)method));
            return this;
        }

        // ---- regions ---------------------------------------------------------------------------

        /// <summary>Crop to the corner rectangle (x1, y1)-(x2, y2) (cropImage); x2 and y2 lie one
        /// past the last column and line kept.</summary>
        /// <param name="x1">First corner's column.</param>
        /// <param name="y1">First corner's line.</param>
        /// <param name="x2">Second corner's column.</param>
        /// <param name="y2">Second corner's line.</param>
        public Image Crop(int x1, int y1, int x2, int y2)
        {
            Live();
            Check("cropImage", Native.cropImage(ref handle, ref width, ref height, ref type,
                                                new[] { x1, y1, x2, y2 }));
            return this;
        }

        /// <summary>Crop to a corner rectangle (cropImage), for example a
        /// <see cref="ContourMeasures.BoundingRectangle"/>.</summary>
        /// <param name="rectangle">The rectangle.</param>
        public Image Crop(CornerRectangle rectangle) =>
            Crop(rectangle.X1, rectangle.Y1, rectangle.X2, rectangle.Y2);

        /// <summary>Keep the pixels where <paramref name="mask"/> is non-zero and set the others
        /// to the background, the 8-bit 0 converted to the image's type (ROIFromMask).</summary>
        /// <param name="mask">The mask, same width and height, never changed.</param>
        public Image RoiFromMask(Image mask)
        {
            Live();
            if (mask == null) throw new ArgumentNullException(nameof(mask));
            long mh;
            int mw, mht, mt;
            mask.CopyValues(out mh, out mw, out mht, out mt);
            Check("ROIFromMask", Native.ROIFromMask(ref handle, ref width, ref height, ref type,
                                                    ref mh, ref mw, ref mht, ref mt));
            return this;
        }

        /// <summary>The raw pixel values met from (x1, y1) to (x2, y2), both ends included, in
        /// walk order, the line clipped to the image (extractLine): one value per position, three
        /// (blue, green, red) per position for type 16. The image is not changed.</summary>
        /// <param name="x1">Start column.</param>
        /// <param name="y1">Start line.</param>
        /// <param name="x2">End column.</param>
        /// <param name="y2">End line.</param>
        /// <param name="connectivity">8 (diagonal steps) or 4.</param>
        public double[] ExtractLine(int x1, int y1, int x2, int y2, int connectivity = 8)
        {
            Live();
            // Room for either walk, so that any connectivity is safe to pass on.
            long positions = Math.Abs((long)x2 - x1) + Math.Abs((long)y2 - y1) + 1;
            int channels = type == (int)PixelType.Bgr8 ? 3 : 1;
            var profile = new double[checked((int)(positions * channels))];
            int count;
            Check("extractLine", Native.extractLine(ref handle, ref width, ref height, ref type,
                                                    new[] { x1, y1, x2, y2 }, connectivity,
                                                    profile, out count));
            var samples = new double[count];
            Array.Copy(profile, samples, count);
            return samples;
        }

        /// <summary>The contour table of this type-0 image as a new type-2 image
        /// (calculateContours): contour i fills lines 2i (n, next, first child, x...) and 2i + 1
        /// (0, previous, parent, y...); 65535 links to none.</summary>
        public Image ContourTable()
        {
            Live();
            var table = new Image();
            try {
                Check("calculateContours",
                      Native.calculateContours(ref handle, ref width, ref height, ref type,
                                               ref table.handle, ref table.width,
                                               ref table.height, ref table.type));
            } catch {
                table.Dispose();
                throw;
            }
            return table;
        }

        /// <summary>The contours of this type-0 image with their links, as OpenCV's findContours
        /// gives them (calculateContours); throws <see cref="NoContourException"/> when there is
        /// none.</summary>
        public IReadOnlyList<Contour> Contours()
        {
            ushort[,] cells;
            using (Image table = ContourTable()) cells = table.ToArray<ushort[,]>();
            var contours = new List<Contour>();
            for (int i = 0; i < cells.GetLength(0) / 2; i++) {
                int n = cells[2 * i, 0];
                var points = new Point[n];
                for (int p = 0; p < n; p++) points[p] = new Point(cells[2 * i, 3 + p],
                                                                  cells[2 * i + 1, 3 + p]);
                contours.Add(new Contour(points, Link(cells[2 * i, 1]), Link(cells[2 * i + 1, 1]),
                                         Link(cells[2 * i, 2]), Link(cells[2 * i + 1, 2])));
            }
            return contours;
        }

        static int Link(ushort cell) => cell == 65535 ? -1 : cell;

        /// <summary>A type-0 mask of width x height, 255 on and inside the closed polygon
        /// (maskFromContour). A point out of range (0 &lt;= x &lt;= width, 0 &lt;= y &lt;=
        /// height) throws <see cref="PointOutsideException"/>, which carries the mask and measures
        /// the library produced all the same.</summary>
        /// <param name="width">The mask's pixels per line.</param>
        /// <param name="height">The mask's lines.</param>
        /// <param name="points">The polygon's points in order, at least one.</param>
        public static Image FromContour(int width, int height, IList<Point> points)
        {
            ContourMeasures measures;
            return FromContour(width, height, points, out measures);
        }

        /// <summary>A type-0 mask of width x height, 255 on and inside the closed polygon, with
        /// its bounding rectangle, area and length (maskFromContour).</summary>
        /// <param name="width">The mask's pixels per line.</param>
        /// <param name="height">The mask's lines.</param>
        /// <param name="points">The polygon's points in order, at least one.</param>
        /// <param name="measures">Receives the bounding rectangle, area and length.</param>
        public static Image FromContour(int width, int height, IList<Point> points,
                                        out ContourMeasures measures)
        {
            if (points == null) throw new ArgumentNullException(nameof(points));
            // The first four integers receive the bounding rectangle, also for one point.
            var cells = new int[Math.Max(2 * points.Count, 4)];
            for (int i = 0; i < points.Count; i++) {
                cells[2 * i] = points[i].X;
                cells[2 * i + 1] = points[i].Y;
            }
            var image = new Image { width = width, height = height };
            double area, length;
            int status = Native.maskFromContour(ref image.handle, ref image.width,
                                                ref image.height, ref image.type, cells,
                                                points.Count, out area, out length);
            measures = new ContourMeasures(new CornerRectangle(cells[0], cells[1], cells[2], cells[3]),
                                           area, length);
            if (status == 10)
                throw new PointOutsideException("maskFromContour") { Image = image,
                                                                      Measures = measures };
            if (status != 0) {
                image.Dispose();
                throw OcuvexException.For("maskFromContour", status);
            }
            return image;
        }

        /// <summary>Mean, population standard deviation, minimum, maximum and pixel count of this
        /// one-channel image (statistics).</summary>
        public Statistics Statistics() => MeasureUnder(0, 0, 0, 0);

        /// <summary>The statistics of this one-channel image where <paramref name="mask"/> (of the
        /// same width and height, converted to type 0) is non-zero (statistics).</summary>
        /// <param name="mask">The mask, never changed.</param>
        public Statistics Statistics(Image mask)
        {
            if (mask == null) throw new ArgumentNullException(nameof(mask));
            long mh;
            int mw, mht, mt;
            mask.CopyValues(out mh, out mw, out mht, out mt);
            return MeasureUnder(mh, mw, mht, mt);
        }

        Statistics MeasureUnder(long mh, int mw, int mht, int mt)
        {
            Live();
            double mean, deviation, minimum, maximum, count;
            Check("statistics", Native.statistics(ref handle, ref width, ref height, ref type,
                                                  ref mh, ref mw, ref mht, ref mt, out mean,
                                                  out deviation, out minimum, out maximum,
                                                  out count));
            return new Statistics(mean, deviation, minimum, maximum, count);
        }

        // ---- files, cameras, streams -------------------------------------------------------------

        /// <summary>A new image from an image file (readImage): type 0 for a one-channel file,
        /// else 16; throws <see cref="NoDataException"/> when the file was not read.</summary>
        /// <param name="path">The file.</param>
        public static Image Read(string path)
        {
            byte[] text = Text.Path(path);
            var image = new Image();
            int status = Native.readImage(ref image.handle, ref image.width, ref image.height,
                                          ref image.type, text);
            if (status != 0) {
                image.Dispose();
                throw OcuvexException.For("readImage", status);
            }
            return image;
        }

        /// <summary>Write an image file; the extension selects the format (writeImage). Throws
        /// <see cref="FileWriteException"/> when it was not written.</summary>
        /// <param name="path">The file to create or overwrite.</param>
        /// <param name="pngCompression">PNG compression level, 0..9.</param>
        /// <param name="jpegQuality">JPEG quality, 0..100.</param>
        public Image Write(string path, int pngCompression = 3, int jpegQuality = 95)
        {
            Live();
            Check("writeImage", Native.writeImage(ref handle, ref width, ref height, ref type,
                                                  Text.Path(path), pngCompression, jpegQuality));
            return this;
        }

        /// <summary>One frame of camera number <paramref name="camera"/>, which is opened and
        /// closed again (snapshot; OCUVEX_CAMERA_&lt;n&gt; in the environment may name a file
        /// instead).</summary>
        /// <param name="camera">OpenCV's camera number.</param>
        public static Image Snapshot(int camera)
        {
            var image = new Image();
            int status = Native.snapshot(ref image.handle, ref image.width, ref image.height,
                                         ref image.type, camera);
            if (status != 0) {
                image.Dispose();
                throw OcuvexException.For("snapshot", status);
            }
            return image;
        }

        internal int ReadFrame(ref long stream)
        {
            Live();
            return Native.readImageFromCameraStream(ref stream, ref handle, ref width, ref height,
                                                    ref type);
        }

        internal int WriteFrame(ref long writer)
        {
            Live();
            return Native.writeImageToVideoWriter(ref writer, ref handle, ref width, ref height,
                                                  ref type);
        }

        // ---- calibration -----------------------------------------------------------------------

        /// <summary>Undistort with a camera model (undistort): size, type, focal lengths and
        /// principal point are kept; places that map from outside become 0.</summary>
        /// <param name="model">The camera model, for instance from
        /// <see cref="Calibration.Run"/>.</param>
        public Image Undistort(CameraModel model)
        {
            Live();
            if (model == null) throw new ArgumentNullException(nameof(model));
            Check("undistort", Native.undistort(ref handle, ref width, ref height, ref type,
                                                model.MatrixRowByRow(),
                                                (double[])model.DistortionCoefficients.Clone()));
            return this;
        }
    }
}
