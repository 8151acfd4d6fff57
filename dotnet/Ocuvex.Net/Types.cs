using System;
using System.Collections.Generic;

namespace Ocuvex
{
    /// <summary>The five pixel types the library allocates and converts (OpenCV type
    /// codes).</summary>
    public enum PixelType
    {
        /// <summary>0: 8-bit unsigned, one channel (1 byte per pixel); <c>byte[,]</c>.</summary>
        Grey8 = 0,
        /// <summary>2: 16-bit unsigned, one channel (2 bytes); <c>ushort[,]</c>.</summary>
        Grey16 = 2,
        /// <summary>5: 32-bit float, one channel (4 bytes); <c>float[,]</c>.</summary>
        Float32 = 5,
        /// <summary>6: 64-bit float, one channel (8 bytes); <c>double[,]</c>.</summary>
        Float64 = 6,
        /// <summary>16: 8-bit unsigned, three channels blue, green, red (3 bytes);
        /// <c>byte[height, width, 3]</c>.</summary>
        Bgr8 = 16,
    }

    /// <summary>Interpolation of <see cref="Image.Resize"/>.</summary>
    public enum Interpolation
    {
        /// <summary>0: nearest neighbour.</summary>
        Nearest = 0,
        /// <summary>1: bilinear.</summary>
        Bilinear = 1,
        /// <summary>2: bicubic.</summary>
        Bicubic = 2,
        /// <summary>3: pixel area relation.</summary>
        Area = 3,
        /// <summary>4: Lanczos over 8 x 8.</summary>
        Lanczos4 = 4,
    }

    /// <summary>Method of <see cref="Image.Inpaint"/>.</summary>
    public enum InpaintMethod
    {
        /// <summary>0: Navier-Stokes.</summary>
        NavierStokes = 0,
        /// <summary>1: Telea.</summary>
        Telea = 1,
    }

    /// <summary>Colour of <see cref="Image.Tint"/>: the channels kept.</summary>
    public enum TintColour
    {
        /// <summary>0: red only.</summary>
        Red = 0,
        /// <summary>1: green only.</summary>
        Green = 1,
        /// <summary>2: blue only.</summary>
        Blue = 2,
        /// <summary>3: green and blue.</summary>
        Cyan = 3,
        /// <summary>4: red and blue.</summary>
        Magenta = 4,
        /// <summary>5: red and green.</summary>
        Yellow = 5,
        /// <summary>Any other value: all three channels.</summary>
        All = 6,
    }

    /// <summary>Capture properties of <see cref="VideoStream"/> (OpenCV's numbering, passed
    /// unchanged; any other number may be cast).</summary>
    public enum CaptureProperty
    {
        /// <summary>0: position in milliseconds.</summary>
        PositionMilliseconds = 0,
        /// <summary>1: position in frames (the index of the next frame).</summary>
        PositionFrames = 1,
        /// <summary>3: frame width.</summary>
        FrameWidth = 3,
        /// <summary>4: frame height.</summary>
        FrameHeight = 4,
        /// <summary>5: frames per second.</summary>
        FramesPerSecond = 5,
        /// <summary>6: FourCC code of the codec.</summary>
        Fourcc = 6,
        /// <summary>7: number of frames of a file.</summary>
        FrameCount = 7,
    }

    /// <summary>A point of a contour or polygon: x along a line, y in lines, both from
    /// 0.</summary>
    public struct Point : IEquatable<Point>
    {
        /// <summary>A point at (x, y).</summary>
        /// <param name="x">Column.</param>
        /// <param name="y">Line.</param>
        public Point(int x, int y)
        {
            X = x;
            Y = y;
        }

        /// <summary>Column, from 0.</summary>
        public int X { get; }

        /// <summary>Line, from 0.</summary>
        public int Y { get; }

        /// <summary>True when both coordinates are equal.</summary>
        /// <param name="other">Another point.</param>
        public bool Equals(Point other) => X == other.X && Y == other.Y;

        /// <summary>True for an equal <see cref="Point"/>.</summary>
        /// <param name="obj">Any object.</param>
        public override bool Equals(object obj) => obj is Point && Equals((Point)obj);

        /// <summary>A hash of both coordinates.</summary>
        public override int GetHashCode() => unchecked(X * 397 ^ Y);

        /// <summary>"(x, y)".</summary>
        public override string ToString() => "(" + X + ", " + Y + ")";
    }

    /// <summary>A corner rectangle: two opposite corners (x1, y1), (x2, y2) in either order; the
    /// larger coordinate of each pair lies one past the last column or line covered. The form
    /// <see cref="Image.Crop(CornerRectangle)"/> reads and <see cref="Image.FromContour(int, int,
    /// IList{Point}, out ContourMeasures)"/> writes.</summary>
    public struct CornerRectangle
    {
        /// <summary>A rectangle of the corners (x1, y1) and (x2, y2).</summary>
        /// <param name="x1">First corner's column.</param>
        /// <param name="y1">First corner's line.</param>
        /// <param name="x2">Second corner's column.</param>
        /// <param name="y2">Second corner's line.</param>
        public CornerRectangle(int x1, int y1, int x2, int y2)
        {
            X1 = x1;
            Y1 = y1;
            X2 = x2;
            Y2 = y2;
        }

        /// <summary>First corner's column.</summary>
        public int X1 { get; }

        /// <summary>First corner's line.</summary>
        public int Y1 { get; }

        /// <summary>Second corner's column.</summary>
        public int X2 { get; }

        /// <summary>Second corner's line.</summary>
        public int Y2 { get; }

        /// <summary>"(x1, y1)-(x2, y2)".</summary>
        public override string ToString() => "(" + X1 + ", " + Y1 + ")-(" + X2 + ", " + Y2 + ")";
    }

    /// <summary>Statistics of a one-channel image under an optional mask.</summary>
    public struct Statistics
    {
        /// <summary>Statistics of the given values.</summary>
        /// <param name="mean">Mean of the measured pixels.</param>
        /// <param name="standardDeviation">Population standard deviation.</param>
        /// <param name="minimum">Smallest measured value.</param>
        /// <param name="maximum">Largest measured value.</param>
        /// <param name="pixelCount">Number of measured pixels.</param>
        public Statistics(double mean, double standardDeviation, double minimum, double maximum,
                          double pixelCount)
        {
            Mean = mean;
            StandardDeviation = standardDeviation;
            Minimum = minimum;
            Maximum = maximum;
            PixelCount = pixelCount;
        }

        /// <summary>Mean of the measured pixels.</summary>
        public double Mean { get; }

        /// <summary>Standard deviation of the measured pixels, in population form (divided by the
        /// number of pixels).</summary>
        public double StandardDeviation { get; }

        /// <summary>Smallest measured value.</summary>
        public double Minimum { get; }

        /// <summary>Largest measured value.</summary>
        public double Maximum { get; }

        /// <summary>Number of measured pixels (a whole number, as the library reports it).</summary>
        public double PixelCount { get; }
    }

    /// <summary>The measures of a polygon mask made by <see cref="Image.FromContour(int, int,
    /// IList{Point}, out ContourMeasures)"/>.</summary>
    public struct ContourMeasures
    {
        /// <summary>Measures of the given values.</summary>
        /// <param name="boundingRectangle">The bounding rectangle in corner form.</param>
        /// <param name="area">Enclosed area in pixels.</param>
        /// <param name="length">Perimeter in pixels.</param>
        public ContourMeasures(CornerRectangle boundingRectangle, double area, double length)
        {
            BoundingRectangle = boundingRectangle;
            Area = area;
            Length = length;
        }

        /// <summary>The bounding rectangle in corner form (x2, y2 one past the largest x, y), as
        /// <see cref="Image.Crop(CornerRectangle)"/> reads it.</summary>
        public CornerRectangle BoundingRectangle { get; }

        /// <summary>Enclosed area in pixels, not oriented.</summary>
        public double Area { get; }

        /// <summary>Perimeter of the closed polygon in pixels.</summary>
        public double Length { get; }
    }

    /// <summary>One contour of <see cref="Image.Contours"/>, in OpenCV's findContours order, with
    /// its four links (indices into the list; -1 for none, as in OpenCV's hierarchy).</summary>
    public sealed class Contour
    {
        /// <summary>A contour of the given points and links.</summary>
        /// <param name="points">The outline's points (straight runs reduced to their end
        /// points).</param>
        /// <param name="next">Next contour at the same level, or -1.</param>
        /// <param name="previous">Previous contour at the same level, or -1.</param>
        /// <param name="firstChild">First child, or -1.</param>
        /// <param name="parent">Parent, or -1.</param>
        public Contour(IReadOnlyList<Point> points, int next, int previous, int firstChild,
                       int parent)
        {
            Points = points;
            Next = next;
            Previous = previous;
            FirstChild = firstChild;
            Parent = parent;
        }

        /// <summary>The outline's points (coordinates keep their low 16 bits, as the contour table
        /// holds them).</summary>
        public IReadOnlyList<Point> Points { get; }

        /// <summary>Index of the next contour at the same level, or -1.</summary>
        public int Next { get; }

        /// <summary>Index of the previous contour at the same level, or -1.</summary>
        public int Previous { get; }

        /// <summary>Index of the first child contour, or -1.</summary>
        public int FirstChild { get; }

        /// <summary>Index of the parent contour, or -1.</summary>
        public int Parent { get; }
    }

    /// <summary>A camera model as <see cref="Calibration.Run"/> returns it and
    /// <see cref="Image.Undistort"/> takes it.</summary>
    public sealed class CameraModel
    {
        /// <summary>A camera model of the given values.</summary>
        /// <param name="cameraMatrix">3 x 3: fx 0 cx / 0 fy cy / 0 0 1.</param>
        /// <param name="distortionCoefficients">Five: k1 k2 p1 p2 k3.</param>
        /// <param name="averageError">RMS reprojection error in pixels (0 for a model not
        /// calibrated here).</param>
        public CameraModel(double[,] cameraMatrix, double[] distortionCoefficients,
                           double averageError = 0)
        {
            if (cameraMatrix == null) throw new ArgumentNullException(nameof(cameraMatrix));
            if (distortionCoefficients == null)
                throw new ArgumentNullException(nameof(distortionCoefficients));
            if (cameraMatrix.GetLength(0) != 3 || cameraMatrix.GetLength(1) != 3)
                throw new ArgumentException("the camera matrix is 3 x 3", nameof(cameraMatrix));
            if (distortionCoefficients.Length != 5)
                throw new ArgumentException("the distortion coefficients are five: k1 k2 p1 p2 k3",
                                            nameof(distortionCoefficients));
            CameraMatrix = (double[,])cameraMatrix.Clone();
            DistortionCoefficients = (double[])distortionCoefficients.Clone();
            AverageError = averageError;
        }

        /// <summary>The camera matrix, 3 x 3, row by row fx 0 cx / 0 fy cy / 0 0 1.</summary>
        public double[,] CameraMatrix { get; }

        /// <summary>The distortion coefficients k1 k2 p1 p2 k3.</summary>
        public double[] DistortionCoefficients { get; }

        /// <summary>RMS reprojection error of the calibration in pixels.</summary>
        public double AverageError { get; }

        internal double[] MatrixRowByRow()
        {
            var values = new double[9];
            for (int i = 0; i < 9; i++) values[i] = CameraMatrix[i / 3, i % 3];
            return values;
        }
    }
}
