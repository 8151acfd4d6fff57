using System;

namespace Ocuvex
{
    /// <summary>The calibration board's pattern.</summary>
    public enum CalibrationPattern
    {
        /// <summary>"CHESSBOARD": inner corners of a chessboard.</summary>
        Chessboard,
        /// <summary>"CIRCLES_GRID": a symmetric grid of circles.</summary>
        CirclesGrid,
        /// <summary>"ASYMMETRIC_CIRCLES_GRID": an asymmetric grid of circles.</summary>
        AsymmetricCirclesGrid,
    }

    /// <summary>The interactive camera calibration (calibrateCamera).</summary>
    public static class Calibration
    {
        /// <summary>
        /// Run the calibration inside one call, in the window "Image View", and return the camera
        /// model. The call blocks until the run ends. Throws <see cref="OperationException"/> when
        /// it ended without a calibration (Esc, the source ran out, no display) and
        /// <see cref="InvalidSettingsException"/> for invalid settings.
        /// </summary>
        /// <param name="camera">Camera number; a negative number's text ("-1") names an
        /// image-list storage or a video file in the working directory.</param>
        /// <param name="outputFile">The parameter file ("" for "CameraCalibration.xml").</param>
        /// <param name="pattern">The board's pattern.</param>
        /// <param name="boardWidth">Points per board row.</param>
        /// <param name="boardHeight">Rows of points.</param>
        /// <param name="autoRun">Start capturing at once and end after the first calibration,
        /// without any key.</param>
        /// <param name="frameCount">Views to collect before calibrating.</param>
        /// <param name="delay">Milliseconds between two views (the key wait per image of an image
        /// list).</param>
        /// <param name="zeroTangentDist">Assume zero tangential distortion.</param>
        /// <param name="fixPrincipalPoint">Fix the principal point at the centre.</param>
        /// <param name="aspectRatio">Non-zero fixes fx/fy at 1 and is recorded in the
        /// file.</param>
        public static CameraModel Run(int camera, string outputFile = "",
                                      CalibrationPattern pattern = CalibrationPattern.Chessboard,
                                      int boardWidth = 9, int boardHeight = 6,
                                      bool autoRun = true, int frameCount = 25, int delay = 100,
                                      bool zeroTangentDist = false,
                                      bool fixPrincipalPoint = false, int aspectRatio = 0)
        {
            var matrix = new double[9];
            var coefficients = new double[5];
            double error;
            OcuvexException.Check(
                "calibrateCamera",
                Native.calibrateCamera(camera, Text.Path(outputFile ?? ""),
                                       Text.ToLatin1(PatternText(pattern)), boardWidth,
                                       boardHeight, matrix, coefficients, out error,
                                       autoRun ? 1 : 0, frameCount, delay, zeroTangentDist ? 1 : 0,
                                       fixPrincipalPoint ? 1 : 0, aspectRatio));
            var cameraMatrix = new double[3, 3];
            for (int i = 0; i < 9; i++) cameraMatrix[i / 3, i % 3] = matrix[i];
            return new CameraModel(cameraMatrix, coefficients, error);
        }

        /// <summary>The library's text of a pattern ("CHESSBOARD", "CIRCLES_GRID",
        /// "ASYMMETRIC_CIRCLES_GRID").</summary>
        /// <param name="pattern">A pattern.</param>
        public static string PatternText(CalibrationPattern pattern)
        {
            switch (pattern) {
                case CalibrationPattern.Chessboard: return "CHESSBOARD";
                case CalibrationPattern.CirclesGrid: return "CIRCLES_GRID";
                case CalibrationPattern.AsymmetricCirclesGrid: return "ASYMMETRIC_CIRCLES_GRID";
                default: throw new ArgumentOutOfRangeException(nameof(pattern));
            }
        }
    }
}
