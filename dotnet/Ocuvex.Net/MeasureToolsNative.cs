using System;
using System.Runtime.InteropServices;

namespace Ocuvex
{
    public static partial class Native
    {
        // ---- measuring tools ----------------------------------------------------------------

        /// <summary>Widths along a line from (x0, y0) to (x1, y1) (types 0, 2, 5, 6; 16 on its grey
        /// image): findEdges' edges on a profile averaged over bandWidth (odd, 1..255) samples
        /// across the line, paired by sign (polarity 1 light bars, -1 dark bars, 0 either); first,
        /// second the pair's edges in pixels from (x0, y0), pairWidth second - first. Returns 21
        /// for bandWidth, sigma, minStrength or polarity outside their ranges; 13 for ends less
        /// than 2 pixels apart or a band corner outside the image.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int measurePairs(ref long handle, ref int width, ref int height,
                                              ref int type, double x0, double y0, double x1,
                                              double y1, int bandWidth, double sigma,
                                              double minStrength, int polarity, int capacity,
                                              [Out] double[] first, [Out] double[] second,
                                              [Out] double[] pairWidth, out int count);

        /// <summary>A straight edge near the expected line (x0, y0) - (x1, y1), from calipers
        /// (2..1000) searchWidth (2..1e6) long across it, each giving its strongest edge, fitted
        /// past stray edges; line (4 values) the ends carried onto the edge, rmsDistance and used
        /// of the points kept. Returns 21 for a parameter outside its range, 2 when fewer than 2
        /// calipers found an edge.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int findLine(ref long handle, ref int width, ref int height,
                                          ref int type, double x0, double y0, double x1, double y1,
                                          double searchWidth, int calipers, double sigma,
                                          double minStrength, int polarity, [Out] double[] line,
                                          out double rmsDistance, out int used);

        /// <summary>A round edge near (centreX, centreY), from spokes (3..3600) running from
        /// innerRadius out to outerRadius, each giving its strongest edge (polarity outward),
        /// fitted past stray edges; circle (3 values) centre x, y, radius. Returns 21 for a
        /// parameter outside its range, 2 when fewer than 3 spokes found an edge.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int findCircle(ref long handle, ref int width, ref int height,
                                            ref int type, double centreX, double centreY,
                                            double innerRadius, double outerRadius, int spokes,
                                            double sigma, double minStrength, int polarity,
                                            [Out] double[] circle, out double rmsDistance,
                                            out int used);

        /// <summary>analyzeBlobs' blobs of a type-0 image, 14 features each (area, centre x, y,
        /// left, top, width, height, perimeter, circularity, angle, major and minor axis, touches
        /// the border, holes) at features[14 i ..]. Returns 22 for a type other than 0, 21 for
        /// connectivity not 4 or 8 or areas not 0 &lt;= minArea &lt;= maxArea.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl)]
        public static extern int measureBlobs(ref long handle, ref int width, ref int height,
                                              ref int type, int connectivity, double minArea,
                                              double maxArea, int capacity,
                                              [Out] double[] features, out int count);
    }
}
