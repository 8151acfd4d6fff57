using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // Arrays in and out, and who owns the buffer.
    [TestFixture]
    public class ImageTests
    {
        static IEnumerable<TestCaseData> Shapes()
        {
            yield return new TestCaseData(Arrays.Grid(3, 5, (y, x) => (byte)(y * 50 + x * 7)),
                                          PixelType.Grey8).SetName("byte[,] is type 0");
            yield return new TestCaseData(Arrays.Grid(4, 2, (y, x) => (ushort)(65535 - y * 999 - x)),
                                          PixelType.Grey16).SetName("ushort[,] is type 2");
            yield return new TestCaseData(Arrays.Grid(2, 3, (y, x) => (float)(-1.5e30 * y + x / 3.0)),
                                          PixelType.Float32).SetName("float[,] is type 5");
            yield return new TestCaseData(Arrays.Grid(5, 1, (y, x) => Math.PI * (y - 2) * 1e200),
                                          PixelType.Float64).SetName("double[,] is type 6");
            yield return new TestCaseData(Arrays.Colour(3, 4, (y, x, c) => (byte)(y * 60 + x * 9 + c)),
                                          PixelType.Bgr8).SetName("byte[,,3] is type 16");
        }

        [TestCaseSource("Shapes")]
        public void AnArrayGoesInAndComesBackUnchangedInItsOwnShape(Array pixels, PixelType type)
        {
            using (Image image = FromArray(pixels)) {
                Assert.AreEqual(type, image.PixelType);
                Assert.AreEqual(pixels.GetLength(1), image.Width);
                Assert.AreEqual(pixels.GetLength(0), image.Height);
                Assert.AreNotEqual(0L, image.Handle);
                Arrays.Equal(pixels, image.ToArray(), 0, type.ToString());
                // The library's own copy, read as a host reads it, holds the same values.
                long h = image.Handle;
                int w = image.Width, ht = image.Height, t = (int)image.PixelType;
                var raw = new HostImage { Handle = h, Width = w, Height = ht, Type = t };
                Arrays.Equal(pixels, raw.ToArray(), 0, type + " through the native layer");
            }
        }

        static Image FromArray(Array pixels)
        {
            if (pixels is byte[,]) return Image.FromArray((byte[,])pixels);
            if (pixels is ushort[,]) return Image.FromArray((ushort[,])pixels);
            if (pixels is float[,]) return Image.FromArray((float[,])pixels);
            if (pixels is double[,]) return Image.FromArray((double[,])pixels);
            return Image.FromArray((byte[,,])pixels);
        }

        [Test]
        public void AHandleIsTheBuffersAddressWidenedToSixtyFourBitsInThisProcess()
        {
            using (Image image = Image.FromArray(new byte[3, 3])) {
                long handle = image.Handle;
                if (IntPtr.Size == 4)
                    Assert.AreEqual((long)(int)handle, handle, "a sign-extended 32-bit address");
                // The address itself: the bytes the buffer holds are the pixels.
                Marshal.WriteByte(new IntPtr(handle), 4, 77);
                Assert.AreEqual(77, image.ToArray<byte[,]>()[1, 1]);
            }
        }

        [Test]
        public void TypedToArrayRefusesAnotherShape()
        {
            using (Image image = Image.FromArray(new ushort[2, 2])) {
                Assert.AreEqual(new ushort[2, 2], image.ToArray<ushort[,]>());
                Assert.Throws<InvalidCastException>(() => image.ToArray<byte[,]>());
            }
        }

        [Test]
        public void ArraysOfOtherShapesAreRefusedBeforeTheLibrary()
        {
            Assert.Throws<ArgumentException>(() => new Image().SetValues(new int[2, 2]));
            Assert.Throws<ArgumentException>(() => new Image().SetValues(new byte[2, 2, 4]));
            Assert.Throws<ArgumentException>(() => new Image().SetValues(new byte[4]));
            Assert.Throws<NoDataException>(() => Image.FromArray(new byte[0, 3]));
        }

        [Test]
        public void AFailedSetValuesLeavesTheImageAsItWas()
        {
            using (Image image = Image.FromArray(new byte[2, 3])) {
                long handle = image.Handle;
                Assert.Throws<NoDataException>(() => image.SetValues(new float[0, 0]));
                Assert.AreEqual(handle, image.Handle);
                Assert.AreEqual(3, image.Width);
                Assert.AreEqual(PixelType.Grey8, image.PixelType);
            }
        }

        [Test]
        public void AllocatingGivesAnImageOfThatSizeAndItsErrorsAreExceptions()
        {
            using (var image = new Image(7, 3, PixelType.Float64)) {
                Assert.AreEqual(7, image.Width);
                Assert.AreEqual(3, image.Height);
                Assert.AreEqual(7, image.ToArray<double[,]>().GetLength(1));
            }
            Assert.Throws<SizeOrMemoryException>(() => new Image(0, 3, PixelType.Grey8));
            Assert.Throws<PixelTypeException>(() => new Image(2, 2, (PixelType)3));
        }

        [Test]
        public void EveryWriteBackGivesANewHandleThatNamesTheResult()
        {
            using (Image image = Image.FromArray(Arrays.Grid(20, 30, (y, x) => (byte)(x * 8)))) {
                long before = image.Handle;
                image.Invert();
                Assert.AreNotEqual(0L, image.Handle);
                // The old value no longer names a buffer of the library (unless the heap handed
                // out the same address again).
                if (image.Handle != before) {
                    long stale = before;
                    int w = 30, h = 20, t = 0;
                    Assert.AreEqual(20, Native.invert(ref stale, ref w, ref h, ref t));
                }
                Assert.AreEqual(255 - 8 * 29, image.ToArray<byte[,]>()[0, 29]);
            }
        }

        [Test]
        public void DisposeFreesTheBufferAndASecondDisposeIsHarmless()
        {
            var image = Image.FromArray(new byte[4, 4]);
            long handle = image.Handle;
            image.Dispose();
            image.Dispose();
            // The library no longer knows the buffer: freeMemory of it reports a bad handle.
            Assert.AreEqual(20, Native.freeMemory(ref handle));
        }

        [Test]
        public void UseAfterDisposeThrowsInsteadOfPassingAStaleHandle()
        {
            var image = Image.FromArray(new byte[4, 4]);
            var mask = Image.FromArray(new byte[4, 4]);
            image.Dispose();
            mask.Dispose();
            Assert.Throws<ObjectDisposedException>(() => { var h = image.Handle; });
            Assert.Throws<ObjectDisposedException>(() => { var w = image.Width; });
            Assert.Throws<ObjectDisposedException>(() => image.Canny(1, 2));
            Assert.Throws<ObjectDisposedException>(() => image.ToArray());
            Assert.Throws<ObjectDisposedException>(() => image.Statistics());
            Assert.Throws<ObjectDisposedException>(() => image.Write("never.png"));
            using (Image live = Image.FromArray(new byte[4, 4])) {
                Assert.Throws<ObjectDisposedException>(() => live.Add(mask));
                Assert.Throws<ObjectDisposedException>(() => live.Statistics(mask));
                Assert.Throws<ObjectDisposedException>(() => live.RoiFromMask(mask));
            }
            Assert.AreEqual("Image (disposed)", image.ToString());
        }

        [Test]
        public void TheFinalizerFreesAnImageThatWasNeverDisposed()
        {
            // Made on a thread that has ended, so no stack slot of this one can keep it alive.
            long handle = 0;
            var maker = new System.Threading.Thread(() => handle = Abandoned());
            maker.Start();
            maker.Join();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            Assert.AreEqual(20, Native.freeMemory(ref handle), "the buffer is already freed");
        }

        // An image that nothing refers to once this returns.
        static long Abandoned() => Image.FromArray(new byte[8, 8]).Handle;

        [Test]
        public void UsingBlocksFreeTheirImages()
        {
            long handle;
            using (Image image = Image.FromArray(new float[2, 2])) handle = image.Handle;
            Assert.AreEqual(20, Native.freeMemory(ref handle));
        }

        [Test]
        public void OperationsChainAndCloneCopies()
        {
            using (Image image = Image.Read(Paths.Photograph))
            using (Image copy = image.Clone()) {
                Assert.AreSame(image, image.Canny(50, 150).Resize(320, 240));
                Assert.AreEqual(320, image.Width);
                Assert.AreEqual(240, image.Height);
                Assert.AreEqual(PixelType.Grey8, image.PixelType);
                Assert.AreEqual(PixelType.Bgr8, copy.PixelType);
                Assert.AreEqual(512, copy.Width);
            }
        }
    }
}
