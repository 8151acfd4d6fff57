using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // Searches, fits and drawings through the C# layer: against OpenCV's own results bundled as
    // reference files, against answers known by construction where the library refines OpenCV's,
    // and against the same export called through the native layer.
    [TestFixture]
    public class MeasureTests
    {
        static readonly Colour Orange = new Colour(200, 120, 40);

        // The rows of numbers of a reference file, its comment lines left out.
        static double[][] Rows(string name) =>
            File.ReadAllLines(Paths.Reference(name))
                .Where(l => l.Length > 0 && !l.StartsWith("#"))
                .Select(l => l.Split(' ').Select(v => double.Parse(v, System.Globalization.CultureInfo.InvariantCulture)).ToArray())
                .ToArray();

        static Image Photograph() => Image.Read(Paths.Photograph);

        // ---- matchTemplate ----------------------------------------------------------------------

        [TestCase(MatchMethod.CorrelationCoefficientNormed)]
        [TestCase(MatchMethod.CrossCorrelationNormed)]
        [TestCase(MatchMethod.SquaredDifferenceNormed)]
        public void APieceOfThePhotographIsFoundAtItsCentreAsTheNativeCallFindsIt(MatchMethod method)
        {
            using (Image grey = Photograph().TypeCast(PixelType.Grey8))
            using (Image pattern = grey.Clone().Crop(300, 200, 341, 231)) {
                IReadOnlyList<PatternMatch> matches = grey.MatchTemplate(pattern, method, 0.6, 20);
                Assert.AreEqual(320, matches[0].X, 0.05);
                Assert.AreEqual(215, matches[0].Y, 0.05);
                Assert.AreEqual(1, matches[0].Score, 1e-3);
                using (HostImage image = HostImage.From(grey.ToArray(), 0))
                using (HostImage piece = HostImage.From(pattern.ToArray(), 0)) {
                    var x = new double[matches.Count];
                    var y = new double[matches.Count];
                    var score = new double[matches.Count];
                    int count;
                    Assert.AreEqual(0, Native.matchTemplate(ref image.Handle, ref image.Width, ref image.Height,
                                                            ref image.Type, ref piece.Handle, ref piece.Width,
                                                            ref piece.Height, ref piece.Type, (int)method, 0.6, 20,
                                                            x.Length, x, y, score, out count));
                    Assert.AreEqual(matches.Count, count);
                    CollectionAssert.AreEqual(x, matches.Select(m => m.X));
                    CollectionAssert.AreEqual(y, matches.Select(m => m.Y));
                    CollectionAssert.AreEqual(score, matches.Select(m => m.Score));
                }
            }
        }

        [Test]
        public void WithoutACapacityEveryResultComesAndACapacityCutsTheList()
        {
            // Every local maximum of a textured picture's score map: far more than the first room.
            using (Image grey = Photograph().TypeCast(PixelType.Grey8))
            using (Image pattern = grey.Clone().Crop(100, 100, 109, 109)) {
                var every = grey.MatchTemplate(pattern, MatchMethod.CorrelationCoefficientNormed, 0.5, 0);
                Assert.Greater(every.Count, 64);
                var first = grey.MatchTemplate(pattern, MatchMethod.CorrelationCoefficientNormed, 0.5, 0, 5);
                CollectionAssert.AreEqual(every.Take(5), first);
                Assert.IsEmpty(grey.MatchTemplate(pattern, MatchMethod.CorrelationCoefficientNormed, 0.5, 0, 0));
            }
        }

        // ---- findEdges -------------------------------------------------------------------------

        // A bright band from column 30.5 to 60.5 (sharp sides between pixel centres), 40 inside 200.
        static double[,] Band() =>
            Arrays.Grid(40, 90, (y, x) => x > 30 && x <= 60 ? 200.0 : 40.0);

        [TestCase(EdgePolarity.Any, new[] { 30.5, 60.5 }, new[] { 1, -1 })]
        [TestCase(EdgePolarity.Rising, new[] { 30.5 }, new[] { 1 })]
        [TestCase(EdgePolarity.Falling, new[] { 60.5 }, new[] { -1 })]
        public void TheEdgesOfABandLieAtItsSidesWithTheirSign(EdgePolarity polarity, double[] sides,
                                                                int[] signs)
        {
            using (Image image = Image.FromArray(Band())) {
                IReadOnlyList<Edge> edges = image.FindEdges(5, 20.25, 85, 20.25, 1.5, 5, polarity);
                CollectionAssert.AreEqual(sides, edges.Select(e => Math.Round(e.X, 3)));
                CollectionAssert.AreEqual(sides.Select(s => s - 5), edges.Select(e => Math.Round(e.Position, 3)));
                CollectionAssert.AreEqual(signs, edges.Select(e => Math.Sign(e.Strength)));
                Assert.IsTrue(edges.All(e => e.Y == 20.25));
            }
        }

        [Test]
        public void ACaliperOutsideItsRangesThrows()
        {
            using (Image image = Image.FromArray(Band())) {
                Assert.Throws<BadParameterException>(() => image.FindEdges(5, 5, 80, 5, 0.4, 1));
                Assert.Throws<RectOutsideException>(() => image.FindEdges(5, 5, 90, 5, 1, 1));
            }
        }

        // ---- analyzeBlobs, houghLines, houghCircles ---------------------------------------------

        [Test]
        public void BlobsAreTheRectanglesDrawnWithTheirAreasCentresAndBoxes()
        {
            // Three rectangles; the 2 x 2 one is left out by the area range.
            byte[,] pixels = Arrays.Grid(30, 40, (y, x) =>
                (byte)((x >= 2 && x < 12 && y >= 3 && y < 8) || (x >= 20 && x < 23 && y >= 10 && y < 29) ||
                       (x >= 30 && x < 32 && y >= 1 && y < 3) ? 255 : 0));
            using (Image image = Image.FromArray(pixels)) {
                IReadOnlyList<Blob> blobs = image.AnalyzeBlobs(8, 5, 1000);
                Assert.AreEqual(2, blobs.Count);
                Blob wide = blobs[0], tall = blobs[1];
                Assert.AreEqual(new double[] { 50, 6.5, 5 }, new[] { wide.Area, wide.CentreX, wide.CentreY });
                Assert.AreEqual(new[] { 2, 3, 10, 5 }, new[] { wide.Left, wide.Top, wide.Width, wide.Height });
                Assert.AreEqual(new double[] { 57, 21, 19 }, new[] { tall.Area, tall.CentreX, tall.CentreY });
                Assert.AreEqual(new[] { 20, 10, 3, 19 }, new[] { tall.Left, tall.Top, tall.Width, tall.Height });
                Assert.AreEqual(3, image.AnalyzeBlobs().Count);
            }
            using (Image floats = Image.FromArray(new float[4, 4]))
                Assert.Throws<UnsupportedTypeException>(() => floats.AnalyzeBlobs());
        }

        [Test]
        public void HoughSegmentsAndCirclesAreOpenCVsInItsOrder()
        {
            using (Image edges = Image.Read(Paths.Reference("hough-lines.png")))
                CollectionAssert.AreEqual(Rows("hough-lines.txt").Select(r => new Segment(r[0], r[1], r[2], r[3])),
                                          edges.HoughLines(1, Math.PI / 180, 30, 20, 3));
            using (Image discs = Image.Read(Paths.Reference("hough-circles.png"))) {
                IReadOnlyList<Circle> circles = discs.HoughCircles(1, 40, 100, 20, 10, 50);
                double[][] expected = Rows("hough-circles.txt");
                Assert.AreEqual(expected.Length, circles.Count);
                // OpenCV's 32-bit float results, within what a 32-bit x87 build rounds otherwise.
                for (int i = 0; i < circles.Count; i++)
                    Arrays.Equal(expected[i], new[] { circles[i].X, circles[i].Y, circles[i].Radius }, 1e-4,
                                 "circle " + i);
            }
        }

        // ---- fits ----------------------------------------------------------------------------------

        [Test]
        public void ACircleThroughPointsWithNoiseIsFoundWithinTheNoise()
        {
            var random = new Random(5);
            int n = 120;
            var x = new double[n];
            var y = new double[n];
            for (int i = 0; i < n; i++) {
                double angle = 2 * Math.PI * i / n, r = 30 + 0.2 * (random.NextDouble() - 0.5);
                x[i] = 12.5 + r * Math.Cos(angle);
                y[i] = 80.25 + r * Math.Sin(angle);
            }
            CircleFit fit = Fit.Circle(x, y);
            Assert.AreEqual(12.5, fit.CentreX, 0.02);
            Assert.AreEqual(80.25, fit.CentreY, 0.02);
            Assert.AreEqual(30, fit.Radius, 0.02);
            double rms = Math.Sqrt(Enumerable.Range(0, n).Select(i => {
                double d = Math.Sqrt(Math.Pow(x[i] - fit.CentreX, 2) + Math.Pow(y[i] - fit.CentreY, 2)) - fit.Radius;
                return d * d;
            }).Average());
            Assert.AreEqual(rms, fit.RmsDistance, 1e-9);
            Assert.Throws<BadParameterException>(() => Fit.Circle(new double[] { 0, 1, 2 }, new double[] { 0, 1, 2 }));
        }

        [Test]
        public void LineEllipseAndRectangleFitsAreOpenCVs()
        {
            double[][] rows = Rows("fits.txt");
            double[] x = rows[0], y = rows[1];
            LineFit line = Fit.Line(x, y);
            // OpenCV's 32-bit float results, within what a 32-bit x87 build rounds otherwise.
            Arrays.Equal(rows[2], new[] { line.DirectionX, line.DirectionY, line.PointX, line.PointY }, 1e-4,
                         "line");
            Assert.Greater(line.RmsDistance, 0);
            foreach (var pair in new[] { Tuple.Create(Fit.Ellipse(x, y), rows[3]),
                                         Tuple.Create(Fit.Rectangle(x, y), rows[4]) }) {
                RotatedBox box = pair.Item1;
                Arrays.Equal(pair.Item2, new[] { box.CentreX, box.CentreY, box.Width, box.Height, box.Angle }, 1e-3,
                             "box");
            }
            Assert.Throws<BadParameterException>(() => Fit.Ellipse(new double[4], new double[4]));
        }

        // ---- drawings --------------------------------------------------------------------------------

        static IEnumerable<TestCaseData> Drawings()
        {
            yield return new TestCaseData("draw-line.png", new Func<Image, Image>(i => i.DrawLine(5.4, 7.6, 70.3, 50.2, Orange, 3)))
                .SetName("line");
            yield return new TestCaseData("draw-circle-filled.png",
                                          new Func<Image, Image>(i => i.DrawCircle(40.2, 30.4, 17.4, Orange, Image.Filled)))
                .SetName("filled circle");
            yield return new TestCaseData("draw-rectangle.png",
                                          new Func<Image, Image>(i => i.DrawRectangle(10.6, 5.2, 40, 30, Orange, 2)))
                .SetName("rectangle");
            yield return new TestCaseData("draw-polygon.png",
                                          new Func<Image, Image>(i => i.DrawPolygon(new[] { 10.4, 70.3, 55.0, 15.0 },
                                                                                    new[] { 12.6, 20.0, 50.2, 45.0 }, true,
                                                                                    Orange, 2)))
                .SetName("closed polygon");
            yield return new TestCaseData("draw-text.png", new Func<Image, Image>(i => i.DrawText("Ocuvex", 3, 40, 0.8, Orange, 2)))
                .SetName("text");
        }

        // On a piece of the photograph, so that the colour's channel order and the pixels around the
        // drawing both count.
        [TestCaseSource("Drawings")]
        public void ADrawingIsOpenCVsPixelForPixelOnANewBuffer(string reference, Func<Image, Image> draw)
        {
            using (Image piece = Photograph().Crop(200, 100, 280, 160))
            using (Image expected = Image.Read(Paths.Reference(reference))) {
                long handle = piece.Handle;
                Assert.AreSame(piece, draw(piece));
                Assert.AreNotEqual(handle, piece.Handle);
                Arrays.Equal(expected.ToArray(), piece.ToArray(), 0, reference);
            }
        }

        [Test]
        public void DrawingsChainOnAGreyImageAndRefuseAThicknessOutOfRange()
        {
            using (Image image = Image.FromArray(new byte[10, 10])) {
                image.DrawLine(0, 0, 9, 0, Colour.Grey(255)).DrawRectangle(0, 5, 10, 5, new Colour(7, 0, 0), Image.Filled);
                byte[,] pixels = image.ToArray<byte[,]>();
                Assert.AreEqual(255, pixels[0, 4]);
                Assert.AreEqual(7, pixels[9, 9]);
                Assert.AreEqual(0, pixels[3, 3]);
                long handle = image.Handle;
                Assert.Throws<BadParameterException>(() => image.DrawLine(0, 0, 9, 9, Colour.Grey(1), Image.Filled));
                Assert.Throws<BadParameterException>(() => image.DrawText("x", 0, 9, 1, Colour.Grey(1), 256));
                Assert.AreEqual(handle, image.Handle);
            }
        }
    }
}
