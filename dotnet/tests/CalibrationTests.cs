using System;
using System.IO;
using System.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // The calibration on an image list against OpenCV's own calibration of the same views, and
    // undistortion against OpenCV's undistort.
    [TestFixture]
    public class CalibrationTests : WithTemporaryFolder
    {
        string saved;
        readonly string[] displays = { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" };
        string[] savedDisplays;

        // Camera number -1 names the image-list storage "-1" in the working directory; without a
        // display an automatic run draws offscreen.
        [SetUp]
        public void EnterFolder()
        {
            saved = Environment.CurrentDirectory;
            Environment.CurrentDirectory = Folder;
            savedDisplays = displays.Select(Environment.GetEnvironmentVariable).ToArray();
            foreach (string name in displays) Environment.SetEnvironmentVariable(name, null);
            File.WriteAllText("-1", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<images>\n" +
                                        string.Concat(Enumerable.Range(1, 6).Select(i => "  \"" + Paths.View(i) + "\"\n")) +
                                        "</images>\n</opencv_storage>\n");
        }

        [TearDown]
        public void LeaveFolder()
        {
            Environment.CurrentDirectory = saved;
            for (int i = 0; i < displays.Length; i++)
                Environment.SetEnvironmentVariable(displays[i], savedDisplays[i]);
        }

        static double[][] ReferenceModel() =>
            File.ReadAllLines(Paths.Reference("calibration-left01-06.txt"))
                .Where(l => !l.StartsWith("#"))
                .Select(l => l.Split(' ').Select(v => double.Parse(v, System.Globalization.CultureInfo.InvariantCulture)).ToArray())
                .ToArray();

        // Exactly the native call's model; OpenCV's own calibration of the same views (computed
        // on a 64-bit build) within what a 32-bit build's rounding moves it.
        [Test]
        public void AnAutomaticRunOnAnImageListGivesOpenCVsModelAndItsFile()
        {
            CameraModel model = Calibration.Run(-1, "params.yml", CalibrationPattern.Chessboard, 9, 6,
                                                autoRun: true, frameCount: 6, delay: 0);
            StringAssert.Contains("Camera_Matrix", File.ReadAllText("params.yml"));

            var matrix = new double[9];
            var coefficients = new double[5];
            double error;
            Assert.AreEqual(0, Native.calibrateCamera(-1, Bytes("native.yml"), Bytes("CHESSBOARD"), 9, 6, matrix,
                                                      coefficients, out error, 1, 6, 0, 0, 0, 0));
            for (int i = 0; i < 9; i++) Assert.AreEqual(matrix[i], model.CameraMatrix[i / 3, i % 3], "matrix " + i);
            Assert.AreEqual(coefficients, model.DistortionCoefficients);
            Assert.AreEqual(error, model.AverageError);

            double[][] reference = ReferenceModel();
            for (int i = 0; i < 9; i++)
                Assert.AreEqual(reference[0][i], matrix[i], 1e-3 * Math.Max(1, Math.Abs(reference[0][i])), "matrix " + i);
            for (int i = 0; i < 5; i++)
                Assert.AreEqual(reference[1][i], coefficients[i], 1e-3 * Math.Max(1e-2, Math.Abs(reference[1][i])), "coefficient " + i);
            Assert.AreEqual(reference[2][0], error, 1e-3 * reference[2][0]);
        }

        static byte[] Bytes(string text) => System.Text.Encoding.ASCII.GetBytes(text + "\0");

        [Test]
        public void InvalidSettingsThrowWithStatusMinusOne()
        {
            var error = Assert.Throws<InvalidSettingsException>(
                () => Calibration.Run(-1, "params.yml", CalibrationPattern.Chessboard, 0, 6, autoRun: false));
            Assert.AreEqual(-1, error.Status);
            StringAssert.Contains("status -1 (OCUVEX_INVALID_SETTINGS: ", error.Message);
        }

        static readonly CameraModel Fixed = new CameraModel(
            new double[,] { { 530, 0, 330 }, { 0, 532, 240 }, { 0, 0, 1 } },
            new[] { -0.28, 0.09, 0.001, -0.0005, 0.02 });

        [Test]
        public void UndistortIsOpenCVsAndTheNativeCallsWithTheSameModel()
        {
            Array result;
            using (Image image = Image.Read(Paths.View(1)).TypeCast(PixelType.Grey8)) result = image.Undistort(Fixed).ToArray();
            using (Image again = Image.Read(Paths.View(1))) {
                var host = HostImage.From(again.TypeCast(PixelType.Grey8).ToArray(), 0);
                using (host) {
                    Assert.AreEqual(0, Native.undistort(ref host.Handle, ref host.Width, ref host.Height, ref host.Type,
                                                        new double[] { 530, 0, 330, 0, 532, 240, 0, 0, 1 },
                                                        new[] { -0.28, 0.09, 0.001, -0.0005, 0.02 }));
                    Arrays.Equal(host.ToArray(), result, 0, "native layer");
                }
            }
            using (Image reference = Image.Read(Paths.Reference("undistort-left01.png")))
                Arrays.Mostly(reference.ToArray(), result, 1, 0.001, "OpenCV");
        }

        [Test]
        public void ACameraModelChecksItsShape()
        {
            Assert.Throws<ArgumentException>(() => new CameraModel(new double[2, 3], new double[5]));
            Assert.Throws<ArgumentException>(() => new CameraModel(new double[3, 3], new double[4]));
            using (Image image = Image.FromArray(new byte[4, 4]))
                Assert.Throws<OperationException>(() => image.Undistort(new CameraModel(new double[3, 3], new double[5])));
        }
    }
}
