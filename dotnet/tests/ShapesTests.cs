using System;
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // findShape and transformPoints through the C# layer: the bundled plate, drawn turned by
    // 23.5 degrees with its centre at (262.25, 281.6), found there from a model cut from its
    // reference picture, as the native call finds it; the pose's mapping against its formula.
    [TestFixture]
    public class ShapesTests
    {
        static Image Grey(string name) =>
            Image.Read(Paths.Of("examples", "data", name)).TypeCast(PixelType.Grey8);

        [Test]
        public void TheTurnedPlateIsFoundWhereItWasDrawnAsTheNativeCallFindsIt()
        {
            using (Image plate = Grey("plate.jpg"))
            using (Image model = Grey("plate-reference.jpg").Crop(207, 165, 433, 315)) {
                IReadOnlyList<Pose> poses = plate.FindShape(model, 0, 360, 0.9, 1.1, 0.7);
                Assert.AreEqual(1, poses.Count);
                Assert.AreEqual(262.25, poses[0].X, 0.2);
                Assert.AreEqual(281.6, poses[0].Y, 0.2);
                Assert.AreEqual(23.5, poses[0].Angle, 0.1);
                Assert.AreEqual(1, poses[0].Scale, 0.003);
                Assert.Greater(poses[0].Score, 0.9);
                Assert.AreEqual(0, plate.FindShape(model, 0, 360, 0.9, 1.1, 0.7, ShapePolarity.Same, 0).Count);
                using (HostImage image = HostImage.From(plate.ToArray(), 0))
                using (HostImage shape = HostImage.From(model.ToArray(), 0)) {
                    var values = new double[5];
                    int count;
                    Assert.AreEqual(0, Native.findShape(ref image.Handle, ref image.Width, ref image.Height,
                                                        ref image.Type, ref shape.Handle, ref shape.Width,
                                                        ref shape.Height, ref shape.Type, 0, 360, 0.9, 1.1, 0.7,
                                                        0, 1, values, out count));
                    Assert.AreEqual(1, count);
                    CollectionAssert.AreEqual(values, new[] { poses[0].X, poses[0].Y, poses[0].Angle,
                                                              poses[0].Scale, poses[0].Score });
                }
                Assert.Throws<BadParameterException>(() => plate.FindShape(model, 0, 361));
                Assert.Throws<BadParameterException>(() => plate.FindShape(model, minScore: 0));
            }
        }

        [Test]
        public void APoseMapsModelPointsByItsTurnAndBack()
        {
            var pose = new Pose(312.7, 88.1, 30, 1.5);
            double[] x = { 74.5, 84.5, 0 }, y = { 49.5, 49.5, -3 };
            pose.TransformPoints(150, 100, x, y);
            double a = 30 * Math.PI / 180;
            Assert.AreEqual(312.7, x[0], 1e-9);
            Assert.AreEqual(88.1, y[0], 1e-9);
            Assert.AreEqual(312.7 + 15 * Math.Cos(a), x[1], 1e-9);
            Assert.AreEqual(88.1 - 15 * Math.Sin(a), y[1], 1e-9, "counter-clockwise: up the screen");
            pose.TransformPoints(150, 100, x, y, inverse: true);
            Assert.AreEqual(0, x[2], 1e-9);
            Assert.AreEqual(-3, y[2], 1e-9);
            Assert.Throws<BadParameterException>(() => new Pose(1, 2, 3, 0).TransformPoints(10, 10, x, y));
            Assert.Throws<BadParameterException>(() => pose.TransformPoints(0, 10, x, y));
        }
    }
}
