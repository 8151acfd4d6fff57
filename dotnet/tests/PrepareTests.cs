using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // The preparing operations through the C# layer against the same export called through the
    // native layer on the same data, and against OpenCV's own results bundled as reference files.
    [TestFixture]
    public class PrepareTests
    {
        static Array Natively(Array pixels, int type, OperationsTests.OneImage call) =>
            OperationsTests.Natively(pixels, type, call);

        static Array Reference(string name) => OperationsTests.Reference(name);

        static byte[,,] Photograph() => OperationsTests.Photograph();

        static byte[,] Grey()
        {
            using (Image image = Image.Read(Paths.Reference("grey.png"))) return image.ToArray<byte[,]>();
        }

        static string[] Numbers() =>
            File.ReadAllLines(Paths.Reference("prepare-numbers.txt")).Where(l => !l.StartsWith("#"))
                .ToArray();

        static double Number(string text) =>
            double.Parse(text, System.Globalization.CultureInfo.InvariantCulture);

        static TestCaseData Case(string name, string reference, bool grey, double tolerance,
                                 Func<Image, Image> operation, OperationsTests.OneImage native) =>
            new TestCaseData(reference, grey, tolerance, operation, native).SetName(name);

        static IEnumerable<TestCaseData> Operations()
        {
            yield return Case("morphology opening", "open-ellipse-5x5.png", true, 0,
                              i => i.Morphology(MorphOperation.Open, MorphShape.Ellipse, 5, 5),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.morphology(ref h, ref w, ref ht, ref t, 2, 2, 5, 5, 1));
            yield return Case("morphology gradient", "gradient-cross-3x5-x2.png", false, 0,
                              i => i.Morphology(MorphOperation.Gradient, MorphShape.Cross, 3, 5, 2),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.morphology(ref h, ref w, ref ht, ref t, 4, 1, 3, 5, 2));
            yield return Case("convertColor HSV", "hsv.png", false, 0,
                              i => i.ConvertColor(ColorConversion.BgrToHsv),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.convertColor(ref h, ref w, ref ht, ref t,
                                                      (int)ColorConversion.BgrToHsv));
            yield return Case("convertColor Lab", "lab.png", false, 1,
                              i => i.ConvertColor(ColorConversion.BgrToLab),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.convertColor(ref h, ref w, ref ht, ref t,
                                                      (int)ColorConversion.BgrToLab));
            yield return Case("convertColor grey", "grey.png", false, 0,
                              i => i.ConvertColor(ColorConversion.BgrToGrey),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.convertColor(ref h, ref w, ref ht, ref t,
                                                      (int)ColorConversion.BgrToGrey));
            yield return Case("gaussianBlur", "gaussian-7x5-1.5.png", false, 1,
                              i => i.GaussianBlur(7, 5, 1.5),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.gaussianBlur(ref h, ref w, ref ht, ref t, 7, 5, 1.5, 0));
            yield return Case("medianBlur", "median-5.png", false, 0, i => i.MedianBlur(5),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.medianBlur(ref h, ref w, ref ht, ref t, 5));
            yield return Case("equalizeHistogram", "equalized.png", true, 0,
                              i => i.EqualizeHistogram(),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.equalizeHistogram(ref h, ref w, ref ht, ref t));
            yield return Case("clahe", "clahe-2-8x8.png", true, 1, i => i.Clahe(2, 8, 8),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.clahe(ref h, ref w, ref ht, ref t, 2, 8, 8));
            yield return Case("normalize", "normalized-50-200.png", true, 0,
                              i => i.Normalize(50, 200),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.normalize(ref h, ref w, ref ht, ref t, 50, 200));
            yield return Case("adaptiveThreshold", "adaptive-gaussian-11-2.png", true, 0,
                              i => i.AdaptiveThreshold(AdaptiveMethod.Gaussian, 11, 2),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.adaptiveThreshold(ref h, ref w, ref ht, ref t, 1, 11, 2, 0));
            yield return Case("autoThreshold triangle", "triangle-inverted.png", true, 0,
                              i => i.AutoThreshold(ThresholdMethod.Triangle, true),
                              (ref long h, ref int w, ref int ht, ref int t) => {
                                  double level;
                                  return Native.autoThreshold(ref h, ref w, ref ht, ref t, 1, 1, out level);
                              });
            yield return Case("rotateImage", "rotated-30.png", false, 1,
                              i => i.Rotate(30, 255.5, 239.5),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.rotateImage(ref h, ref w, ref ht, ref t, 30, 255.5, 239.5, 1, 1, 0));
            yield return Case("warpPerspective", "rectified-300x200.png", false, 1,
                              i => i.WarpPerspective(Skewed, Upright, 300, 200),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.warpPerspective(ref h, ref w, ref ht, ref t, Skewed, Upright,
                                                         300, 200, 1));
            yield return Case("flipImage", "turned-90.png", false, 0, i => i.Flip(FlipMode.Rotate90),
                              (ref long h, ref int w, ref int ht, ref int t) =>
                                  Native.flipImage(ref h, ref w, ref ht, ref t, 3));
        }

        // A photographed rectangle and the upright rectangle it is straightened to.
        static readonly double[] Skewed = { 60, 40, 400.5, 75, 450, 390, 30, 420.25 };
        static readonly double[] Upright = { 0, 0, 299, 0, 299, 199, 0, 199 };

        // Exact against the native layer; against OpenCV within the tolerance that separates a
        // 32-bit x87 build's rounding from a 64-bit one's.
        [TestCaseSource("Operations")]
        public void AnOperationIsOpenCVsAndTheNativeCallsResult(
            string reference, bool grey, double tolerance, Func<Image, Image> operation,
            OperationsTests.OneImage native)
        {
            Array input = grey ? (Array)Grey() : Photograph();
            Array result;
            using (Image image = new Image().SetValues(input)) result = operation(image).ToArray();
            Arrays.Equal(Natively(input, grey ? 0 : 16, native), result, 0, "native layer");
            if (tolerance == 0) Arrays.Equal(Reference(reference), result, 0, reference);
            else Arrays.Mostly(Reference(reference), result, tolerance, 0.001, reference);
        }

        // (y * 40 + x * 5) % 256 of 24 lines of 32, as the reference script makes it.
        static readonly byte[,] Grid = Arrays.Grid(24, 32, (y, x) => (byte)((y * 40 + x * 5) % 256));

        static float[,] FloatReference(string name)
        {
            byte[] bytes = File.ReadAllBytes(Paths.Reference(name));
            var values = new float[24, 32];
            for (int i = 0; i < values.Length; i++)
                values[i / 32, i % 32] = BitConverter.ToSingle(
                    BitConverter.IsLittleEndian ? bytes : bytes.Reverse().ToArray(),
                    BitConverter.IsLittleEndian ? 4 * i : bytes.Length - 4 * (i + 1));
            return values;
        }

        [TestCase("sobel-1-0-3.f32")]
        [TestCase("laplacian-5.f32")]
        public void GradientsOfAGreyImageAreOpenCVsFloatImage(string reference)
        {
            using (Image image = Image.FromArray(Grid)) {
                if (reference.StartsWith("sobel")) image.Sobel(1, 0, 3);
                else image.Laplacian(5);
                Assert.AreEqual(PixelType.Float32, image.PixelType);
                Arrays.Equal(FloatReference(reference), image.ToArray(), 0, reference);
            }
        }

        [Test]
        public void GradientsOfAFloat64ImageStayFloat64()
        {
            using (Image image = Image.FromArray(Arrays.Grid(6, 7, (y, x) => (double)(x * x - y))))
                Assert.AreEqual(PixelType.Float64, image.Sobel(0, 1).PixelType);
        }

        [Test]
        public void TheHistogramIsOpenCVsAndLeavesTheImage()
        {
            double[] expected = Numbers()[2].Split(' ').Select(Number).ToArray();
            using (Image image = Image.FromArray(Grey())) {
                long handle = image.Handle;
                CollectionAssert.AreEqual(expected, image.Histogram(32, 0, 256));
                Assert.AreEqual(handle, image.Handle);
            }
        }

        [Test]
        public void AHistogramUnderAMaskCountsTheMaskedPixelsOnly()
        {
            byte[,] grey = Grey();
            using (Image image = Image.FromArray(grey))
            using (Image mask = Image.FromArray(grey).Threshold(0, 99)) {
                double[] counts = image.Histogram(256, 0, 256, mask);
                var expected = new double[256];
                foreach (byte v in grey)
                    if (v <= 99) expected[v]++;
                CollectionAssert.AreEqual(expected, counts);
            }
        }

        [Test]
        public void AutoThresholdGivesOpenCVsLevelAndMask()
        {
            using (Image image = Image.FromArray(Grey())) {
                double level;
                image.AutoThreshold(ThresholdMethod.Otsu, false, out level);
                Assert.AreEqual(Number(Numbers()[0]), level);
                Arrays.Equal(Reference("otsu.png"), image.ToArray());
            }
        }

        [TestCase(30.0, 1.0)]
        [TestCase(-120.0, 0.5)]
        public void AWholeImageRotationHoldsAllOfTheImage(double angle, double scale)
        {
            using (Image image = Image.FromArray(Photograph())) {
                int w = image.Width, h = image.Height;
                double a = angle * Math.PI / 180;
                image.RotateWhole(angle, scale);
                Assert.AreEqual(Math.Ceiling(scale * (w * Math.Abs(Math.Cos(a)) + h * Math.Abs(Math.Sin(a)))),
                                image.Width);
                Assert.AreEqual(Math.Ceiling(scale * (w * Math.Abs(Math.Sin(a)) + h * Math.Abs(Math.Cos(a)))),
                                image.Height);
                Assert.AreEqual(PixelType.Bgr8, image.PixelType);
            }
        }

        [Test]
        public void CallsChainFromAPhotographToAStraightenedMask()
        {
            using (Image image = Image.FromArray(Photograph())) {
                image.ConvertColor(ColorConversion.BgrToGrey).GaussianBlur(5, 5).AutoThreshold()
                    .Morphology(MorphOperation.Open, MorphShape.Rect, 3, 3)
                    .WarpPerspective(Skewed, Upright, 300, 200).Flip(FlipMode.Horizontal);
                Assert.AreEqual(new[] { 300, 200, 0 },
                                new[] { image.Width, image.Height, (int)image.PixelType });
            }
        }

        static IEnumerable<TestCaseData> Refusals()
        {
            var grey = new byte[6, 8];
            var wide = new ushort[6, 8];
            var real = new float[6, 8];
            Func<string, Array, Type, Func<Image, Image>, TestCaseData> refusal =
                (name, pixels, exception, call) =>
                    new TestCaseData(pixels, exception, call).SetName(name);
            yield return refusal("morphology operation", grey, typeof(BadParameterException),
                                 i => i.Morphology((MorphOperation)8, MorphShape.Rect, 3, 3));
            yield return refusal("morphology hit-or-miss of floats", real, typeof(UnsupportedTypeException),
                                 i => i.Morphology(MorphOperation.HitMiss, MorphShape.Rect, 3, 3));
            yield return refusal("convertColor code", grey, typeof(BadParameterException),
                                 i => i.ConvertColor((ColorConversion)999));
            yield return refusal("convertColor source", grey, typeof(UnsupportedTypeException),
                                 i => i.ConvertColor(ColorConversion.BgrToHsv));
            yield return refusal("gaussianBlur side", grey, typeof(BadParameterException),
                                 i => i.GaussianBlur(4, 3));
            yield return refusal("medianBlur size", grey, typeof(BadParameterException),
                                 i => i.MedianBlur(2));
            yield return refusal("medianBlur of 16 bits", wide, typeof(UnsupportedTypeException),
                                 i => i.MedianBlur(7));
            yield return refusal("sobel orders", grey, typeof(BadParameterException), i => i.Sobel(0, 0));
            yield return refusal("sobel of colour", new byte[6, 8, 3], typeof(MultiChannelException),
                                 i => i.Sobel(1, 0));
            yield return refusal("laplacian size", grey, typeof(BadParameterException), i => i.Laplacian(9));
            yield return refusal("equalizeHistogram of floats", real, typeof(UnsupportedTypeException),
                                 i => i.EqualizeHistogram());
            yield return refusal("clahe tiles", grey, typeof(BadParameterException), i => i.Clahe(2, 0, 8));
            yield return refusal("histogram bins", grey, typeof(BadParameterException),
                                 i => { i.Histogram(0); return i; });
            yield return refusal("normalize range", grey, typeof(BadParameterException),
                                 i => i.Normalize(2, 1));
            yield return refusal("autoThreshold method", grey, typeof(BadParameterException),
                                 i => i.AutoThreshold((ThresholdMethod)2));
            yield return refusal("adaptiveThreshold block", grey, typeof(BadParameterException),
                                 i => i.AdaptiveThreshold(AdaptiveMethod.Mean, 4, 0));
            yield return refusal("rotateImage scale", grey, typeof(BadParameterException),
                                 i => i.Rotate(10, 1, 1, 0));
            yield return refusal("warpPerspective size", grey, typeof(BadParameterException),
                                 i => i.WarpPerspective(Skewed, Upright, 0, 10));
            yield return refusal("warpPerspective corners in a line", grey, typeof(BadParameterException),
                                 i => i.WarpPerspective(new double[] { 0, 0, 1, 1, 2, 2, 0, 5 }, Upright, 10, 10));
            yield return refusal("flipImage mode", grey, typeof(BadParameterException),
                                 i => i.Flip((FlipMode)6));
        }

        [TestCaseSource("Refusals")]
        public void ARefusalThrowsItsStatusAndLeavesTheImage(Array pixels, Type exception,
                                                              Func<Image, Image> call)
        {
            using (Image image = new Image().SetValues(pixels)) {
                long handle = image.Handle;
                PixelType type = image.PixelType;
                Assert.Throws(exception, () => call(image));
                Assert.AreEqual(handle, image.Handle);
                Assert.AreEqual(type, image.PixelType);
                Assert.AreEqual(new[] { 8, 6 }, new[] { image.Width, image.Height });
                Arrays.Equal(pixels, image.ToArray());
            }
        }

        // Each enum against the header's constants of its prefix: the same names (without
        // underscores, in any case) and numbers.
        [TestCase("OCUVEX_MORPH_(?!SHAPE_)", typeof(MorphOperation), "")]
        [TestCase("OCUVEX_MORPH_SHAPE_", typeof(MorphShape), "")]
        [TestCase("OCUVEX_COLOR_", typeof(ColorConversion), "")]
        [TestCase("OCUVEX_THRESH_", typeof(ThresholdMethod), "")]
        [TestCase("OCUVEX_ADAPTIVE_", typeof(AdaptiveMethod), "_C")]
        [TestCase("OCUVEX_FLIP_", typeof(FlipMode), "")]
        public void AnEnumHoldsTheHeadersConstants(string prefix, Type type, string suffix)
        {
            var header = new Dictionary<string, int>();
            string text = File.ReadAllText(Paths.Of("include", "ocuvex.h"));
            var define = new System.Text.RegularExpressions.Regex(
                @"#define " + prefix + @"(\w+?)" + suffix + @"\s+\\?\s*(-?\d+)");
            foreach (System.Text.RegularExpressions.Match m in define.Matches(text))
                header[m.Groups[1].Value.Replace("_", "")] = int.Parse(m.Groups[2].Value);
            var members = Enum.GetValues(type).Cast<object>()
                              .ToDictionary(v => v.ToString().ToUpperInvariant(), v => (int)v);
            CollectionAssert.AreEquivalent(header, members);
        }

        [Test]
        public void CornersAreEightValues()
        {
            using (Image image = Image.FromArray(new byte[4, 4]))
                Assert.Throws<ArgumentException>(() => image.WarpPerspective(new double[6], Upright, 4, 4));
        }
    }
}
