using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // Image files, capture streams, video writers, FourCC codes and the library's texts.
    [TestFixture]
    public class FilesVideoTests : WithTemporaryFolder
    {
        [Test]
        public void ReadDecodesAsTheNativeCallAndWriteRoundTripsLosslessFormats()
        {
            using (Image image = Image.Read(Paths.Photograph))
            using (HostImage host = HostImage.Read(Paths.Photograph)) {
                Assert.AreEqual(PixelType.Bgr8, image.PixelType);
                Assert.AreEqual(512, image.Width);
                Assert.AreEqual(480, image.Height);
                Arrays.Equal(host.ToArray(), image.ToArray());
                foreach (string name in new[] { "a.png", "b.bmp" }) {
                    image.Write(InFolder(name), 9);
                    using (Image back = Image.Read(InFolder(name)))
                        Arrays.Equal(image.ToArray(), back.ToArray(), 0, name);
                }
            }
        }

        [Test]
        public void AOneChannelFileReadsAsTypeZeroAndJpegQualityReachesTheEncoder()
        {
            using (Image grey = Image.Read(Paths.Reference("grey.png"))) {
                Assert.AreEqual(PixelType.Grey8, grey.PixelType);
                grey.Write(InFolder("low.jpg"), 3, 10).Write(InFolder("high.jpg"), 3, 95);
            }
            Assert.Less(new FileInfo(InFolder("low.jpg")).Length, new FileInfo(InFolder("high.jpg")).Length);
        }

        [Test]
        public void APathOutsideAsciiReachesTheSameFile()
        {
            string path = InFolder("grün-Ω.png");
            using (Image image = Image.FromArray(new byte[,] { { 1, 2 }, { 3, 4 } })) image.Write(path);
            Assert.IsTrue(File.Exists(path));
            using (Image back = Image.Read(path)) Assert.AreEqual(4, back.ToArray<byte[,]>()[1, 1]);
        }

        [Test]
        public void FileErrorsAreTheirExceptions()
        {
            var missing = Assert.Throws<NoDataException>(() => Image.Read(InFolder("missing.png")));
            Assert.AreEqual("readImage", missing.Export);
            using (var image = new Image(4, 4, PixelType.Grey8)) {
                Assert.Throws<FileWriteException>(() => image.Write(InFolder("no/folder.png")));
                Assert.Throws<FileWriteException>(() => image.Write(InFolder("unknown.extension")));
            }
        }

        [Test]
        public void AFileStreamGivesEveryFrameAndItsProperties()
        {
            using (var stream = new VideoStream(Paths.Video)) {
                Assert.AreNotEqual(0L, stream.Handle);
                int count = stream.FrameCount;
                Assert.Greater(count, 0);
                Assert.Greater(stream.FramesPerSecond, 0);
                int frames = 0;
                foreach (Image frame in stream) {
                    using (frame) {
                        Assert.AreEqual(PixelType.Bgr8, frame.PixelType);
                        Assert.AreEqual(stream.FrameWidth, frame.Width);
                        Assert.AreEqual(stream.FrameHeight, frame.Height);
                    }
                    frames++;
                }
                Assert.AreEqual(FramesThroughTheNativeLayer(), frames);
                Image none;
                Assert.IsFalse(stream.TryRead(out none));
                Assert.Throws<NoDataException>(() => stream.Read());
            }
            Assert.Throws<NoVideoFileException>(() => new VideoStream(InFolder("missing.avi")));
        }

        // The file's header claims more frames than it holds, so the count is the native
        // layer's.
        static int FramesThroughTheNativeLayer()
        {
            long stream = 0;
            Assert.AreEqual(0, Native.openFileStream(ref stream, System.Text.Encoding.UTF8.GetBytes(Paths.Video + "\0")));
            int frames = 0;
            using (var frame = new HostImage())
                while (Native.readImageFromCameraStream(ref stream, ref frame.Handle, ref frame.Width,
                                                        ref frame.Height, ref frame.Type) == 0)
                    frames++;
            Assert.AreEqual(0, Native.closeStream(ref stream));
            return frames;
        }

        [Test]
        public void TheFirstFrameIsTheNativeCallsAndReadingIntoAnImageReplacesIt()
        {
            using (var stream = new VideoStream(Paths.Video))
            using (var image = Image.FromArray(new byte[1, 1])) {
                stream.Read(image);
                Assert.AreEqual(PixelType.Bgr8, image.PixelType);
                long handle = 0;
                var raw = new HostImage();
                Assert.AreEqual(0, Native.openFileStream(ref handle, System.Text.Encoding.UTF8.GetBytes(Paths.Video + "\0")));
                Assert.AreEqual(0, Native.readImageFromCameraStream(ref handle, ref raw.Handle, ref raw.Width,
                                                                    ref raw.Height, ref raw.Type));
                Assert.AreEqual(0, Native.closeStream(ref handle));
                using (raw) Arrays.Equal(raw.ToArray(), image.ToArray());
            }
        }

        [Test]
        public void AWrittenVideoReadsBackWithItsFramesAndCodec()
        {
            string path = InFolder("clip.avi");
            using (var writer = new VideoWriter(path, "MJPG", 10, 64, 48)) {
                for (int i = 0; i < 5; i++)
                    using (Image frame = Image.FromArray(Arrays.Colour(48, 64, (y, x, c) => (byte)(x * 4 + i * 20))))
                        writer.Write(frame);
                using (Image wrong = Image.FromArray(new byte[48, 64]))
                    Assert.Throws<TypeMismatchException>(() => writer.Write(wrong));
                using (Image small = Image.FromArray(new byte[4, 4, 3]))
                    Assert.Throws<SizeMismatchException>(() => writer.Write(small));
            }
            using (var stream = new VideoStream(path)) {
                Assert.AreEqual(5, stream.FrameCount);
                Assert.AreEqual("MJPG", Fourcc.ToText((int)stream.GetProperty(CaptureProperty.Fourcc)));
                Assert.AreEqual(5, stream.Count(f => { f.Dispose(); return true; }));
            }
            Assert.Throws<NoWriterException>(() => new VideoWriter(InFolder("x.avi"), "-1", 10, 64, 48));
            Assert.Throws<NoWriterException>(() => new VideoWriter(InFolder("no/x.avi"), "MJPG", 10, 64, 48));
        }

        [Test]
        public void StreamsAndWritersAreReleasedOnceAndRefuseUseAfterDispose()
        {
            var stream = new VideoStream(Paths.Video);
            long handle = stream.Handle;
            stream.Dispose();
            stream.Dispose();
            Assert.Throws<ObjectDisposedException>(() => stream.Read());
            Assert.Throws<ObjectDisposedException>(() => stream.GetProperty(CaptureProperty.FrameCount));
            Assert.AreEqual(20, Native.closeStream(ref handle), "the library no longer knows it");
            var writer = new VideoWriter(InFolder("y.avi"), "MJPG", 5, 8, 8, false);
            writer.Dispose();
            writer.Dispose();
            using (Image frame = Image.FromArray(new byte[8, 8]))
                Assert.Throws<ObjectDisposedException>(() => writer.Write(frame));
        }

        [Test]
        public void ACameraNumberTheEnvironmentNamesAFileOpensThatFile()
        {
            Environment.SetEnvironmentVariable("OCUVEX_CAMERA_7", Paths.Video);
            try {
                using (var camera = new VideoStream(7)) using (Image frame = camera.Read())
                    Assert.AreEqual(PixelType.Bgr8, frame.PixelType);
                using (Image shot = Image.Snapshot(7)) Assert.Greater(shot.Width, 0);
            } finally {
                Environment.SetEnvironmentVariable("OCUVEX_CAMERA_7", null);
            }
            Assert.Throws<NoCameraException>(() => Image.Snapshot(7));
            Assert.Throws<NoCameraException>(() => new VideoStream(7));
        }

        static IEnumerable<TestCaseData> Codes()
        {
            yield return new TestCaseData("MJPG", 0x47504A4D);
            yield return new TestCaseData("XVID", 0x44495658);
            yield return new TestCaseData("0", 0);
            yield return new TestCaseData("-1", -1);
        }

        [TestCaseSource("Codes")]
        public void FourccCodesGoBothWays(string text, int code)
        {
            Assert.AreEqual(code, Fourcc.ToCode(text));
            Assert.AreEqual(text, Fourcc.ToText(code));
        }

        [Test]
        public void FourccTextsAreLatin1()
        {
            int code = unchecked((int)0xE9434241);
            Assert.AreEqual(code, Fourcc.ToCode("ABCé"));
            Assert.AreEqual("ABCé", Fourcc.ToText(code));
            Assert.Throws<ArgumentException>(() => Fourcc.ToCode("Ω"));
        }

        [Test]
        public void TheNoticeIsDecodedAsLatin1FromTheLibrarysBytes()
        {
            var bytes = new byte[41];
            Assert.AreEqual(0, Native.copyright(bytes));
            int length = Array.IndexOf(bytes, (byte)0);
            Assert.AreEqual(40, length);
            string notice = Library.Copyright;
            Assert.AreEqual(40, notice.Length);
            Assert.AreEqual(bytes.Take(40).Select(b => (char)b), notice.ToCharArray());
            StringAssert.StartsWith("\u00a9 ", notice);
        }

        [Test]
        public void WinWordIsTwiceTheValueCutToSixteenBits()
        {
            int returned;
            Assert.AreEqual((ushort)0x2468, Library.WinWord(0x1234, out returned));
            Assert.AreEqual(0x1234, returned);
            Assert.AreEqual((ushort)0xFFFE, Library.WinWord(-1));
            Assert.AreEqual((ushort)0, Library.WinWord(0x18000));
        }
    }
}
