using System;
using System.Collections.Generic;
using System.Text;

namespace Ocuvex
{
    /// <summary>How <see cref="Image.ReadText"/> finds the text in a picture: Tesseract's page
    /// segmentation modes of the same numbers.</summary>
    public enum TextLayout
    {
        /// <summary>6: one block of text, lines of one size (a label).</summary>
        Block = 6,
        /// <summary>7: the whole picture is one line of text.</summary>
        Line = 7,
        /// <summary>8: the whole picture is one word.</summary>
        Word = 8,
        /// <summary>11: as many words as can be found, in no particular layout.</summary>
        Sparse = 11,
    }

    /// <summary>A word read in an image (<see cref="Image.ReadText"/>): its text, its box and
    /// Tesseract's confidence.</summary>
    public sealed class TextWord
    {
        /// <summary>A word of the given values.</summary>
        /// <param name="text">Its characters.</param>
        /// <param name="left">Its box's first column.</param>
        /// <param name="top">Its box's first row.</param>
        /// <param name="width">Its box's width in pixels.</param>
        /// <param name="height">Its box's height in pixels.</param>
        /// <param name="confidence">Tesseract's confidence, 0..100.</param>
        public TextWord(string text, double left, double top, double width, double height,
                        double confidence)
        {
            Text = text;
            Left = left;
            Top = top;
            Width = width;
            Height = height;
            Confidence = confidence;
        }

        /// <summary>The word's characters.</summary>
        public string Text { get; }
        /// <summary>The box's first column.</summary>
        public double Left { get; }
        /// <summary>The box's first row.</summary>
        public double Top { get; }
        /// <summary>The box's width in pixels.</summary>
        public double Width { get; }
        /// <summary>The box's height in pixels.</summary>
        public double Height { get; }
        /// <summary>Tesseract's confidence, 0..100.</summary>
        public double Confidence { get; }

        /// <summary>""text" at (left, top)".</summary>
        public override string ToString() =>
            string.Format(System.Globalization.CultureInfo.InvariantCulture,
                          "\"{0}\" at ({1}, {2})", Text, Left, Top);
    }

    public sealed partial class Image
    {
        /// <summary>Bytes of each word when the caller sets none: far more than a printed word
        /// holds.</summary>
        public const int WordRoom = 256;

        static byte[] CText(string value, string name)
        {
            if (value == null) return null;
            if (value.IndexOf('\0') >= 0)
                throw new ArgumentException("the library takes it as a C string: no NUL", name);
            return Encoding.UTF8.GetBytes(value + "\0");
        }

        /// <summary>The words of this image (type 0, or 16 read on its grey image), dark on light
        /// or light on dark, in reading order (readText). The image is not changed. A language
        /// whose data is not found throws <see cref="BadParameterException"/>.</summary>
        /// <param name="language">Tesseract's language name; null for "eng".</param>
        /// <param name="allowed">The only characters that may be read (the space always);
        /// null for all.</param>
        /// <param name="layout">How the text lies in the picture.</param>
        /// <param name="capacity">At most this many; null for all.</param>
        /// <param name="slotBytes">Bytes for each word, its end included, at least 1; a longer
        /// word is cut at a character boundary.</param>
        public IReadOnlyList<TextWord> ReadText(string language = null, string allowed = null,
                                                TextLayout layout = TextLayout.Block,
                                                int? capacity = null, int slotBytes = WordRoom)
        {
            Live();
            byte[] languageText = CText(language, nameof(language));
            byte[] allowedText = CText(allowed, nameof(allowed));
            byte[] texts = null;
            double[] boxes = null, confidences = null;
            int n = Search("readText", capacity, (int room, out int count) => {
                int slots = Math.Max(room, 0);
                texts = new byte[(long)slots * Math.Max(slotBytes, 0)];
                boxes = new double[4 * slots];
                confidences = new double[slots];
                return Native.readText(ref handle, ref width, ref height, ref type, languageText,
                                       allowedText, (int)layout, room, slotBytes, texts, boxes,
                                       confidences, out count);
            });
            var found = new TextWord[n];
            for (int i = 0; i < n; i++) {
                int start = i * slotBytes, end = start;
                while (end < start + slotBytes && texts[end] != 0) end++;
                found[i] = new TextWord(Encoding.UTF8.GetString(texts, start, end - start),
                                        boxes[4 * i], boxes[4 * i + 1], boxes[4 * i + 2],
                                        boxes[4 * i + 3], confidences[i]);
            }
            return found;
        }
    }
}
