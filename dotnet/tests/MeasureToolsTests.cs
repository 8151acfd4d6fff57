using System;
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // The measuring tools through the C# layer: against answers known by construction (bars,
    // steps, holes and blobs with sides at known places) and against the same export called
    // through the native layer.
    [TestFixture]
    public class MeasureToolsTests
    {
        // A bright band from column 30.5 to 60.5 (sharp sides between pixel centres), 40 inside 200.
        static double[,] Band() =>
            Arrays.Grid(40, 90, (y, x) => x > 30 && x <= 60 ? 200.0 : 40.0);

        [TestCase(PairPolarity.Light, 1)]
        [TestCase(PairPolarity.Any, 1)]
        [TestCase(PairPolarity.Dark, 0)]
        public void ABrightBandIsOnePairAtItsSides(PairPolarity polarity, int pairs)
        {
            using (Image image = Image.FromArray(Band())) {
                IReadOnlyList<EdgePair> found = image.MeasurePairs(5, 20, 85, 20, 9, 1.5, 5, polarity);
                Assert.AreEqual(pairs, found.Count);
                if (pairs == 0) return;
                Assert.AreEqual(25.5, found[0].First, 1e-3);
                Assert.AreEqual(55.5, found[0].Second, 1e-3);
                Assert.AreEqual(found[0].Second - found[0].First, found[0].Width);
                using (HostImage host = HostImage.From(Band(), 6)) {
                    var first = new double[2];
                    var second = new double[2];
                    var across = new double[2];
                    int count;
                    Assert.AreEqual(0, Native.measurePairs(ref host.Handle, ref host.Width, ref host.Height,
                                                           ref host.Type, 5, 20, 85, 20, 9, 1.5, 5, (int)polarity,
                                                           2, first, second, across, out count));
                    Assert.AreEqual(1, count);
                    Assert.AreEqual(found[0].First, first[0]);
                    Assert.AreEqual(found[0].Width, across[0]);
                }
                Assert.Throws<BadParameterException>(() => image.MeasurePairs(5, 20, 85, 20, 2, 1.5, 5));
                Assert.Throws<RectOutsideException>(() => image.MeasurePairs(5, 20, 85, 20, 99, 1.5, 5));
            }
        }

        [Test]
        public void ARakeFindsAStepPastAStrayDot()
        {
            // A step at line 20.5 (rising downwards); a white dot on the dark side of one caliper.
            double[,] step = Arrays.Grid(40, 80, (y, x) =>
                Math.Abs(x - 27.5) < 2 && Math.Abs(y - 15) < 2 ? 255.0 : y > 20 ? 200.0 : 40.0);
            using (Image image = Image.FromArray(step)) {
                // Calipers at x = 7.5, 12.5 ... 72.5 run along (0, 1): downwards.
                FoundLine line = image.FindLine(5, 21.5, 75, 21.5, 16, 14, 1.5, 10, EdgePolarity.Any);
                Assert.AreEqual(20.5, line.Y0, 1e-3);
                Assert.AreEqual(20.5, line.Y1, 1e-3);
                Assert.AreEqual(5, line.X0, 1e-3);
                Assert.AreEqual(75, line.X1, 1e-3);
                Assert.AreEqual(13, line.Used);
                Assert.Less(line.RmsDistance, 1e-3);
                Assert.Throws<NoDataException>(() => image.FindLine(5, 21.5, 75, 21.5, 16, 14, 1.5, 10,
                                                                    EdgePolarity.Falling));
                Assert.Throws<BadParameterException>(() => image.FindLine(5, 21.5, 75, 21.5, 16, 1, 1.5, 10));
            }
        }

        [Test]
        public void SpokesFindAHole()
        {
            // A dark hole of radius 14 round (40.3, 35.6), sides between pixel centres.
            double[,] plate = Arrays.Grid(70, 80, (y, x) =>
                Math.Sqrt((x - 40.3) * (x - 40.3) + (y - 35.6) * (y - 35.6)) < 14 ? 50.0 : 210.0);
            using (Image image = Image.FromArray(plate)) {
                FoundCircle hole = image.FindCircle(41, 35, 6, 24, 48, 1.2, 10, EdgePolarity.Rising);
                Assert.AreEqual(40.3, hole.CentreX, 0.1);
                Assert.AreEqual(35.6, hole.CentreY, 0.1);
                Assert.AreEqual(14, hole.Radius, 0.1);
                Assert.AreEqual(48, hole.Used);
                Assert.Throws<BadParameterException>(() => image.FindCircle(41, 35, 6, 7, 48, 1.2, 10));
            }
        }

        [Test]
        public void BlobFeaturesOfRectanglesAFrameAndADot()
        {
            // A 10 x 4 bar, a 9 x 9 frame one pixel wide (one hole), a dot, a bar on the border.
            byte[,] pixels = Arrays.Grid(30, 40, (y, x) =>
                (byte)((x >= 2 && x < 12 && y >= 3 && y < 7) ||
                       (x >= 20 && x < 29 && y >= 10 && y < 19 && (x == 20 || x == 28 || y == 10 || y == 18)) ||
                       (x == 5 && y == 25) || (x >= 36 && y >= 26) ? 255 : 0));
            using (Image image = Image.FromArray(pixels)) {
                IReadOnlyList<BlobFeatures> blobs = image.MeasureBlobs();
                Assert.AreEqual(4, blobs.Count);
                BlobFeatures bar = blobs[0], frame = blobs[1], dot = blobs[2], corner = blobs[3];
                Assert.AreEqual(40, bar.Area);
                Assert.AreEqual(new[] { 2, 3, 10, 4 }, new[] { bar.Left, bar.Top, bar.Width, bar.Height });
                Assert.AreEqual(2 * (9 + 3), bar.Perimeter, 1e-12);
                Assert.AreEqual(4 * Math.PI * 40 / (24 * 24), bar.Circularity, 1e-12);
                Assert.AreEqual(0, bar.Angle, 1e-12);
                Assert.AreEqual(4 * Math.Sqrt((10 * 10 - 1) / 12.0), bar.MajorAxis, 1e-9);
                Assert.AreEqual(4 * Math.Sqrt((4 * 4 - 1) / 12.0), bar.MinorAxis, 1e-9);
                Assert.IsFalse(bar.TouchesBorder);
                Assert.AreEqual(0, bar.Holes);
                Assert.AreEqual(1, frame.Holes);
                Assert.AreEqual(32, frame.Area);
                Assert.AreEqual(1, dot.Area);
                Assert.AreEqual(0, dot.Perimeter);
                Assert.AreEqual(0, dot.Circularity);
                Assert.IsTrue(corner.TouchesBorder);
                Assert.AreEqual(3, image.MeasureBlobs(8, 2, 40).Count);
                CollectionAssert.AreEqual(bar.ToArray(), image.MeasureBlobs(4, 0, 1000, 1)[0].ToArray());
                using (HostImage host = HostImage.From(pixels, 0)) {
                    var features = new double[4 * BlobFeatures.Count];
                    int count;
                    Assert.AreEqual(0, Native.measureBlobs(ref host.Handle, ref host.Width, ref host.Height,
                                                           ref host.Type, 8, 0, 1e9, 4, features, out count));
                    Assert.AreEqual(4, count);
                    CollectionAssert.AreEqual(features, blobs.SelectMany(b => b.ToArray()));
                }
            }
            using (Image floats = Image.FromArray(new float[4, 4]))
                Assert.Throws<UnsupportedTypeException>(() => floats.MeasureBlobs());
        }
    }
}
