using System;
using System.Collections.Generic;

namespace Ocuvex
{
    /// <summary>Which bars <see cref="Image.MeasurePairs"/> measures.</summary>
    public enum PairPolarity
    {
        /// <summary>-1: dark bars (slots in a light plate): a falling edge, then a rising
        /// one.</summary>
        Dark = -1,
        /// <summary>0: either, the first edge's sign opening each pair.</summary>
        Any = 0,
        /// <summary>1: light bars: a rising edge, then a falling one.</summary>
        Light = 1,
    }

    /// <summary>A width between two paired edges (<see cref="Image.MeasurePairs"/>).</summary>
    public struct EdgePair
    {
        /// <summary>A pair of the given values.</summary>
        /// <param name="first">The first edge, pixels from the line's start.</param>
        /// <param name="second">The second edge, pixels from the line's start.</param>
        /// <param name="width">second - first.</param>
        public EdgePair(double first, double second, double width)
        {
            First = first;
            Second = second;
            Width = width;
        }

        /// <summary>The first edge's distance from the line's start, pixels.</summary>
        public double First { get; }

        /// <summary>The second edge's distance from the line's start, pixels.</summary>
        public double Second { get; }

        /// <summary>The width: Second - First.</summary>
        public double Width { get; }
    }

    /// <summary>A straight edge a rake of calipers found (<see cref="Image.FindLine"/>).</summary>
    public struct FoundLine
    {
        /// <summary>A line of the given values.</summary>
        /// <param name="x0">Column of the expected start carried onto the edge.</param>
        /// <param name="y0">Line of the expected start carried onto the edge.</param>
        /// <param name="x1">Column of the expected end carried onto the edge.</param>
        /// <param name="y1">Line of the expected end carried onto the edge.</param>
        /// <param name="rmsDistance">The points' RMS distance from the line.</param>
        /// <param name="used">How many points were kept.</param>
        public FoundLine(double x0, double y0, double x1, double y1, double rmsDistance, int used)
        {
            X0 = x0;
            Y0 = y0;
            X1 = x1;
            Y1 = y1;
            RmsDistance = rmsDistance;
            Used = used;
        }

        /// <summary>Column of the expected start carried onto the edge.</summary>
        public double X0 { get; }

        /// <summary>Line of the expected start carried onto the edge.</summary>
        public double Y0 { get; }

        /// <summary>Column of the expected end carried onto the edge.</summary>
        public double X1 { get; }

        /// <summary>Line of the expected end carried onto the edge.</summary>
        public double Y1 { get; }

        /// <summary>The RMS distance of the points kept from the line.</summary>
        public double RmsDistance { get; }

        /// <summary>How many calipers' points were kept (the others held stray edges).</summary>
        public int Used { get; }
    }

    /// <summary>A round edge spokes found (<see cref="Image.FindCircle"/>).</summary>
    public struct FoundCircle
    {
        /// <summary>A circle of the given values.</summary>
        /// <param name="centreX">Column of the centre.</param>
        /// <param name="centreY">Line of the centre.</param>
        /// <param name="radius">The radius.</param>
        /// <param name="rmsDistance">The points' RMS distance from the circle.</param>
        /// <param name="used">How many points were kept.</param>
        public FoundCircle(double centreX, double centreY, double radius, double rmsDistance,
                           int used)
        {
            CentreX = centreX;
            CentreY = centreY;
            Radius = radius;
            RmsDistance = rmsDistance;
            Used = used;
        }

        /// <summary>Column of the centre.</summary>
        public double CentreX { get; }

        /// <summary>Line of the centre.</summary>
        public double CentreY { get; }

        /// <summary>The radius.</summary>
        public double Radius { get; }

        /// <summary>The RMS distance of the points kept from the circle.</summary>
        public double RmsDistance { get; }

        /// <summary>How many spokes' points were kept (the others held stray edges).</summary>
        public int Used { get; }
    }

    /// <summary>A blob with the features a blob tool gives (<see cref="Image.MeasureBlobs"/>):
    /// the 14 values of measureBlobs, in its order.</summary>
    public struct BlobFeatures
    {
        /// <summary>The number of features of a blob (OCUVEX_BLOB_FEATURES).</summary>
        public const int Count = 14;

        readonly double[] values;

        /// <summary>A blob of the given 14 features, in measureBlobs' order.</summary>
        /// <param name="values">Area, centre x, centre y, left, top, width, height, perimeter,
        /// circularity, angle, major axis, minor axis, touches the border (1 or 0),
        /// holes.</param>
        public BlobFeatures(double[] values)
        {
            if (values == null) throw new ArgumentNullException(nameof(values));
            if (values.Length != Count)
                throw new ArgumentException("a blob has 14 features", nameof(values));
            this.values = (double[])values.Clone();
        }

        /// <summary>Number of pixels.</summary>
        public double Area => values[0];

        /// <summary>Column of the centroid.</summary>
        public double CentreX => values[1];

        /// <summary>Line of the centroid.</summary>
        public double CentreY => values[2];

        /// <summary>First column of the bounding box.</summary>
        public int Left => (int)values[3];

        /// <summary>First line of the bounding box.</summary>
        public int Top => (int)values[4];

        /// <summary>Columns of the bounding box.</summary>
        public int Width => (int)values[5];

        /// <summary>Lines of the bounding box.</summary>
        public int Height => (int)values[6];

        /// <summary>The closed length of the outer contour (OpenCV's arcLength).</summary>
        public double Perimeter => values[7];

        /// <summary>4 pi area / perimeter squared; 0 for a blob of one pixel.</summary>
        public double Circularity => values[8];

        /// <summary>The major axis' angle in degrees, -90..90: 0 along +x, positive towards +y
        /// (clockwise on the screen).</summary>
        public double Angle => values[9];

        /// <summary>The full major axis of the ellipse with the same second moments.</summary>
        public double MajorAxis => values[10];

        /// <summary>The full minor axis of that ellipse.</summary>
        public double MinorAxis => values[11];

        /// <summary>Whether the blob reaches the image's border.</summary>
        public bool TouchesBorder => values[12] != 0;

        /// <summary>The number of holes (inner contours).</summary>
        public int Holes => (int)values[13];

        /// <summary>The 14 values in measureBlobs' order.</summary>
        public double[] ToArray() => (double[])values.Clone();
    }

    public sealed partial class Image
    {
        /// <summary>The widths along the line from (x0, y0) to (x1, y1), as a caliper measures a
        /// bar or a gap (measurePairs): FindEdges' edges on a profile averaged over
        /// <paramref name="bandWidth"/> samples across the line, paired by their signs, in order
        /// along the line. Types 0, 2, 5, 6; 16 is measured on its grey image.</summary>
        /// <param name="x0">Start column; the whole band inside the image.</param>
        /// <param name="y0">Start line.</param>
        /// <param name="x1">End column.</param>
        /// <param name="y1">End line.</param>
        /// <param name="bandWidth">Odd, 1..255: the samples averaged across the line.</param>
        /// <param name="sigma">The smoothing, 0.5..50 pixels.</param>
        /// <param name="minStrength">The least slope of an edge, grey levels per pixel.</param>
        /// <param name="polarity">Light bars, dark bars or either.</param>
        /// <param name="capacity">At most this many; null for all.</param>
        public IReadOnlyList<EdgePair> MeasurePairs(double x0, double y0, double x1, double y1,
                                                    int bandWidth, double sigma,
                                                    double minStrength,
                                                    PairPolarity polarity = PairPolarity.Any,
                                                    int? capacity = null)
        {
            Live();
            double[] first = null, second = null, across = null;
            int n = Search("measurePairs", capacity, (int room, out int count) => {
                first = Room(room);
                second = Room(room);
                across = Room(room);
                return Native.measurePairs(ref handle, ref width, ref height, ref type, x0, y0,
                                           x1, y1, bandWidth, sigma, minStrength, (int)polarity,
                                           room, first, second, across, out count);
            });
            var found = new EdgePair[n];
            for (int i = 0; i < n; i++) found[i] = new EdgePair(first[i], second[i], across[i]);
            return found;
        }

        /// <summary>The straight edge near the expected line from (x0, y0) to (x1, y1), as a rake
        /// of calipers finds it (findLine): each caliper's strongest edge, fitted by least squares
        /// past stray edges. Throws <see cref="NoDataException"/> when fewer than 2 calipers find
        /// an edge.</summary>
        /// <param name="x0">Expected start column.</param>
        /// <param name="y0">Expected start line.</param>
        /// <param name="x1">Expected end column.</param>
        /// <param name="y1">Expected end line.</param>
        /// <param name="searchWidth">Each caliper's length, centred on the expected line.</param>
        /// <param name="calipers">How many calipers, 2..1000.</param>
        /// <param name="sigma">The smoothing, 0.5..50 pixels.</param>
        /// <param name="minStrength">The least slope of an edge, grey levels per pixel.</param>
        /// <param name="polarity">Along the line's right-hand normal (-u_y, u_x).</param>
        public FoundLine FindLine(double x0, double y0, double x1, double y1, double searchWidth,
                                  int calipers, double sigma, double minStrength,
                                  EdgePolarity polarity = EdgePolarity.Any)
        {
            Live();
            var line = new double[4];
            double rms;
            int used;
            Check("findLine", Native.findLine(ref handle, ref width, ref height, ref type, x0, y0,
                                              x1, y1, searchWidth, calipers, sigma, minStrength,
                                              (int)polarity, line, out rms, out used));
            return new FoundLine(line[0], line[1], line[2], line[3], rms, used);
        }

        /// <summary>The round edge near (centreX, centreY), from spokes (findCircle): each spoke's
        /// strongest edge, fitted by the least-squares circle past stray edges. Throws
        /// <see cref="NoDataException"/> when fewer than 3 spokes find an edge.</summary>
        /// <param name="centreX">Expected centre column.</param>
        /// <param name="centreY">Expected centre line.</param>
        /// <param name="innerRadius">Where the spokes start, at least 0.</param>
        /// <param name="outerRadius">Where they end, at least innerRadius + 2.</param>
        /// <param name="spokes">How many spokes, 3..3600.</param>
        /// <param name="sigma">The smoothing, 0.5..50 pixels.</param>
        /// <param name="minStrength">The least slope of an edge, grey levels per pixel.</param>
        /// <param name="polarity">Outward: Rising is lighter outside (a dark hole).</param>
        public FoundCircle FindCircle(double centreX, double centreY, double innerRadius,
                                      double outerRadius, int spokes, double sigma,
                                      double minStrength, EdgePolarity polarity = EdgePolarity.Any)
        {
            Live();
            var circle = new double[3];
            double rms;
            int used;
            Check("findCircle", Native.findCircle(ref handle, ref width, ref height, ref type,
                                                  centreX, centreY, innerRadius, outerRadius,
                                                  spokes, sigma, minStrength, (int)polarity,
                                                  circle, out rms, out used));
            return new FoundCircle(circle[0], circle[1], circle[2], rms, used);
        }

        /// <summary>AnalyzeBlobs' blobs of this type-0 image with the features a blob tool gives
        /// (measureBlobs), in OpenCV's label order.</summary>
        /// <param name="connectivity">4 or 8.</param>
        /// <param name="minArea">The least pixel count kept.</param>
        /// <param name="maxArea">The largest pixel count kept.</param>
        /// <param name="capacity">At most this many; null for all.</param>
        public IReadOnlyList<BlobFeatures> MeasureBlobs(int connectivity = 8, double minArea = 0,
                                                        double maxArea = double.PositiveInfinity,
                                                        int? capacity = null)
        {
            Live();
            double[] features = null;
            int n = Search("measureBlobs", capacity, (int room, out int count) => {
                features = Room(room * BlobFeatures.Count);
                return Native.measureBlobs(ref handle, ref width, ref height, ref type,
                                           connectivity, minArea, maxArea, room, features,
                                           out count);
            });
            var found = new BlobFeatures[n];
            for (int i = 0; i < n; i++) {
                var values = new double[BlobFeatures.Count];
                Array.Copy(features, i * BlobFeatures.Count, values, 0, BlobFeatures.Count);
                found[i] = new BlobFeatures(values);
            }
            return found;
        }
    }
}
