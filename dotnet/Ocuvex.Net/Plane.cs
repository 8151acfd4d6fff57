using System;

namespace Ocuvex
{
    /// <summary>The measuring plane of a chessboard picture (<see cref="Image.CalibratePlane"/>):
    /// the homography from pixels to the board's plane, in the units of its squares, and the
    /// camera model it was made with; it converts points both ways (pixelsToWorld).</summary>
    public sealed class MeasuringPlane
    {
        readonly double[] homography;

        /// <summary>A plane of the given homography and camera model.</summary>
        /// <param name="homography">9 values row by row, pixel -> plane.</param>
        /// <param name="model">The camera model its corners were undistorted with, or
        /// null.</param>
        /// <param name="rmsError">RMS distance of the board's mapped corners from their plane
        /// points, in plane units.</param>
        public MeasuringPlane(double[] homography, CameraModel model = null, double rmsError = 0)
        {
            if (homography == null) throw new ArgumentNullException(nameof(homography));
            if (homography.Length != 9)
                throw new ArgumentException("a homography is 9 values", nameof(homography));
            this.homography = (double[])homography.Clone();
            Model = model;
            RmsError = rmsError;
        }

        /// <summary>The homography, 9 values row by row, pixel -> plane.</summary>
        public double[] Homography => (double[])homography.Clone();

        /// <summary>The camera model of the plane, or null.</summary>
        public CameraModel Model { get; }

        /// <summary>RMS distance of the board's mapped corners from their plane points, in plane
        /// units.</summary>
        public double RmsError { get; }

        /// <summary>Convert points in place from pixels to the plane (undistorted first when the
        /// plane has a camera model).</summary>
        /// <param name="x">Columns, replaced by plane x.</param>
        /// <param name="y">Rows, replaced by plane y.</param>
        public void ToWorld(double[] x, double[] y) => Convert(x, y, 0);

        /// <summary>Convert points in place from the plane back to pixels (the model's distortion
        /// applied last).</summary>
        /// <param name="x">Plane x, replaced by columns.</param>
        /// <param name="y">Plane y, replaced by rows.</param>
        public void ToPixels(double[] x, double[] y) => Convert(x, y, 1);

        void Convert(double[] x, double[] y, int inverse)
        {
            if (x == null) throw new ArgumentNullException(nameof(x));
            if (y == null) throw new ArgumentNullException(nameof(y));
            if (x.Length != y.Length)
                throw new ArgumentException("x and y hold one value per point each", nameof(y));
            OcuvexException.Check(
                "pixelsToWorld",
                Native.pixelsToWorld(homography, Model?.MatrixRowByRow(),
                                     Model == null ? null : (double[])Model.DistortionCoefficients.Clone(),
                                     inverse, x.Length, x, y));
        }
    }

    public sealed partial class Image
    {
        // ---- the measuring plane ----------------------------------------------------------------

        /// <summary>The measuring plane of the chessboard this picture (type 0 or 16) shows
        /// (calibratePlane); throws <see cref="OperationException"/> when no board is
        /// found.</summary>
        /// <param name="boardWidth">Inner corners per row, 2..64.</param>
        /// <param name="boardHeight">Inner corners per column, 2..64.</param>
        /// <param name="squareSize">A square's side in the plane's units (millimetres,
        /// say).</param>
        /// <param name="model">A camera model (from <see cref="Calibration.Run"/>) to undistort
        /// the corners with, or null.</param>
        public MeasuringPlane CalibratePlane(int boardWidth, int boardHeight, double squareSize,
                                             CameraModel model = null)
        {
            Live();
            var h = new double[9];
            double rms;
            Check("calibratePlane",
                  Native.calibratePlane(ref handle, ref width, ref height, ref type, boardWidth,
                                        boardHeight, squareSize, model?.MatrixRowByRow(),
                                        model == null ? null : (double[])model.DistortionCoefficients.Clone(),
                                        h, out rms));
            return new MeasuringPlane(h, model, rms);
        }
    }
}
