using System;
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // Each family through the C# layer against the same export called through the native layer
    // on the same data, and against OpenCV's own results bundled as reference images.
    [TestFixture]
    public class OperationsTests
    {
        public delegate int OneImage(ref long h, ref int w, ref int ht, ref int t);

        // The native call on a host's copy of pixels, and its result.
        internal static Array Natively(Array pixels, int type, OneImage call)
        {
            using (HostImage host = HostImage.From(pixels, type)) {
                Assert.AreEqual(0, call(ref host.Handle, ref host.Width, ref host.Height, ref host.Type));
                return host.ToArray();
            }
        }

        internal static Array Reference(string name)
        {
            using (Image image = Image.Read(Paths.Reference(name))) return image.ToArray();
        }

        internal static byte[,,] Photograph()
        {
            using (Image image = Image.Read(Paths.Photograph)) return image.ToArray<byte[,,]>();
        }

        static Array Run(Array pixels, Func<Image, Image> operation)
        {
            using (Image image = new Image().SetValues(pixels)) return operation(image).ToArray();
        }

        // ---- filters, against the reference images ------------------------------------------

        static IEnumerable<TestCaseData> Filters()
        {
            yield return new TestCaseData("canny-50-150.png", 0.0, new Func<Image, Image>(i => i.Canny(50, 150)),
                                          new OneImage((ref long h, ref int w, ref int ht, ref int t) =>
                                                           Native.canny(ref h, ref w, ref ht, ref t, 50, 150)))
                .SetName("canny");
            yield return new TestCaseData("blur-5x3.png", 1.0, new Func<Image, Image>(i => i.Blur(5, 3)),
                                          new OneImage((ref long h, ref int w, ref int ht, ref int t) =>
                                                           Native.blur(ref h, ref w, ref ht, ref t, 5, 3)))
                .SetName("blur");
            yield return new TestCaseData("resize-320x240.png", 1.0,
                                          new Func<Image, Image>(i => i.Resize(320, 240)),
                                          new OneImage((ref long h, ref int w, ref int ht, ref int t) => {
                                              int nw = 320, nh = 240;
                                              return Native.resize(ref h, ref w, ref ht, ref t, ref nw, ref nh, 1);
                                          }))
                .SetName("resize");
            yield return new TestCaseData("grey.png", 0.0, new Func<Image, Image>(i => i.TypeCast(PixelType.Grey8)),
                                          new OneImage((ref long h, ref int w, ref int ht, ref int t) =>
                                                           Native.typeCast(ref h, ref w, ref ht, ref t, 0)))
                .SetName("typeCast to grey");
        }

        // Exact against the native layer; against OpenCV within the tolerance that separates a
        // 32-bit x87 build's rounding from a 64-bit one's.
        [TestCaseSource("Filters")]
        public void AFilterOfThePhotographIsOpenCVsAndTheNativeCallsResult(
            string reference, double tolerance, Func<Image, Image> operation, OneImage native)
        {
            byte[,,] photograph = Photograph();
            Array result = Run(photograph, operation);
            Arrays.Equal(Natively(photograph, 16, native), result, 0, "native layer");
            if (tolerance == 0) Arrays.Equal(Reference(reference), result, 0, reference);
            else Arrays.Mostly(Reference(reference), result, tolerance, 0.001, reference);
        }

        [Test]
        public void ThresholdIsOpenCVsInRange()
        {
            using (Image image = Image.Read(Paths.Reference("grey.png")))
                Arrays.Equal(Reference("inrange-100-200.png"), image.Threshold(100, 200).ToArray());
        }

        // ---- arithmetic, overlay, tint, invert, noise --------------------------------------------

        static readonly byte[,] First = Arrays.Grid(6, 7, (y, x) => (byte)(y * 40 + x * 5));
        static readonly byte[,] Second = Arrays.Grid(6, 7, (y, x) => (byte)((x * 37 + y * 11) % 256));

        public delegate int TwoImages(ref long h, ref int w, ref int ht, ref int t, ref long h2, ref int w2,
                               ref int ht2, ref int t2, double s);

        static IEnumerable<TestCaseData> Arithmetic()
        {
            var cases = new[] {
                Tuple.Create("add", new Func<Image, Image, Image>((a, b) => a.Add(b, 3)), new TwoImages(Native.addImages), 3.0),
                Tuple.Create("subtract", new Func<Image, Image, Image>((a, b) => a.Subtract(b, 3)), new TwoImages(Native.subtractImages), 3.0),
                Tuple.Create("multiply", new Func<Image, Image, Image>((a, b) => a.Multiply(b, 0.5)), new TwoImages(Native.multiplyImages), 0.5),
                Tuple.Create("divide", new Func<Image, Image, Image>((a, b) => a.Divide(b, 2)), new TwoImages(Native.divideImages), 2.0),
            };
            foreach (var c in cases) yield return new TestCaseData(c.Item2, c.Item3, c.Item4).SetName(c.Item1);
        }

        [TestCaseSource("Arithmetic")]
        public void ArithmeticIsTheNativeCallsAndLeavesTheSecondImage(
            Func<Image, Image, Image> operation, TwoImages native, double scalar)
        {
            Array result;
            using (Image a = Image.FromArray(First))
            using (Image b = Image.FromArray(Second)) {
                long handle = b.Handle;
                result = operation(a, b).ToArray();
                Assert.AreEqual(handle, b.Handle);
                Arrays.Equal(Second, b.ToArray(), 0, "second image");
            }
            using (HostImage a = HostImage.From(First, 0))
            using (HostImage b = HostImage.From(Second, 0)) {
                Assert.AreEqual(0, native(ref a.Handle, ref a.Width, ref a.Height, ref a.Type,
                                          ref b.Handle, ref b.Width, ref b.Height, ref b.Type, scalar));
                Arrays.Equal(a.ToArray(), result);
            }
        }

        [Test]
        public void WithoutASecondImageTheScalarAloneApplies()
        {
            Arrays.Equal(Arrays.Grid(6, 7, (y, x) => (byte)Math.Min(255, First[y, x] + 10)),
                         Run(First, i => i.Add(null, 10)));
            Arrays.Equal(Arrays.Grid(6, 7, (y, x) => (byte)Math.Min(255, First[y, x] * 2)),
                         Run(First, i => i.Multiply(null, 2)));
        }

        [Test]
        public void AnImageMayBeItsOwnSecondOperand()
        {
            Arrays.Equal(Arrays.Grid(6, 7, (y, x) => (byte)Math.Min(255, 2 * First[y, x])),
                         Run(First, i => i.Add(i)));
        }

        [Test]
        public void OverlayTintInvertAreTheExportsFormulas()
        {
            using (Image b = Image.FromArray(Second))
                Arrays.Equal(Arrays.Grid(6, 7, (y, x) => (byte)Math.Round(0.25 * First[y, x] + 0.5 * Second[y, x],
                                                                           MidpointRounding.AwayFromZero)),
                             Run(First, i => i.Overlay(0.25, b, 0.5)), 1);
            Arrays.Equal(Arrays.Grid(6, 7, (y, x) => (byte)(255 - First[y, x])), Run(First, i => i.Invert()));
            var red = (byte[,,])Run(First, i => i.Tint(TintColour.Red));
            for (int y = 0; y < 6; y++)
                for (int x = 0; x < 7; x++)
                    Assert.AreEqual(new[] { 0, 0, (int)First[y, x] },
                                    new[] { (int)red[y, x, 0], red[y, x, 1], red[y, x, 2] });
        }

        [Test]
        public void NoiseImagesHaveTheAskedForValues()
        {
            using (Image image = new Image(200, 200, PixelType.Float32)) {
                Statistics s = image.GaussianNoise(5, 2).Statistics();
                Assert.AreEqual(5, s.Mean, 0.05);
                Assert.AreEqual(2, s.StandardDeviation, 0.05);
                image.TypeCast(PixelType.Grey8).SaltPepperNoise(10, 200);
                var values = image.ToArray<byte[,]>().Cast<byte>().Distinct().OrderBy(v => v);
                CollectionAssert.AreEqual(new byte[] { 10, 200 }, values);
            }
        }

        [Test]
        public void InpaintIsTheNativeCalls()
        {
            byte[,,] photograph = Photograph();
            byte[,] scratch = Arrays.Grid(480, 512, (y, x) => (byte)(Math.Abs(y - x) < 3 ? 255 : 0));
            Array result;
            using (Image mask = Image.FromArray(scratch)) result = Run(photograph, i => i.Inpaint(mask, 3));
            using (HostImage mask = HostImage.From(scratch, 0))
                Arrays.Equal(Natively(photograph, 16, (ref long h, ref int w, ref int ht, ref int t) =>
                                 Native.inpaint(ref h, ref w, ref ht, ref t, ref mask.Handle, ref mask.Width,
                                                ref mask.Height, ref mask.Type, 3, 1)),
                             result);
        }

        // ---- regions and statistics ----------------------------------------------------------

        [Test]
        public void CropAndRoiFromMaskKeepTheirPixels()
        {
            var cropped = (byte[,])Run(First, i => i.Crop(new CornerRectangle(5, 4, 2, 1)));
            Arrays.Equal(Arrays.Grid(3, 3, (y, x) => First[y + 1, x + 2]), cropped);
            byte[,] keep = Arrays.Grid(6, 7, (y, x) => (byte)(x > 3 ? 1 : 0));
            using (Image mask = Image.FromArray(keep))
                Arrays.Equal(Arrays.Grid(6, 7, (y, x) => (byte)(x > 3 ? First[y, x] : 0)),
                             Run(First, i => i.RoiFromMask(mask)));
        }

        [Test]
        public void ExtractLineGivesTheValuesAlongTheLine()
        {
            using (Image image = Image.FromArray(First)) {
                CollectionAssert.AreEqual(Enumerable.Range(0, 7).Select(x => (double)First[2, x]),
                                          image.ExtractLine(0, 2, 6, 2));
                CollectionAssert.AreEqual(new double[] { First[0, 0], First[1, 1], First[2, 2] },
                                          image.ExtractLine(0, 0, 2, 2));
                Assert.AreEqual(5, image.ExtractLine(0, 0, 2, 2, 4).Length);
                Assert.Throws<OperationException>(() => image.ExtractLine(0, 0, 1, 1, 6));
            }
            using (Image colour = Image.FromArray(Arrays.Colour(2, 2, (y, x, c) => (byte)(10 * x + c))))
                CollectionAssert.AreEqual(new double[] { 0, 1, 2, 10, 11, 12 }, colour.ExtractLine(0, 0, 1, 0));
        }

        [Test]
        public void ContoursComeWithTheirPointsAndLinks()
        {
            // A square ring: an outer outline whose child is the hole.
            byte[,] ring = Arrays.Grid(12, 12, (y, x) =>
                (byte)(x >= 2 && x <= 9 && y >= 2 && y <= 9 && !(x >= 4 && x <= 7 && y >= 4 && y <= 7) ? 255 : 0));
            using (Image image = Image.FromArray(ring)) {
                IReadOnlyList<Contour> contours = image.Contours();
                Assert.AreEqual(2, contours.Count);
                Contour outer = contours.Single(c => c.Parent == -1);
                Contour hole = contours.Single(c => c.Parent != -1);
                Assert.AreEqual(contours.ToList().IndexOf(hole), outer.FirstChild);
                Assert.AreEqual(contours.ToList().IndexOf(outer), hole.Parent);
                Assert.AreEqual(-1, outer.Next);
                CollectionAssert.AreEquivalent(new[] { new Point(2, 2), new Point(2, 9), new Point(9, 9), new Point(9, 2) },
                                               outer.Points);
                // The table image itself, as calculateContours writes it.
                using (Image table = image.ContourTable()) {
                    Assert.AreEqual(PixelType.Grey16, table.PixelType);
                    Assert.AreEqual(4, table.Height);
                }
                Assert.AreEqual(PixelType.Grey8, image.PixelType, "the input is unchanged");
            }
            using (Image empty = Image.FromArray(new byte[5, 5]))
                Assert.Throws<NoContourException>(() => empty.Contours());
        }

        [Test]
        public void FromContourGivesTheMaskAndItsMeasures()
        {
            var square = new[] { new Point(2, 1), new Point(6, 1), new Point(6, 5), new Point(2, 5) };
            ContourMeasures measures;
            using (Image mask = Image.FromContour(10, 8, square, out measures)) {
                Assert.AreEqual(16, measures.Area);
                Assert.AreEqual(16, measures.Length);
                var r = measures.BoundingRectangle;
                Assert.AreEqual(new[] { 2, 1, 7, 6 }, new[] { r.X1, r.Y1, r.X2, r.Y2 });
                Statistics s = mask.Statistics();
                Assert.AreEqual(25, s.Mean * s.PixelCount / 255, 1e-9, "5 x 5 pixels on and inside");
                using (Image copy = mask.Clone()) Assert.AreEqual(5, copy.Crop(r).Width);
            }
        }

        [Test]
        public void APointOutsideStillGivesTheMaskAndMeasuresThroughTheException()
        {
            var polygon = new[] { new Point(1, 1), new Point(12, 1), new Point(1, 4) };
            var error = Assert.Throws<PointOutsideException>(() => Image.FromContour(10, 8, polygon));
            Assert.AreEqual(10, error.Status);
            using (Image mask = error.Image) {
                Assert.AreEqual(10, mask.Width);
                Assert.AreEqual(PixelType.Grey8, mask.PixelType);
                Assert.AreEqual(16.5, error.Measures.Area, 1e-9);
                Assert.AreEqual(13, error.Measures.BoundingRectangle.X2);
                Assert.Greater(mask.Statistics().Maximum, 0);
            }
        }

        [Test]
        public void StatisticsAreThoseOfTheMaskedPixels()
        {
            double[,] values = { { 1, 2, 3 }, { 4, 5, 6 } };
            using (Image image = Image.FromArray(values))
            using (Image mask = Image.FromArray(new byte[,] { { 0, 9, 9 }, { 0, 0, 9 } })) {
                Statistics all = image.Statistics();
                Assert.AreEqual(3.5, all.Mean);
                Assert.AreEqual(Math.Sqrt(17.5 / 6), all.StandardDeviation, 1e-12);
                Assert.AreEqual(1, all.Minimum);
                Assert.AreEqual(6, all.Maximum);
                Assert.AreEqual(6, all.PixelCount);
                Statistics some = image.Statistics(mask);
                Assert.AreEqual(11.0 / 3, some.Mean, 1e-12);
                Assert.AreEqual(2, some.Minimum);
                Assert.AreEqual(3, some.PixelCount);
            }
        }
    }
}
