using System;
using System.Collections.Generic;

namespace Ocuvex
{
    /// <summary>Score of <see cref="Image.MatchTemplate"/> (OpenCV's numbers).</summary>
    public enum MatchMethod
    {
        /// <summary>1: normed squared difference, scored 1 - R (1 is a perfect match).</summary>
        SquaredDifferenceNormed = 1,
        /// <summary>3: normed cross-correlation.</summary>
        CrossCorrelationNormed = 3,
        /// <summary>5: normed correlation coefficient.</summary>
        CorrelationCoefficientNormed = 5,
    }

    /// <summary>Which edges <see cref="Image.FindEdges"/> keeps.</summary>
    public enum EdgePolarity
    {
        /// <summary>-1: values fall along the line.</summary>
        Falling = -1,
        /// <summary>0: rising and falling.</summary>
        Any = 0,
        /// <summary>1: values rise along the line.</summary>
        Rising = 1,
    }

    /// <summary>A colour of the drawings: blue, green, red; on a one-channel image the first is
    /// the value.</summary>
    public struct Colour
    {
        /// <summary>A colour of the given channels.</summary>
        /// <param name="blue">Blue, or the value of a one-channel image.</param>
        /// <param name="green">Green.</param>
        /// <param name="red">Red.</param>
        public Colour(double blue, double green, double red)
        {
            Blue = blue;
            Green = green;
            Red = red;
        }

        /// <summary>The same value in all three channels: a grey, or the value of a one-channel
        /// image.</summary>
        /// <param name="value">The value.</param>
        public static Colour Grey(double value) => new Colour(value, value, value);

        /// <summary>Blue, or the value of a one-channel image.</summary>
        public double Blue { get; }

        /// <summary>Green.</summary>
        public double Green { get; }

        /// <summary>Red.</summary>
        public double Red { get; }

        internal double[] Values() => new[] { Blue, Green, Red };
    }

    /// <summary>A place where a pattern appears (<see cref="Image.MatchTemplate"/>).</summary>
    public struct PatternMatch
    {
        /// <summary>A match of the given values.</summary>
        /// <param name="x">Column of the pattern's centre.</param>
        /// <param name="y">Line of the pattern's centre.</param>
        /// <param name="score">The score map's value there.</param>
        public PatternMatch(double x, double y, double score)
        {
            X = x;
            Y = y;
            Score = score;
        }

        /// <summary>Column of the pattern's centre, to a fraction of a pixel.</summary>
        public double X { get; }

        /// <summary>Line of the pattern's centre, to a fraction of a pixel.</summary>
        public double Y { get; }

        /// <summary>The score map's value at the unrefined place (1 is a perfect match).</summary>
        public double Score { get; }
    }

    /// <summary>An edge crossed by a caliper line (<see cref="Image.FindEdges"/>).</summary>
    public struct Edge
    {
        /// <summary>An edge of the given values.</summary>
        /// <param name="x">Column of the edge point.</param>
        /// <param name="y">Line of the edge point.</param>
        /// <param name="position">Pixels from the line's start.</param>
        /// <param name="strength">Slope in grey levels per pixel, with its sign.</param>
        public Edge(double x, double y, double position, double strength)
        {
            X = x;
            Y = y;
            Position = position;
            Strength = strength;
        }

        /// <summary>Column of the edge point.</summary>
        public double X { get; }

        /// <summary>Line of the edge point.</summary>
        public double Y { get; }

        /// <summary>Distance from the line's start in pixels, to a fraction of a pixel.</summary>
        public double Position { get; }

        /// <summary>Slope in grey levels per pixel: positive where values rise along the
        /// line.</summary>
        public double Strength { get; }
    }

    /// <summary>A connected component of non-zero pixels (<see cref="Image.AnalyzeBlobs"/>).</summary>
    public struct Blob
    {
        /// <summary>A blob of the given values.</summary>
        /// <param name="area">Pixel count.</param>
        /// <param name="centreX">Column of the centroid.</param>
        /// <param name="centreY">Line of the centroid.</param>
        /// <param name="left">First column of the bounding box.</param>
        /// <param name="top">First line of the bounding box.</param>
        /// <param name="width">Columns of the bounding box.</param>
        /// <param name="height">Lines of the bounding box.</param>
        public Blob(double area, double centreX, double centreY, int left, int top, int width,
                    int height)
        {
            Area = area;
            CentreX = centreX;
            CentreY = centreY;
            Left = left;
            Top = top;
            Width = width;
            Height = height;
        }

        /// <summary>Number of pixels.</summary>
        public double Area { get; }

        /// <summary>Column of the centroid.</summary>
        public double CentreX { get; }

        /// <summary>Line of the centroid.</summary>
        public double CentreY { get; }

        /// <summary>First column of the bounding box.</summary>
        public int Left { get; }

        /// <summary>First line of the bounding box.</summary>
        public int Top { get; }

        /// <summary>Columns of the bounding box.</summary>
        public int Width { get; }

        /// <summary>Lines of the bounding box.</summary>
        public int Height { get; }
    }

    /// <summary>A line segment from (X0, Y0) to (X1, Y1) (<see cref="Image.HoughLines"/>).</summary>
    public struct Segment
    {
        /// <summary>A segment of the given ends.</summary>
        /// <param name="x0">Column of the first end.</param>
        /// <param name="y0">Line of the first end.</param>
        /// <param name="x1">Column of the second end.</param>
        /// <param name="y1">Line of the second end.</param>
        public Segment(double x0, double y0, double x1, double y1)
        {
            X0 = x0;
            Y0 = y0;
            X1 = x1;
            Y1 = y1;
        }

        /// <summary>Column of the first end.</summary>
        public double X0 { get; }

        /// <summary>Line of the first end.</summary>
        public double Y0 { get; }

        /// <summary>Column of the second end.</summary>
        public double X1 { get; }

        /// <summary>Line of the second end.</summary>
        public double Y1 { get; }
    }

    /// <summary>A circle found in an image (<see cref="Image.HoughCircles"/>).</summary>
    public struct Circle
    {
        /// <summary>A circle of the given centre and radius.</summary>
        /// <param name="x">Column of the centre.</param>
        /// <param name="y">Line of the centre.</param>
        /// <param name="radius">Radius in pixels.</param>
        public Circle(double x, double y, double radius)
        {
            X = x;
            Y = y;
            Radius = radius;
        }

        /// <summary>Column of the centre.</summary>
        public double X { get; }

        /// <summary>Line of the centre.</summary>
        public double Y { get; }

        /// <summary>Radius in pixels.</summary>
        public double Radius { get; }
    }

    /// <summary>A straight line fitted to points (<see cref="Fit.Line"/>).</summary>
    public struct LineFit
    {
        /// <summary>A line fit of the given values.</summary>
        /// <param name="directionX">Unit direction, x.</param>
        /// <param name="directionY">Unit direction, y.</param>
        /// <param name="pointX">A point on the line, x.</param>
        /// <param name="pointY">A point on the line, y.</param>
        /// <param name="rmsDistance">The points' root mean square distance from the line.</param>
        public LineFit(double directionX, double directionY, double pointX, double pointY,
                       double rmsDistance)
        {
            DirectionX = directionX;
            DirectionY = directionY;
            PointX = pointX;
            PointY = pointY;
            RmsDistance = rmsDistance;
        }

        /// <summary>Unit direction, x.</summary>
        public double DirectionX { get; }

        /// <summary>Unit direction, y.</summary>
        public double DirectionY { get; }

        /// <summary>A point on the line, x.</summary>
        public double PointX { get; }

        /// <summary>A point on the line, y.</summary>
        public double PointY { get; }

        /// <summary>The points' root mean square distance from the line.</summary>
        public double RmsDistance { get; }
    }

    /// <summary>The least-squares circle through points (<see cref="Fit.Circle"/>).</summary>
    public struct CircleFit
    {
        /// <summary>A circle fit of the given values.</summary>
        /// <param name="centreX">Column of the centre.</param>
        /// <param name="centreY">Line of the centre.</param>
        /// <param name="radius">Radius.</param>
        /// <param name="rmsDistance">The points' root mean square distance from the
        /// circle.</param>
        public CircleFit(double centreX, double centreY, double radius, double rmsDistance)
        {
            CentreX = centreX;
            CentreY = centreY;
            Radius = radius;
            RmsDistance = rmsDistance;
        }

        /// <summary>Column of the centre.</summary>
        public double CentreX { get; }

        /// <summary>Line of the centre.</summary>
        public double CentreY { get; }

        /// <summary>Radius.</summary>
        public double Radius { get; }

        /// <summary>The points' root mean square distance from the circle.</summary>
        public double RmsDistance { get; }
    }

    /// <summary>A rotated box: an ellipse or rectangle fitted to points (<see cref="Fit.Ellipse"/>,
    /// <see cref="Fit.Rectangle"/>), as OpenCV's RotatedRect gives it.</summary>
    public struct RotatedBox
    {
        /// <summary>A box of the given values.</summary>
        /// <param name="centreX">Column of the centre.</param>
        /// <param name="centreY">Line of the centre.</param>
        /// <param name="width">Width (the ellipse's full axis along the angle).</param>
        /// <param name="height">Height.</param>
        /// <param name="angle">Angle in degrees.</param>
        public RotatedBox(double centreX, double centreY, double width, double height, double angle)
        {
            CentreX = centreX;
            CentreY = centreY;
            Width = width;
            Height = height;
            Angle = angle;
        }

        /// <summary>Column of the centre.</summary>
        public double CentreX { get; }

        /// <summary>Line of the centre.</summary>
        public double CentreY { get; }

        /// <summary>Width.</summary>
        public double Width { get; }

        /// <summary>Height.</summary>
        public double Height { get; }

        /// <summary>Angle in degrees, as OpenCV's RotatedRect gives it.</summary>
        public double Angle { get; }
    }

    /// <summary>Shapes through measured points (fitShape); points are given as their x and y
    /// arrays of equal length. Too few points throw <see cref="BadParameterException"/>.</summary>
    public static class Fit
    {
        static double[] Shape(int shape, double[] x, double[] y, out double rmsDistance)
        {
            if (x == null) throw new ArgumentNullException(nameof(x));
            if (y == null) throw new ArgumentNullException(nameof(y));
            if (x.Length != y.Length)
                throw new ArgumentException("x and y hold one value per point each", nameof(y));
            var result = new double[5];
            OcuvexException.Check("fitShape",
                                  Native.fitShape(x, y, x.Length, shape, result, out rmsDistance));
            return result;
        }

        /// <summary>The line of least squared distances (OpenCV's fitLine, DIST_L2); at least 2
        /// points.</summary>
        /// <param name="x">The points' columns.</param>
        /// <param name="y">The points' lines.</param>
        public static LineFit Line(double[] x, double[] y)
        {
            double rms;
            double[] r = Shape(0, x, y, out rms);
            return new LineFit(r[0], r[1], r[2], r[3], rms);
        }

        /// <summary>The least-squares circle (the minimum of the squared distances from it); at
        /// least 3 points not on one line.</summary>
        /// <param name="x">The points' columns.</param>
        /// <param name="y">The points' lines.</param>
        public static CircleFit Circle(double[] x, double[] y)
        {
            double rms;
            double[] r = Shape(1, x, y, out rms);
            return new CircleFit(r[0], r[1], r[2], rms);
        }

        /// <summary>OpenCV's fitEllipse; at least 5 points.</summary>
        /// <param name="x">The points' columns.</param>
        /// <param name="y">The points' lines.</param>
        public static RotatedBox Ellipse(double[] x, double[] y) => Box(2, x, y);

        /// <summary>OpenCV's minAreaRect, the smallest rotated rectangle around the points; at
        /// least 1 point.</summary>
        /// <param name="x">The points' columns.</param>
        /// <param name="y">The points' lines.</param>
        public static RotatedBox Rectangle(double[] x, double[] y) => Box(3, x, y);

        static RotatedBox Box(int shape, double[] x, double[] y)
        {
            double rms;
            double[] r = Shape(shape, x, y, out rms);
            return new RotatedBox(r[0], r[1], r[2], r[3], r[4]);
        }
    }

    public sealed partial class Image
    {
        /// <summary>The thickness that fills a drawing's inside (circle, rectangle,
        /// polygon).</summary>
        public const int Filled = -1;

        // Room of a search's first call when the caller sets no capacity.
        const int FirstRoom = 64;

        delegate int SearchCall(int room, out int count);

        // Runs a search with room for capacity results, or, without a capacity, again with room
        // for all of them when the first room was too small; returns how many were written.
        static int Search(string export, int? capacity, SearchCall call)
        {
            int room = capacity ?? FirstRoom;
            while (true) {
                int count;
                Check(export, call(room, out count));
                if (capacity != null || count <= room) return Math.Min(count, room);
                room = count;
            }
        }

        static double[] Room(int room) => new double[Math.Max(room, 0)];

        /// <summary>Where <paramref name="pattern"/> appears in this image (matchTemplate), best
        /// score first: local maxima of OpenCV's score map of at least
        /// <paramref name="minScore"/>, each at least <paramref name="minDistance"/> pixels from
        /// those kept before, at the pattern's centre to a fraction of a pixel. Both images of the
        /// same type, 0, 5 or 16.</summary>
        /// <param name="pattern">The smaller image looked for, never changed.</param>
        /// <param name="method">The score.</param>
        /// <param name="minScore">The least score kept.</param>
        /// <param name="minDistance">The least distance between kept matches, pixels.</param>
        /// <param name="capacity">At most this many; null for all.</param>
        public IReadOnlyList<PatternMatch> MatchTemplate(Image pattern, MatchMethod method,
                                                  double minScore, double minDistance,
                                                  int? capacity = null)
        {
            Live();
            if (pattern == null) throw new ArgumentNullException(nameof(pattern));
            long ph;
            int pw, pht, pt;
            pattern.CopyValues(out ph, out pw, out pht, out pt);
            double[] x = null, y = null, score = null;
            int n = Search("matchTemplate", capacity, (int room, out int count) => {
                x = Room(room);
                y = Room(room);
                score = Room(room);
                return Native.matchTemplate(ref handle, ref width, ref height, ref type, ref ph,
                                            ref pw, ref pht, ref pt, (int)method, minScore,
                                            minDistance, room, x, y, score, out count);
            });
            var found = new PatternMatch[n];
            for (int i = 0; i < n; i++) found[i] = new PatternMatch(x[i], y[i], score[i]);
            return found;
        }

        /// <summary>The edges the line from (x0, y0) to (x1, y1) crosses, in order along it, as
        /// a caliper finds them (findEdges): the slope of the profile through a derivative of a
        /// Gaussian of <paramref name="sigma"/>, its peaks refined to a fraction of a pixel. Types
        /// 0, 2, 5, 6; 16 is measured on its grey image.</summary>
        /// <param name="x0">Start column, inside the image.</param>
        /// <param name="y0">Start line, inside the image.</param>
        /// <param name="x1">End column, inside the image.</param>
        /// <param name="y1">End line, inside the image.</param>
        /// <param name="sigma">The smoothing, 0.5..50 pixels.</param>
        /// <param name="minStrength">The least slope kept, grey levels per pixel.</param>
        /// <param name="polarity">Rising, falling or both.</param>
        /// <param name="capacity">At most this many; null for all.</param>
        public IReadOnlyList<Edge> FindEdges(double x0, double y0, double x1, double y1,
                                             double sigma, double minStrength,
                                             EdgePolarity polarity = EdgePolarity.Any,
                                             int? capacity = null)
        {
            Live();
            double[] x = null, y = null, position = null, strength = null;
            int n = Search("findEdges", capacity, (int room, out int count) => {
                x = Room(room);
                y = Room(room);
                position = Room(room);
                strength = Room(room);
                return Native.findEdges(ref handle, ref width, ref height, ref type, x0, y0, x1,
                                        y1, sigma, minStrength, (int)polarity, room, x, y,
                                        position, strength, out count);
            });
            var found = new Edge[n];
            for (int i = 0; i < n; i++) found[i] = new Edge(x[i], y[i], position[i], strength[i]);
            return found;
        }

        /// <summary>The connected components of this type-0 image's non-zero pixels whose pixel
        /// count lies in [<paramref name="minArea"/>, <paramref name="maxArea"/>], in OpenCV's
        /// label order (analyzeBlobs).</summary>
        /// <param name="connectivity">4 or 8.</param>
        /// <param name="minArea">The least pixel count kept.</param>
        /// <param name="maxArea">The largest pixel count kept.</param>
        /// <param name="capacity">At most this many; null for all.</param>
        public IReadOnlyList<Blob> AnalyzeBlobs(int connectivity = 8, double minArea = 0,
                                                double maxArea = double.PositiveInfinity,
                                                int? capacity = null)
        {
            Live();
            double[] area = null, cx = null, cy = null;
            int[] left = null, top = null, boxWidth = null, boxHeight = null;
            int n = Search("analyzeBlobs", capacity, (int room, out int count) => {
                area = Room(room);
                cx = Room(room);
                cy = Room(room);
                left = new int[Math.Max(room, 0)];
                top = new int[left.Length];
                boxWidth = new int[left.Length];
                boxHeight = new int[left.Length];
                return Native.analyzeBlobs(ref handle, ref width, ref height, ref type,
                                           connectivity, minArea, maxArea, room, area, cx, cy,
                                           left, top, boxWidth, boxHeight, out count);
            });
            var found = new Blob[n];
            for (int i = 0; i < n; i++)
                found[i] = new Blob(area[i], cx[i], cy[i], left[i], top[i], boxWidth[i],
                                    boxHeight[i]);
            return found;
        }

        /// <summary>OpenCV's probabilistic Hough segments of this type-0 image, in its order
        /// (houghLines).</summary>
        /// <param name="rho">Distance resolution, pixels.</param>
        /// <param name="theta">Angle resolution, radians.</param>
        /// <param name="threshold">The least accumulator votes.</param>
        /// <param name="minLength">The least segment length.</param>
        /// <param name="maxGap">The largest gap joined within a segment.</param>
        /// <param name="capacity">At most this many; null for all.</param>
        public IReadOnlyList<Segment> HoughLines(double rho, double theta, int threshold,
                                                 double minLength = 0, double maxGap = 0,
                                                 int? capacity = null)
        {
            Live();
            double[] x0 = null, y0 = null, x1 = null, y1 = null;
            int n = Search("houghLines", capacity, (int room, out int count) => {
                x0 = Room(room);
                y0 = Room(room);
                x1 = Room(room);
                y1 = Room(room);
                return Native.houghLines(ref handle, ref width, ref height, ref type, rho, theta,
                                         threshold, minLength, maxGap, room, x0, y0, x1, y1,
                                         out count);
            });
            var found = new Segment[n];
            for (int i = 0; i < n; i++) found[i] = new Segment(x0[i], y0[i], x1[i], y1[i]);
            return found;
        }

        /// <summary>OpenCV's Hough gradient circles of this type-0 image, in its order
        /// (houghCircles).</summary>
        /// <param name="dp">Inverse ratio of the accumulator's resolution.</param>
        /// <param name="minDistance">The least distance between centres.</param>
        /// <param name="edgeThreshold">The upper threshold of the inner Canny.</param>
        /// <param name="centreThreshold">The accumulator threshold for centres.</param>
        /// <param name="minRadius">The least radius.</param>
        /// <param name="maxRadius">The largest radius, 0 for no limit.</param>
        /// <param name="capacity">At most this many; null for all.</param>
        public IReadOnlyList<Circle> HoughCircles(double dp, double minDistance,
                                                  double edgeThreshold, double centreThreshold,
                                                  int minRadius = 0, int maxRadius = 0,
                                                  int? capacity = null)
        {
            Live();
            double[] x = null, y = null, radius = null;
            int n = Search("houghCircles", capacity, (int room, out int count) => {
                x = Room(room);
                y = Room(room);
                radius = Room(room);
                return Native.houghCircles(ref handle, ref width, ref height, ref type, dp,
                                           minDistance, edgeThreshold, centreThreshold, minRadius,
                                           maxRadius, room, x, y, radius, out count);
            });
            var found = new Circle[n];
            for (int i = 0; i < n; i++) found[i] = new Circle(x[i], y[i], radius[i]);
            return found;
        }

        // ---- show -------------------------------------------------------------------------------

        /// <summary>Draw a line from (x0, y0) to (x1, y1), 8-connected, ends rounded to the nearest
        /// pixel (drawLine).</summary>
        /// <param name="x0">Start column.</param>
        /// <param name="y0">Start line.</param>
        /// <param name="x1">End column.</param>
        /// <param name="y1">End line.</param>
        /// <param name="colour">The colour.</param>
        /// <param name="thickness">1..255.</param>
        public Image DrawLine(double x0, double y0, double x1, double y1, Colour colour,
                              int thickness = 1)
        {
            Live();
            Check("drawLine", Native.drawLine(ref handle, ref width, ref height, ref type, x0, y0,
                                              x1, y1, colour.Values(), thickness));
            return this;
        }

        /// <summary>Draw a circle, centre and radius rounded to the nearest pixel
        /// (drawCircle).</summary>
        /// <param name="centreX">Column of the centre.</param>
        /// <param name="centreY">Line of the centre.</param>
        /// <param name="radius">Radius, at least 0.</param>
        /// <param name="colour">The colour.</param>
        /// <param name="thickness">1..255, or <see cref="Filled"/>.</param>
        public Image DrawCircle(double centreX, double centreY, double radius, Colour colour,
                                int thickness = 1)
        {
            Live();
            Check("drawCircle", Native.drawCircle(ref handle, ref width, ref height, ref type,
                                                  centreX, centreY, radius, colour.Values(),
                                                  thickness));
            return this;
        }

        /// <summary>Draw a rectangle from (left, top) to (left + width - 1, top + height - 1),
        /// rounded to the nearest pixel (drawRectangle).</summary>
        /// <param name="left">First column.</param>
        /// <param name="top">First line.</param>
        /// <param name="rectangleWidth">Columns covered.</param>
        /// <param name="rectangleHeight">Lines covered.</param>
        /// <param name="colour">The colour.</param>
        /// <param name="thickness">1..255, or <see cref="Filled"/>.</param>
        public Image DrawRectangle(double left, double top, double rectangleWidth,
                                   double rectangleHeight, Colour colour, int thickness = 1)
        {
            Live();
            Check("drawRectangle", Native.drawRectangle(ref handle, ref width, ref height,
                                                        ref type, left, top, rectangleWidth,
                                                        rectangleHeight, colour.Values(),
                                                        thickness));
            return this;
        }

        /// <summary>Draw a polyline through the points (x[i], y[i]), joined back to the first when
        /// <paramref name="closed"/>, or fill it with <see cref="Filled"/> (drawPolygon); at
        /// least 2 points.</summary>
        /// <param name="x">The points' columns.</param>
        /// <param name="y">The points' lines, one per column.</param>
        /// <param name="closed">Whether the last point joins the first.</param>
        /// <param name="colour">The colour.</param>
        /// <param name="thickness">1..255, or <see cref="Filled"/>.</param>
        public Image DrawPolygon(double[] x, double[] y, bool closed, Colour colour,
                                 int thickness = 1)
        {
            Live();
            if (x == null) throw new ArgumentNullException(nameof(x));
            if (y == null) throw new ArgumentNullException(nameof(y));
            if (x.Length != y.Length)
                throw new ArgumentException("x and y hold one value per point each", nameof(y));
            Check("drawPolygon", Native.drawPolygon(ref handle, ref width, ref height, ref type, x,
                                                    y, x.Length, closed ? 1 : 0, colour.Values(),
                                                    thickness));
            return this;
        }

        /// <summary>Draw text in OpenCV's simplex font, (x, y) the left end of its baseline
        /// (drawText).</summary>
        /// <param name="text">The text (the font draws printable ASCII).</param>
        /// <param name="x">Column of the baseline's left end.</param>
        /// <param name="y">Line of the baseline.</param>
        /// <param name="scale">The font's scale.</param>
        /// <param name="colour">The colour.</param>
        /// <param name="thickness">1..255.</param>
        public Image DrawText(string text, double x, double y, double scale, Colour colour,
                              int thickness = 1)
        {
            Live();
            if (text == null) throw new ArgumentNullException(nameof(text));
            byte[] bytes = System.Text.Encoding.UTF8.GetBytes(text + "\0");
            Check("drawText", Native.drawText(ref handle, ref width, ref height, ref type, bytes, x,
                                              y, scale, colour.Values(), thickness));
            return this;
        }
    }
}
