using System;
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // Reading printed text through the C# layer: a label drawn by the library read back to its
    // words, the same results as the export called through the native layer, light on dark, the
    // allowed characters, the capacity and slots, and the exceptions.
    [TestFixture]
    public class TextTests
    {
        static readonly string[] Words = { "LOT", "24117A", "EXP", "2027-03-15" };

        // "LOT 24117A" over "EXP 2027-03-15" in the simplex font, ink on paper.
        static Image Label(byte ink, byte paper, params string[] lines)
        {
            if (lines.Length == 0) lines = new[] { "LOT 24117A", "EXP 2027-03-15" };
            Image label = Image.FromArray(Arrays.Grid(60 + 45 * lines.Length, 420, (y, x) => paper));
            for (int i = 0; i < lines.Length; i++)
                label.DrawText(lines[i], 30, 60 + 45 * i, 0.9, Colour.Grey(ink), 2);
            return label;
        }

        [TestCase((byte)25, (byte)230)]
        [TestCase((byte)235, (byte)30)]
        public void ALabelReadsToItsWordsAsTheNativeCallReadsIt(byte ink, byte paper)
        {
            using (Image label = Label(ink, paper)) {
                IReadOnlyList<TextWord> words = label.ReadText();
                CollectionAssert.AreEqual(Words, words.Select(w => w.Text).ToArray());
                foreach (TextWord word in words) {
                    Assert.That(word.Width, Is.GreaterThan(0));
                    Assert.That(word.Confidence, Is.InRange(0.0, 100.0));
                }
                Assert.That(words[2].Top, Is.GreaterThan(words[0].Top + words[0].Height));

                using (HostImage host = HostImage.From(label.ToArray<byte[,]>(), 0)) {
                    var texts = new byte[4 * 32];
                    var boxes = new double[16];
                    var confidences = new double[4];
                    int count;
                    Assert.AreEqual(0, Native.readText(ref host.Handle, ref host.Width, ref host.Height,
                                                       ref host.Type, null, null, 6, 4, 32, texts,
                                                       boxes, confidences, out count));
                    Assert.AreEqual(4, count);
                    for (int i = 0; i < 4; i++) {
                        Assert.AreEqual(boxes[4 * i], words[i].Left);
                        Assert.AreEqual(boxes[4 * i + 3], words[i].Height);
                        Assert.AreEqual(confidences[i], words[i].Confidence);
                    }
                }
            }
        }

        [Test]
        public void AllowedCharactersKeepTheSpace()
        {
            using (Image label = Label(25, 230, "4471 0932 250"))
                CollectionAssert.AreEqual(new[] { "4471", "0932", "250" },
                                          label.ReadText(allowed: "0123456789").Select(w => w.Text).ToArray());
        }

        [Test]
        public void CapacityAndSlots()
        {
            using (Image label = Label(25, 230)) {
                IReadOnlyList<TextWord> first = label.ReadText(capacity: 1, slotBytes: 3);
                Assert.AreEqual(1, first.Count);
                Assert.AreEqual("LO", first[0].Text);
                Assert.AreEqual(4, label.ReadText(layout: TextLayout.Sparse).Count);
            }
        }

        [Test]
        public void TheErrorsInTheirOrder()
        {
            using (Image grey16 = Image.FromArray(new ushort[20, 20])) {
                var e = Assert.Throws<UnsupportedTypeException>(() => grey16.ReadText("xyz", null, (TextLayout)3));
                Assert.AreEqual(22, e.Status);
            }
            using (Image label = Label(25, 230)) {
                Assert.AreEqual(21, Assert.Throws<BadParameterException>(() => label.ReadText("xyz")).Status);
                Assert.AreEqual(21, Assert.Throws<BadParameterException>(() => label.ReadText(layout: (TextLayout)3)).Status);
                Assert.Throws<ArgumentException>(() => label.ReadText(allowed: "0\0"));
            }
        }
    }
}
