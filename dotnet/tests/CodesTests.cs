using System;
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // Reading and making codes through the C# layer: every format MakeCode writes read back to its
    // text, the same results as the export called through the native layer, the order, the
    // capacity and text slots, and the exceptions.
    [TestFixture]
    public class CodesTests
    {
        // A white picture with the code's pixels at (left, top).
        static byte[,] Laid(byte[,] canvas, Image code, int left, int top)
        {
            byte[,] pixels = code.ToArray<byte[,]>();
            for (int y = 0; y < pixels.GetLength(0); y++)
                for (int x = 0; x < pixels.GetLength(1); x++)
                    canvas[top + y, left + x] = pixels[y, x];
            return canvas;
        }

        static byte[,] White(int height, int width) => Arrays.Grid(height, width, (y, x) => (byte)255);

        static void LayCode(byte[,] canvas, CodeFormat format, string text, int module, int quiet,
                            int left, int top)
        {
            using (Image code = Image.MakeCode(format, text, module, quiet))
                Laid(canvas, code, left, top);
        }

        [TestCase(CodeFormat.Qr, "https://ocuvex.example/part/7731", 4, 4)]
        [TestCase(CodeFormat.DataMatrix, "OCX-2026-000417", 6, 2)]
        [TestCase(CodeFormat.Ean13, "4006381333931", 3, 10)]
        [TestCase(CodeFormat.Code128, "LOT 42/A-7", 2, 10)]
        public void EveryWrittenFormatReadsBackToItsTextAsTheNativeCallReadsIt(CodeFormat format,
                                                                                string text,
                                                                                int module, int quiet)
        {
            using (Image code = Image.MakeCode(format, text, module, quiet)) {
                Assert.AreEqual(PixelType.Grey8, code.PixelType);
                byte[,] canvas = Laid(White(code.Height + 40, code.Width + 60), code, 30, 20);
                using (Image picture = Image.FromArray(canvas)) {
                    IReadOnlyList<Code> codes = picture.ReadCodes();
                    Assert.AreEqual(1, codes.Count);
                    Assert.AreEqual(text, codes[0].Text);
                    Assert.AreEqual(format, codes[0].Kind);
                    int margin = quiet * module;
                    foreach (double x in codes[0].CornersX)
                        Assert.That(x, Is.InRange(30 + margin - module - 1, 30 + code.Width - margin + module));
                    foreach (double y in codes[0].CornersY)
                        Assert.That(y, Is.InRange(20 + margin - module - 1, 20 + code.Height - margin + module));

                    using (HostImage host = HostImage.From(canvas, 0)) {
                        var texts = new byte[64];
                        var kinds = new int[1];
                        var corners = new double[8];
                        int count;
                        Assert.AreEqual(0, Native.readCodes(ref host.Handle, ref host.Width, ref host.Height,
                                                            ref host.Type, (int)format, 1, texts.Length,
                                                            texts, kinds, corners, out count));
                        Assert.AreEqual(1, count);
                        Assert.AreEqual(text, System.Text.Encoding.UTF8.GetString(texts, 0, Array.IndexOf(texts, (byte)0)));
                        Assert.AreEqual((int)format, kinds[0]);
                        CollectionAssert.AreEqual(new[] { corners[0], corners[2], corners[4], corners[6] },
                                                  codes[0].CornersX);
                        CollectionAssert.AreEqual(new[] { corners[1], corners[3], corners[5], corners[7] },
                                                  codes[0].CornersY);
                    }
                }
            }
        }

        // Two 1-D codes at the top, a Data Matrix at the right, two QR codes at the bottom.
        static byte[,] Scene()
        {
            byte[,] canvas = White(700, 900);
            LayCode(canvas, CodeFormat.Code128, "TOP LEFT", 2, 10, 20, 20);
            LayCode(canvas, CodeFormat.Ean13, "400638133393", 2, 10, 520, 90);
            LayCode(canvas, CodeFormat.DataMatrix, "MATRIX RIGHT", 6, 2, 650, 260);
            LayCode(canvas, CodeFormat.Qr, "QR BOTTOM RIGHT", 4, 4, 560, 500);
            LayCode(canvas, CodeFormat.Qr, "QR BOTTOM LEFT", 4, 4, 60, 490);
            return canvas;
        }

        static readonly string[] SceneOrder = {
            "MATRIX RIGHT", "QR BOTTOM LEFT", "QR BOTTOM RIGHT", "TOP LEFT", "4006381333931"
        };

        [Test]
        public void CodesComeTwoDimensionalFirstThenTopToBottomAndLeftToRight()
        {
            using (Image picture = Image.FromArray(Scene())) {
                IReadOnlyList<Code> codes = picture.ReadCodes();
                // The EAN-13 was given 12 digits and reads back with its check digit.
                CollectionAssert.AreEqual(SceneOrder, codes.Select(c => c.Text));
                CollectionAssert.AreEqual(new[] { CodeFormat.DataMatrix, CodeFormat.Qr, CodeFormat.Qr,
                                                  CodeFormat.Code128, CodeFormat.Ean13 },
                                          codes.Select(c => c.Kind));
                CollectionAssert.AreEqual(new[] { CodeFormat.Qr, CodeFormat.Qr },
                                          picture.ReadCodes(CodeFormat.Qr).Select(c => c.Kind));
                CollectionAssert.AreEqual(SceneOrder.Take(2),
                                          picture.ReadCodes(capacity: 2).Select(c => c.Text));
                Assert.IsEmpty(picture.ReadCodes(capacity: 0));
                Assert.IsEmpty(picture.ReadCodes(CodeFormat.UpcE | CodeFormat.Codabar));
            }
        }

        [Test]
        public void AColourPictureReadsAsItsGreyImage()
        {
            byte[,] grey = Scene();
            byte[,,] colour = new byte[grey.GetLength(0), grey.GetLength(1), 3];
            for (int y = 0; y < grey.GetLength(0); y++)
                for (int x = 0; x < grey.GetLength(1); x++)
                    for (int c = 0; c < 3; c++) colour[y, x, c] = grey[y, x];
            using (Image picture = Image.FromArray(colour))
                CollectionAssert.AreEqual(SceneOrder, picture.ReadCodes().Select(c => c.Text));
        }

        [Test]
        public void ATextBeyondAsciiReadsBackWholeAndASmallSlotCutsItAtACharacter()
        {
            const string text = "Prüfteil Ø 12 mm · 検査";
            using (Image code = Image.MakeCode(CodeFormat.Qr, text, 4, 4)) {
                Assert.AreEqual(text, code.ReadCodes().Single().Text);
                // "ü" is 2 bytes in UTF-8 and each slot keeps one for the end: a slot of 4 holds
                // "Pr" and not half of the "ü".
                Assert.AreEqual("Pr", code.ReadCodes(slotBytes: 4).Single().Text);
                Assert.AreEqual("Prü", code.ReadCodes(slotBytes: 5).Single().Text);
            }
        }

        [Test]
        public void ReadCodesThrowsForATypeItDoesNotTakeBeforeItsParameters()
        {
            using (Image floats = Image.FromArray(new float[8, 8])) {
                long before = floats.Handle;
                Assert.Throws<UnsupportedTypeException>(() => floats.ReadCodes((CodeFormat)(1 << 12)));
                Assert.AreEqual(before, floats.Handle);
            }
            using (Image grey = Image.FromArray(White(8, 8))) {
                Assert.Throws<BadParameterException>(() => grey.ReadCodes((CodeFormat)(1 << 12)));
                Assert.Throws<BadParameterException>(() => grey.ReadCodes(slotBytes: 0));
            }
        }

        [TestCase(CodeFormat.Qr, "size", 0, 4)]
        [TestCase(CodeFormat.Qr, "size", 65, 4)]
        [TestCase(CodeFormat.Qr, "zone", 4, 65)]
        [TestCase(CodeFormat.Ean13, "4006381333932", 2, 10)]
        [TestCase(CodeFormat.Ean13, "40063813339A", 2, 10)]
        [TestCase(CodeFormat.Qr | CodeFormat.Ean13, "12", 2, 4)]
        public void MakeCodeThrowsForASizeAFormatOrATextItCannotWrite(CodeFormat format, string text,
                                                                     int module, int quiet)
        {
            Assert.Throws<BadParameterException>(() => Image.MakeCode(format, text, module, quiet));
        }

        [Test]
        public void ATextWithANulIsRefusedBeforeTheLibraryWouldCutIt()
        {
            Assert.Throws<ArgumentException>(() => Image.MakeCode(CodeFormat.Qr, "part\0 7731", 4, 4));
            Assert.Throws<ArgumentNullException>(() => Image.MakeCode(CodeFormat.Qr, null, 4, 4));
        }
    }
}
