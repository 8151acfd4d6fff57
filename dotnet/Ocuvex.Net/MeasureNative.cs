using System;
using System.Runtime.InteropServices;

namespace Ocuvex
{
    public static partial class Native
    {
        // ---- locate and measure ------------------------------------------------------------
        // Searches write at most capacity results into each array (arrays may be null only when
        // capacity is 0); count receives how many were found, which may exceed capacity. Status 21
        // for a by-value argument outside its range, 22 for a pixel type the export does not
        // take.

        /// <summary>Where pattern appears in the image (both of type 0, 5 or 16, the same type,
        /// else 12 or 22): local maxima of OpenCV's score map (method 5 CCOEFF_NORMED, 3
        /// CCORR_NORMED, 1 SQDIFF_NORMED scored 1 - R) of at least minScore, best first, each at
        /// least minDistance from those kept before, refined to a fraction of a pixel; x, y the
        /// pattern's centre there, score the map's value. Returns 21 for a pattern larger than the
        /// image, an unknown method or minDistance below 0.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int matchTemplate(ref long handle, ref int width, ref int height,
                                               ref int type, ref long patternHandle,
                                               ref int patternWidth, ref int patternHeight,
                                               ref int patternType, int method, double minScore,
                                               double minDistance, int capacity,
                                               [Out] double[] x, [Out] double[] y,
                                               [Out] double[] score, out int count);

        /// <summary>The edges a line from (x0, y0) to (x1, y1) crosses, in order along it (types 0,
        /// 2, 5, 6; 16 on its grey image): position in pixels from (x0, y0), the point x, y there,
        /// strength the slope in grey levels per pixel with its sign. Returns 21 for sigma outside
        /// 0.5..50, minStrength below 0 or polarity not -1, 0, 1; 13 for an end outside the image or
        /// ends less than 2 pixels apart.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int findEdges(ref long handle, ref int width, ref int height,
                                           ref int type, double x0, double y0, double x1,
                                           double y1, double sigma, double minStrength,
                                           int polarity, int capacity, [Out] double[] x,
                                           [Out] double[] y, [Out] double[] position,
                                           [Out] double[] strength, out int count);

        /// <summary>The connected components of the non-zero pixels of a type-0 image whose pixel
        /// count lies in [minArea, maxArea], in OpenCV's label order, with their centres and
        /// bounding boxes. Returns 21 for connectivity not 4 or 8 or areas not 0 &lt;= minArea
        /// &lt;= maxArea.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int analyzeBlobs(ref long handle, ref int width, ref int height,
                                              ref int type, int connectivity, double minArea,
                                              double maxArea, int capacity, [Out] double[] area,
                                              [Out] double[] centreX, [Out] double[] centreY,
                                              [Out] int[] left, [Out] int[] top,
                                              [Out] int[] boxWidth, [Out] int[] boxHeight,
                                              out int count);

        /// <summary>OpenCV's probabilistic Hough segments of a type-0 image, in its order. Returns
        /// 21 for rho or theta not positive, threshold below 1, minLength or maxGap below
        /// 0.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int houghLines(ref long handle, ref int width, ref int height,
                                            ref int type, double rho, double theta, int threshold,
                                            double minLength, double maxGap, int capacity,
                                            [Out] double[] x0, [Out] double[] y0,
                                            [Out] double[] x1, [Out] double[] y1, out int count);

        /// <summary>OpenCV's Hough gradient circles of a type-0 image, in its order. Returns 21 for
        /// dp, minDistance or a threshold not positive, minRadius below 0, maxRadius neither 0 nor
        /// at least minRadius.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int houghCircles(ref long handle, ref int width, ref int height,
                                              ref int type, double dp, double minDistance,
                                              double edgeThreshold, double centreThreshold,
                                              int minRadius, int maxRadius, int capacity,
                                              [Out] double[] x, [Out] double[] y,
                                              [Out] double[] radius, out int count);

        /// <summary>A shape through n points (no image): 0 line (result: direction x, y, point x,
        /// y), 1 circle (centre x, y, radius), 2 ellipse and 3 rectangle (centre x, y, width,
        /// height, angle in degrees); rmsDistance the points' RMS distance from the line or circle,
        /// -1 for the others. Returns 21 for too few points or an unknown shape.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int fitShape(double[] x, double[] y, int n, int shape,
                                          [Out] double[] result, out double rmsDistance);

        // ---- show -----------------------------------------------------------------------------
        // Each draws onto a copy of the image (all five types), written back into a new buffer;
        // coordinates rounded to the nearest pixel, 8-connected lines; colour three doubles blue,
        // green, red (the first is the value of a one-channel image); thickness 1..255, or -1
        // (filled) where the shape has an inside, else 21.

        /// <summary>A line from (x0, y0) to (x1, y1) (cv::line).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int drawLine(ref long handle, ref int width, ref int height,
                                          ref int type, double x0, double y0, double x1, double y1,
                                          double[] colour, int thickness);

        /// <summary>A circle (cv::circle, the radius rounded too); a negative radius returns
        /// 21.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int drawCircle(ref long handle, ref int width, ref int height,
                                            ref int type, double centreX, double centreY,
                                            double radius, double[] colour, int thickness);

        /// <summary>A rectangle from (left, top) to (left + width - 1, top + height - 1)
        /// (cv::rectangle).</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int drawRectangle(ref long handle, ref int width, ref int height,
                                               ref int type, double left, double top,
                                               double rectangleWidth, double rectangleHeight,
                                               double[] colour, int thickness);

        /// <summary>A polyline through n points, closed when closed is non-zero (cv::polylines),
        /// or filled (cv::fillPoly) for thickness -1; fewer than 2 points return 21.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int drawPolygon(ref long handle, ref int width, ref int height,
                                             ref int type, double[] x, double[] y, int n,
                                             int closed, double[] colour, int thickness);

        /// <summary>Text in FONT_HERSHEY_SIMPLEX (cv::putText), (x, y) the left end of its
        /// baseline; text zero-terminated UTF-8.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int drawText(ref long handle, ref int width, ref int height,
                                          ref int type, byte[] text, double x, double y,
                                          double scale, double[] colour, int thickness);
    }
}
