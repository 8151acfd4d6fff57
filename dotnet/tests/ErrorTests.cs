using System;
using System.Collections.Generic;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // One real failure per status family: the exception's class, status, export and message.
    [TestFixture]
    public class ErrorTests
    {
        static Image Grey(int width = 4, int height = 4) => Image.FromArray(new byte[height, width]);

        static void With(Func<Image> make, Action<Image> use)
        {
            using (Image image = make()) use(image);
        }

        static IEnumerable<TestCaseData> Failures()
        {
            yield return Case<OperationException>(1, "opticalCharacterRecognition", Library.OpticalCharacterRecognition);
            yield return Case<NoDataException>(2, "readImage", () => Image.Read("no-such-file.png"));
            yield return Case<FileWriteException>(3, "writeImage", () => With(() => Grey(), i => i.Write("/no-such-folder/x.png")));
            yield return Case<SizeOrMemoryException>(4, "allocateMemory", () => new Image(-1, 4, PixelType.Grey8));
            yield return Case<PixelTypeException>(5, "allocateMemory", () => new Image(4, 4, (PixelType)1));
            yield return Case<NotType0Exception>(7, "calculateContours", () => With(() => Image.FromArray(new ushort[3, 3]), i => i.Contours()));
            yield return Case<MaskSizeException>(8, "statistics", () => With(() => Grey(), i => i.Statistics(Grey(5))));
            yield return Case<NoCameraException>(9, "snapshot", () => Image.Snapshot(63));
            yield return Case<PointOutsideException>(10, "maskFromContour", () => Image.FromContour(4, 4, new[] { new Point(5, 5) }).Dispose());
            yield return Case<BadWeightException>(11, "overlayImages", () => With(() => Grey(), i => i.Overlay(1.5, Grey(), 0)));
            yield return Case<TypeMismatchException>(12, "addImages", () => With(() => Grey(), i => i.Add(Image.FromArray(new float[4, 4]))));
            yield return Case<RectOutsideException>(13, "cropImage", () => With(() => Grey(), i => i.Crop(0, 0, 9, 9)));
            yield return Case<MultiChannelException>(14, "threshold", () => With(() => Image.FromArray(new byte[2, 2, 3]), i => i.Threshold(0, 1)));
            yield return Case<NoContourException>(15, "calculateContours", () => With(() => Grey(), i => i.Contours()));
            yield return Case<SizeMismatchException>(16, "subtractImages", () => With(() => Grey(), i => i.Subtract(Grey(5))));
            yield return Case<NoWriterException>(17, "openVideoWriter", () => new VideoWriter("x.avi", "-1", 5, 4, 4));
            yield return Case<NoVideoFileException>(19, "openFileStream", () => new VideoStream("no-such-file.avi"));
        }

        static TestCaseData Case<T>(int status, string export, Action call) where T : OcuvexException =>
            new TestCaseData(typeof(T), status, export, call).SetName(status + " " + typeof(T).Name);

        [TestCaseSource("Failures")]
        public void AStatusThrowsItsExceptionNamingTheExportTheNumberAndItsMeaning(
            Type expected, int status, string export, Action call)
        {
            var error = Assert.Throws(expected, () => call()) as OcuvexException;
            Assert.AreEqual(status, error.Status);
            Assert.AreEqual((ErrorCode)status, error.Code);
            Assert.AreEqual(export, error.Export);
            Assert.AreEqual(string.Format("{0} returned status {1} ({2}: {3})", export, status,
                                          OcuvexException.NameOf(status), OcuvexException.MeaningOf(status)),
                            error.Message);
        }

        [Test]
        public void TypeChangedIsReportedAfterTheBlurFilteredInPlace()
        {
            // A type value with bits beyond OpenCV's type bits, as a C host could pass it.
            using (HostImage host = HostImage.From(Arrays.Grid(3, 3, (y, x) => (byte)(x == 1 && y == 1 ? 90 : 0)), 0)) {
                int type = 1 << 12;
                Assert.AreEqual(6, Native.blur(ref host.Handle, ref host.Width, ref host.Height, ref type, 3, 3));
                // Filtered all the same: the border reflects without repeating the edge pixel.
                Assert.AreEqual(40, host.Values((h, w) => new byte[h, w])[0, 0]);
            }
            Assert.IsInstanceOf<TypeChangedException>(OcuvexException.For("blur", 6));
        }

        [Test]
        public void ABadHandleIsStatusTwentyAndTheCSharpLayerNeverPassesOne()
        {
            long bogus = 12345678;
            int w = 4, h = 4, t = 0;
            Assert.AreEqual(20, Native.invert(ref bogus, ref w, ref h, ref t));
            Assert.AreEqual(12345678, bogus, "nothing changed");
            Assert.IsInstanceOf<BadHandleException>(OcuvexException.For("invert", 20));
            StringAssert.Contains("status 20 (OCUVEX_BAD_HANDLE: ", OcuvexException.For("invert", 20).Message);
        }

        [Test]
        public void EveryStatusHasItsOwnClassAndAnUnknownOneTheBase()
        {
            foreach (ErrorCode code in Enum.GetValues(typeof(ErrorCode))) {
                if (code == ErrorCode.Ok) continue;
                OcuvexException error = OcuvexException.For("x", (int)code);
                Assert.AreNotEqual(typeof(OcuvexException), error.GetType(), code.ToString());
                Assert.AreEqual((int)code, error.Status);
            }
            OcuvexException unknown = OcuvexException.For("x", 18);
            Assert.AreEqual(typeof(OcuvexException), unknown.GetType());
            Assert.AreEqual("x returned status 18 (unknown status: not in the library's table)", unknown.Message);
        }
    }
}
