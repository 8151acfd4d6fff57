using System;
using System.IO;
using System.Runtime.InteropServices;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // Where the project's files are: OCUVEX_PROJECT_DIR (set by the ctest test), else found
    // upwards from the binding's assembly.
    static class Paths
    {
        public static string Project {
            get {
                string set = Environment.GetEnvironmentVariable("OCUVEX_PROJECT_DIR");
                if (!string.IsNullOrEmpty(set)) return set;
                string dir = Path.GetDirectoryName(typeof(Image).Assembly.Location);
                while (dir != null && !File.Exists(Path.Combine(dir, "include", "ocuvex.h")))
                    dir = Path.GetDirectoryName(dir);
                if (dir == null) throw new InvalidOperationException("set OCUVEX_PROJECT_DIR");
                return dir;
            }
        }

        public static string Of(params string[] parts) =>
            Path.Combine(Project, Path.Combine(parts));

        // Reference results written by dotnet/tests/make-references.py with OpenCV's own
        // functions.
        public static string Reference(string name) => Of("tests", "data", "dotnet", name);

        public static string Photograph => Of("tests", "data", "io", "fruits.jpg");

        public static string Video => Of("tests", "data", "io", "tree.avi");

        public static string View(int number) =>
            Of("tests", "data", "calib", string.Format("left{0:D2}.jpg", number));
    }

    // A fresh folder per test, removed afterwards.
    public abstract class WithTemporaryFolder
    {
        protected string Folder;

        [SetUp]
        public void MakeFolder()
        {
            Folder = Path.Combine(Path.GetTempPath(), "ocuvex-net-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(Folder);
        }

        [TearDown]
        public void RemoveFolder()
        {
            try {
                Directory.Delete(Folder, true);
            } catch (IOException) {
            }
        }

        protected string InFolder(string name) => Path.Combine(Folder, name);
    }

    // An image held as a C host holds it: four values passed to the native layer.
    sealed class HostImage : IDisposable
    {
        public long Handle;
        public int Width, Height, Type;

        public static HostImage From(Array pixels, int type)
        {
            var image = new HostImage {
                Width = pixels.GetLength(1), Height = pixels.GetLength(0), Type = type
            };
            GCHandle pinned = GCHandle.Alloc(pixels, GCHandleType.Pinned);
            try {
                Assert.AreEqual(0, Native.setValues(ref image.Handle, ref image.Width,
                                                    ref image.Height, ref image.Type,
                                                    pinned.AddrOfPinnedObject()));
            } finally {
                pinned.Free();
            }
            return image;
        }

        public static HostImage Read(string path)
        {
            var image = new HostImage();
            byte[] text = System.Text.Encoding.UTF8.GetBytes(path + "\0");
            Assert.AreEqual(0, Native.readImage(ref image.Handle, ref image.Width,
                                                ref image.Height, ref image.Type, text));
            return image;
        }

        public T Values<T>(Func<int, int, T> make) where T : class
        {
            T pixels = make(Height, Width);
            GCHandle pinned = GCHandle.Alloc(pixels, GCHandleType.Pinned);
            try {
                Assert.AreEqual(0, Native.getValues(ref Handle, ref Width, ref Height, ref Type,
                                                    pinned.AddrOfPinnedObject()));
            } finally {
                pinned.Free();
            }
            return pixels;
        }

        public Array ToArray()
        {
            switch (Type) {
                case 0: return Values((h, w) => new byte[h, w]);
                case 2: return Values((h, w) => new ushort[h, w]);
                case 5: return Values((h, w) => new float[h, w]);
                case 6: return Values((h, w) => new double[h, w]);
                case 16: return Values((h, w) => new byte[h, w, 3]);
                default: throw new InvalidOperationException("type " + Type);
            }
        }

        public void Dispose() => Native.freeMemory(ref Handle);
    }

    static class Arrays
    {
        // Equal shapes and elements, with the first difference in the message.
        public static void Equal(Array expected, Array actual, double tolerance = 0,
                                 string what = "")
        {
            Assert.AreEqual(expected.GetType(), actual.GetType(), what + ": array type");
            for (int d = 0; d < expected.Rank; d++)
                Assert.AreEqual(expected.GetLength(d), actual.GetLength(d), what + ": length " + d);
            long index = 0;
            var e = expected.GetEnumerator();
            var a = actual.GetEnumerator();
            while (e.MoveNext() && a.MoveNext()) {
                double x = Convert.ToDouble(e.Current), y = Convert.ToDouble(a.Current);
                bool same = x.Equals(y) || Math.Abs(x - y) <= tolerance;
                if (!same)
                    Assert.Fail("{0}: element {1} differs: expected {2}, got {3}", what, index, x, y);
                index++;
            }
        }

        // Equal shapes; elements within tolerance except at most a fraction of them, where a
        // 32-bit x87 build may round a float step differently from a 64-bit one.
        public static void Mostly(Array expected, Array actual, double tolerance, double fraction,
                                  string what)
        {
            Assert.AreEqual(expected.GetType(), actual.GetType(), what + ": array type");
            for (int d = 0; d < expected.Rank; d++)
                Assert.AreEqual(expected.GetLength(d), actual.GetLength(d), what + ": length " + d);
            long beyond = 0;
            var e = expected.GetEnumerator();
            var a = actual.GetEnumerator();
            while (e.MoveNext() && a.MoveNext())
                if (Math.Abs(Convert.ToDouble(e.Current) - Convert.ToDouble(a.Current)) > tolerance)
                    beyond++;
            Assert.LessOrEqual(beyond, (long)(fraction * expected.Length),
                               what + ": elements beyond " + tolerance);
        }

        public static T[,] Grid<T>(int height, int width, Func<int, int, T> value)
        {
            var grid = new T[height, width];
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++) grid[y, x] = value(y, x);
            return grid;
        }

        public static byte[,,] Colour(int height, int width, Func<int, int, int, byte> value)
        {
            var pixels = new byte[height, width, 3];
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                    for (int c = 0; c < 3; c++) pixels[y, x, c] = value(y, x, c);
            return pixels;
        }
    }
}
