using System;
using System.Collections.Generic;
using System.Text;

namespace Ocuvex
{
    /// <summary>The kinds of code the library reads and writes: bits of a set (the library's own
    /// numbers, which never change). <see cref="Image.ReadCodes"/> takes a set of them,
    /// <see cref="All"/> for every kind; each <see cref="Code"/> found has one.</summary>
    [Flags]
    public enum CodeFormat
    {
        /// <summary>0: every kind (as the set <see cref="Image.ReadCodes"/> looks for).</summary>
        All = 0,
        /// <summary>1: QR code.</summary>
        Qr = 1,
        /// <summary>2: Data Matrix (ECC 200).</summary>
        DataMatrix = 2,
        /// <summary>4: EAN-13 (13 digits, the last the check digit).</summary>
        Ean13 = 4,
        /// <summary>8: EAN-8.</summary>
        Ean8 = 8,
        /// <summary>16: UPC-A.</summary>
        UpcA = 16,
        /// <summary>32: UPC-E.</summary>
        UpcE = 32,
        /// <summary>64: Code 128.</summary>
        Code128 = 64,
        /// <summary>128: Code 39.</summary>
        Code39 = 128,
        /// <summary>256: Code 93.</summary>
        Code93 = 256,
        /// <summary>512: Interleaved 2 of 5.</summary>
        Interleaved2Of5 = 512,
        /// <summary>1024: Codabar.</summary>
        Codabar = 1024,
        /// <summary>2048: GS1 DataBar.</summary>
        DataBar = 2048,
    }

    /// <summary>A code found in an image (<see cref="Image.ReadCodes"/>): its text, its kind and
    /// its four corners.</summary>
    public sealed class Code
    {
        readonly double[] cornersX, cornersY;

        /// <summary>A code of the given values.</summary>
        /// <param name="text">The decoded data.</param>
        /// <param name="kind">Its format.</param>
        /// <param name="corners">The four corners as x0 y0 .. x3 y3.</param>
        public Code(string text, CodeFormat kind, double[] corners)
        {
            if (corners == null) throw new ArgumentNullException(nameof(corners));
            if (corners.Length != 8)
                throw new ArgumentException("four corners, x and y each", nameof(corners));
            Text = text;
            Kind = kind;
            cornersX = new[] { corners[0], corners[2], corners[4], corners[6] };
            cornersY = new[] { corners[1], corners[3], corners[5], corners[7] };
        }

        /// <summary>The decoded data (UTF-8 in the library).</summary>
        public string Text { get; }

        /// <summary>The format: one bit of <see cref="CodeFormat"/>.</summary>
        public CodeFormat Kind { get; }

        /// <summary>The columns of the four corners, in the library's order (for a 1-D code the
        /// box of the scan lines that read it); a new array each time, ready for
        /// <see cref="Image.DrawPolygon"/>.</summary>
        public double[] CornersX => (double[])cornersX.Clone();

        /// <summary>The lines of the four corners, one per column of <see cref="CornersX"/>; a
        /// new array each time.</summary>
        public double[] CornersY => (double[])cornersY.Clone();

        /// <summary>"Qr "text" at (x0, y0)".</summary>
        public override string ToString() =>
            string.Format(System.Globalization.CultureInfo.InvariantCulture,
                          "{0} \"{1}\" at ({2}, {3})", Kind, Text, cornersX[0], cornersY[0]);
    }

    public sealed partial class Image
    {
        /// <summary>Bytes of each text when the caller sets none: more than the longest text a
        /// QR code or Data Matrix holds in UTF-8, so that no text is cut.</summary>
        public const int CodeTextRoom = 8192;

        /// <summary>Every code in this image (type 0, or 16 read on its grey image), 2-D codes
        /// before 1-D ones, then top to bottom and left to right by the first corner
        /// (readCodes). The image is not changed.</summary>
        /// <param name="formats">The kinds looked for, <see cref="CodeFormat.All"/> for
        /// every kind.</param>
        /// <param name="capacity">At most this many; null for all.</param>
        /// <param name="slotBytes">Bytes for each text, its end included, at least 1; a longer
        /// text is cut at a character boundary.</param>
        public IReadOnlyList<Code> ReadCodes(CodeFormat formats = CodeFormat.All,
                                             int? capacity = null,
                                             int slotBytes = CodeTextRoom)
        {
            Live();
            byte[] texts = null;
            int[] kinds = null;
            double[] corners = null;
            int n = Search("readCodes", capacity, (int room, out int count) => {
                int slots = Math.Max(room, 0);
                texts = new byte[(long)slots * Math.Max(slotBytes, 0)];
                kinds = new int[slots];
                corners = new double[8 * slots];
                return Native.readCodes(ref handle, ref width, ref height, ref type,
                                        (int)formats, room, slotBytes, texts, kinds, corners,
                                        out count);
            });
            var found = new Code[n];
            for (int i = 0; i < n; i++) {
                int start = i * slotBytes, end = start;
                while (end < start + slotBytes && texts[end] != 0) end++;
                var four = new double[8];
                Array.Copy(corners, 8 * i, four, 0, 8);
                found[i] = new Code(Encoding.UTF8.GetString(texts, start, end - start),
                                    (CodeFormat)kinds[i], four);
            }
            return found;
        }

        /// <summary>A new type-0 image of one code (makeCode): black modules 0 on white 255,
        /// each <paramref name="moduleSize"/> pixels, with <paramref name="quietZone"/> modules of
        /// white around it; a 1-D code is 60 modules tall. A text the format cannot hold throws
        /// <see cref="BadParameterException"/>.</summary>
        /// <param name="format">One of <see cref="CodeFormat.Qr"/>,
        /// <see cref="CodeFormat.DataMatrix"/>, <see cref="CodeFormat.Ean13"/> (12 digits, the
        /// check digit added, or 13 with the right one) and
        /// <see cref="CodeFormat.Code128"/>.</param>
        /// <param name="text">The data; it goes to the library as UTF-8 and holds no NUL
        /// character.</param>
        /// <param name="moduleSize">Pixels per module, 1..64.</param>
        /// <param name="quietZone">Modules of white around the code, 0..64.</param>
        public static Image MakeCode(CodeFormat format, string text, int moduleSize, int quietZone)
        {
            if (text == null) throw new ArgumentNullException(nameof(text));
            if (text.IndexOf('\0') >= 0)
                throw new ArgumentException("the library takes the text as a C string: no NUL",
                                            nameof(text));
            var image = new Image();
            int status = Native.makeCode(ref image.handle, ref image.width, ref image.height,
                                         ref image.type, (int)format,
                                         Encoding.UTF8.GetBytes(text + "\0"), moduleSize,
                                         quietZone);
            if (status != 0) {
                image.Dispose();
                throw OcuvexException.For("makeCode", status);
            }
            return image;
        }
    }
}
