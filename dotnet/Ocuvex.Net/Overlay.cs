using System;
using System.Collections.Generic;
using System.Text;

namespace Ocuvex
{
    /// <summary>What an overlay item draws (drawOverlay's kinds).</summary>
    public enum OverlayKind
    {
        /// <summary>0: x0 y0 x1 y1, as <see cref="Image.DrawLine"/>.</summary>
        Line = 0,
        /// <summary>1: centre x, y, radius, as <see cref="Image.DrawCircle"/>.</summary>
        Circle = 1,
        /// <summary>2: left top width height, as <see cref="Image.DrawRectangle"/>.</summary>
        Rectangle = 2,
        /// <summary>3: centre x, y, width, height, angle in degrees (clockwise on the
        /// screen).</summary>
        RotatedRectangle = 3,
        /// <summary>4: x y size markerType (cv::drawMarker).</summary>
        Marker = 4,
        /// <summary>5: x y scale background, as <see cref="Image.DrawText"/>.</summary>
        Text = 5,
        /// <summary>6: x0 y0 x1 y1 tipLength (cv::arrowedLine).</summary>
        Arrow = 6,
    }

    /// <summary>A marker's shape (OpenCV's cv::MarkerTypes).</summary>
    public enum MarkerType
    {
        /// <summary>0: +.</summary>
        Cross = 0,
        /// <summary>1: x.</summary>
        TiltedCross = 1,
        /// <summary>2: + and x.</summary>
        Star = 2,
        /// <summary>3: a diamond.</summary>
        Diamond = 3,
        /// <summary>4: a square.</summary>
        Square = 4,
        /// <summary>5: a triangle pointing up.</summary>
        TriangleUp = 5,
        /// <summary>6: a triangle pointing down.</summary>
        TriangleDown = 6,
    }

    /// <summary>One item of an overlay (<see cref="Image.DrawOverlay"/>).</summary>
    public sealed class OverlayItem
    {
        /// <summary>An item of the given kind, geometry (up to six values, as the kind takes
        /// them), colour and thickness; text only for <see cref="OverlayKind.Text"/>.</summary>
        /// <param name="kind">What it draws.</param>
        /// <param name="geometry">Up to six values g0..g5.</param>
        /// <param name="colour">The colour.</param>
        /// <param name="thickness">1..255, or <see cref="Image.Filled"/> where the shape has an
        /// inside.</param>
        /// <param name="text">The text of a text item.</param>
        public OverlayItem(OverlayKind kind, double[] geometry, Colour colour, int thickness = 1,
                           string text = null)
        {
            if (geometry == null) throw new ArgumentNullException(nameof(geometry));
            if (geometry.Length > 6)
                throw new ArgumentException("an item has at most six geometry values",
                                            nameof(geometry));
            Kind = kind;
            Geometry = (double[])geometry.Clone();
            Colour = colour;
            Thickness = thickness;
            Text = text ?? "";
        }

        /// <summary>A line from (x0, y0) to (x1, y1).</summary>
        /// <param name="x0">Start column.</param>
        /// <param name="y0">Start line.</param>
        /// <param name="x1">End column.</param>
        /// <param name="y1">End line.</param>
        /// <param name="colour">The colour.</param>
        /// <param name="thickness">1..255.</param>
        public static OverlayItem Line(double x0, double y0, double x1, double y1, Colour colour,
                                       int thickness = 1) =>
            new OverlayItem(OverlayKind.Line, new[] { x0, y0, x1, y1 }, colour, thickness);

        /// <summary>A circle.</summary>
        /// <param name="centreX">Column of the centre.</param>
        /// <param name="centreY">Line of the centre.</param>
        /// <param name="radius">At least 0.</param>
        /// <param name="colour">The colour.</param>
        /// <param name="thickness">1..255, or <see cref="Image.Filled"/>.</param>
        public static OverlayItem Circle(double centreX, double centreY, double radius,
                                         Colour colour, int thickness = 1) =>
            new OverlayItem(OverlayKind.Circle, new[] { centreX, centreY, radius }, colour,
                            thickness);

        /// <summary>A marker at (x, y).</summary>
        /// <param name="x">Column.</param>
        /// <param name="y">Line.</param>
        /// <param name="size">Its size in pixels.</param>
        /// <param name="marker">Its shape.</param>
        /// <param name="colour">The colour.</param>
        /// <param name="thickness">1..255.</param>
        public static OverlayItem Marker(double x, double y, double size, MarkerType marker,
                                         Colour colour, int thickness = 1) =>
            new OverlayItem(OverlayKind.Marker, new[] { x, y, size, (double)marker }, colour,
                            thickness);

        /// <summary>A text, (x, y) the left end of its baseline, on its box in the inverse colour
        /// when boxed.</summary>
        /// <param name="text">The text (the font draws printable ASCII).</param>
        /// <param name="x">Column of the baseline's left end.</param>
        /// <param name="y">Line of the baseline.</param>
        /// <param name="scale">The font's scale.</param>
        /// <param name="colour">The colour.</param>
        /// <param name="boxed">Whether a box in the inverse colour goes behind it.</param>
        /// <param name="thickness">1..255.</param>
        public static OverlayItem Label(string text, double x, double y, double scale,
                                        Colour colour, bool boxed = false, int thickness = 1) =>
            new OverlayItem(OverlayKind.Text, new[] { x, y, scale, boxed ? 1.0 : 0.0 }, colour,
                            thickness, text);

        /// <summary>What it draws.</summary>
        public OverlayKind Kind { get; }

        /// <summary>Its geometry values g0..g5 (those given).</summary>
        public double[] Geometry { get; }

        /// <summary>Its colour.</summary>
        public Colour Colour { get; }

        /// <summary>Its thickness.</summary>
        public int Thickness { get; }

        /// <summary>Its text ("" for items that are not texts).</summary>
        public string Text { get; }
    }

    public sealed partial class Image
    {
        /// <summary>Draw the items in order onto one copy of the image, written back once
        /// (drawOverlay): the pixels of the single drawings applied in turn. An item out of range
        /// throws <see cref="BadParameterException"/> and nothing is drawn.</summary>
        /// <param name="items">The items.</param>
        public Image DrawOverlay(IReadOnlyList<OverlayItem> items)
        {
            Live();
            if (items == null) throw new ArgumentNullException(nameof(items));
            var values = new double[items.Count * 12];
            var texts = new byte[items.Count][];
            int slot = 1;
            for (int i = 0; i < items.Count; i++) {
                OverlayItem item = items[i];
                if (item == null) throw new ArgumentNullException(nameof(items));
                values[i * 12] = (int)item.Kind;
                Array.Copy(item.Geometry, 0, values, i * 12 + 1, item.Geometry.Length);
                double[] colour = item.Colour.Values();
                Array.Copy(colour, 0, values, i * 12 + 7, 3);
                values[i * 12 + 10] = item.Thickness;
                texts[i] = Encoding.UTF8.GetBytes(item.Text);
                slot = Math.Max(slot, texts[i].Length + 1);
            }
            var slots = new byte[Math.Max(1, items.Count * slot)];
            for (int i = 0; i < items.Count; i++) Array.Copy(texts[i], 0, slots, i * slot, texts[i].Length);
            Check("drawOverlay", Native.drawOverlay(ref handle, ref width, ref height, ref type,
                                                    items.Count, values, slot, slots));
            return this;
        }
    }
}
