using System;
using System.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // The measuring plane and the overlay through the C# layer: against the same exports called
    // through the native layer, the single drawings applied in turn, and round trips.
    [TestFixture]
    public class PlaneTests
    {
        // A camera model of the chessboard photographs (OpenCV's calibration of the thirteen).
        static CameraModel PhotographsModel() =>
            new CameraModel(new double[,] { { 535.889, 0, 342.280 }, { 0, 535.845, 235.526 }, { 0, 0, 1 } },
                            new[] { -0.26617, -0.039709, 0.0017934, -0.00029849, 0.23988 });

        [TestCase(1, false)]
        [TestCase(3, true)]
        public void APhotographsPlaneIsTheNativeCallsAndItsCornersLieOnIt(int view, bool withModel)
        {
            CameraModel model = withModel ? PhotographsModel() : null;
            using (Image picture = Image.Read(Paths.View(view)).TypeCast(PixelType.Grey8))
            using (HostImage host = HostImage.From(picture.ToArray(), 0)) {
                MeasuringPlane plane = picture.CalibratePlane(9, 6, 25.0, model);
                var h = new double[9];
                double rms;
                Assert.AreEqual(0, Native.calibratePlane(ref host.Handle, ref host.Width, ref host.Height,
                                                         ref host.Type, 9, 6, 25.0,
                                                         model?.CameraMatrix.Cast<double>().ToArray(),
                                                         model?.DistortionCoefficients, h, out rms));
                CollectionAssert.AreEqual(h, plane.Homography);
                Assert.AreEqual(rms, plane.RmsError);
                Assert.Less(plane.RmsError, 1.25, "a twentieth of a 25 mm square");
                Assert.AreSame(model, plane.Model);
            }
        }

        [Test]
        public void PointsGoToThePlaneAndBack()
        {
            using (Image picture = Image.Read(Paths.View(3))) {
                MeasuringPlane plane = picture.CalibratePlane(9, 6, 25.0, PhotographsModel());
                double[] x = { 10.5, 320, 600.75 }, y = { 20.25, 240, 470.5 };
                double[] px = (double[])x.Clone(), py = (double[])y.Clone();
                plane.ToWorld(px, py);
                Assert.AreNotEqual(x[1], px[1]);
                plane.ToPixels(px, py);
                Arrays.Equal(x, px, 0.05, "columns back");
                Arrays.Equal(y, py, 0.05, "rows back");
            }
            var bare = new MeasuringPlane(new[] { 0.04, 0.001, -3, -0.002, 0.041, -2, 1e-5, 2e-5, 1 });
            double[] wx = { 0, 639 }, wy = { 0, 479 };
            bare.ToWorld(wx, wy);
            bare.ToPixels(wx, wy);
            Arrays.Equal(new double[] { 0, 639 }, wx, 1e-9, "exact without a model");
            Assert.Throws<BadParameterException>(() => new MeasuringPlane(new double[9]).ToWorld(wx, wy));
        }

        [Test]
        public void APictureWithoutTheBoardThrowsAndAFloatPictureIsNotTaken()
        {
            using (Image plain = Image.FromArray(new byte[480, 640]))
                Assert.Throws<OperationException>(() => plain.CalibratePlane(9, 6, 25.0));
            using (Image real = Image.FromArray(new float[8, 8]))
                Assert.Throws<UnsupportedTypeException>(() => real.CalibratePlane(9, 6, 25.0));
            using (Image small = Image.FromArray(new byte[8, 8]))
                Assert.Throws<BadParameterException>(() => small.CalibratePlane(1, 6, 25.0));
        }

        // ---- drawOverlay ------------------------------------------------------------------------------

        static readonly Colour Orange = new Colour(200, 120, 40);

        [Test]
        public void AnOverlayIsTheSingleDrawingsAppliedInTurn()
        {
            using (Image one = Image.Read(Paths.Photograph).Crop(200, 100, 280, 160))
            using (Image many = one.Clone()) {
                one.DrawOverlay(new[] {
                    OverlayItem.Line(5.4, 7.6, 70.3, 50.2, Orange, 3),
                    OverlayItem.Circle(40.2, 30.4, 17.4, Orange, Image.Filled),
                    new OverlayItem(OverlayKind.Rectangle, new[] { 0.5, 1, 2.5, 1 }, Colour.Grey(0), Image.Filled),
                    OverlayItem.Label("Ocuvex", 3, 40, 0.8, Orange, false, 2),
                });
                many.DrawLine(5.4, 7.6, 70.3, 50.2, Orange, 3).DrawCircle(40.2, 30.4, 17.4, Orange, Image.Filled)
                    .DrawRectangle(0.5, 1, 2.5, 1, Colour.Grey(0), Image.Filled).DrawText("Ocuvex", 3, 40, 0.8, Orange, 2);
                Arrays.Equal(many.ToArray(), one.ToArray(), 0, "overlay");
            }
        }

        [Test]
        public void OneItemOutOfRangeRefusesTheWholeOverlay()
        {
            using (Image image = Image.FromArray(new byte[10, 10])) {
                long handle = image.Handle;
                Assert.Throws<BadParameterException>(() => image.DrawOverlay(new[] {
                    OverlayItem.Line(0, 0, 9, 9, Colour.Grey(255)),
                    OverlayItem.Marker(5, 5, 3, (MarkerType)9, Colour.Grey(255)),
                }));
                Assert.AreEqual(handle, image.Handle);
                Assert.AreEqual(0, image.ToArray<byte[,]>().Cast<byte>().Max());
                image.DrawOverlay(new[] { OverlayItem.Label("a", 1, 8, 0.3, Colour.Grey(0), true) });
                Assert.AreEqual(255, image.ToArray<byte[,]>()[8, 1], "the box in the inverse colour");
            }
        }
    }
}
