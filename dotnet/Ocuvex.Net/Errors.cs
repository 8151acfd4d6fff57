using System;
using System.Collections.Generic;

namespace Ocuvex
{
    /// <summary>The library's status codes: one table for every export (the ErrorCode enum of
    /// include/ocuvex.h, whose names carry the prefix OCUVEX_).</summary>
    public enum ErrorCode
    {
        /// <summary>-1: calibration settings invalid; no window was opened.</summary>
        InvalidSettings = -1,
        /// <summary>0: success.</summary>
        Ok = 0,
        /// <summary>1: an error inside the operation, caught; or not calibrated.</summary>
        Error = 1,
        /// <summary>2: no data: a null pointer, an empty input, an empty result or nothing written
        /// back.</summary>
        NoData = 2,
        /// <summary>3: an image file could not be written.</summary>
        FileWriteError = 3,
        /// <summary>4: width or height not positive, or no memory.</summary>
        BadSizeOrMemory = 4,
        /// <summary>5: pixel type not one of 0, 2, 5, 6, 16.</summary>
        BadPixelType = 5,
        /// <summary>6: the filtered image's type differs from the caller's type value.</summary>
        TypeChanged = 6,
        /// <summary>7: image is not of pixel type 0.</summary>
        NotType0 = 7,
        /// <summary>8: mask size differs from image size.</summary>
        MaskSize = 8,
        /// <summary>9: camera not opened, or no frame from it.</summary>
        NoCamera = 9,
        /// <summary>10: a contour point lies outside the image.</summary>
        PointOutside = 10,
        /// <summary>11: a blending weight outside 0 to 1.</summary>
        BadWeight = 11,
        /// <summary>12: the two images' pixel types (or channel counts) differ.</summary>
        TypeMismatch = 12,
        /// <summary>13: rectangle not inside the image.</summary>
        RectOutside = 13,
        /// <summary>14: image has more than one channel.</summary>
        MultiChannel = 14,
        /// <summary>15: no contour found.</summary>
        NoContour = 15,
        /// <summary>16: the two images' sizes differ.</summary>
        SizeMismatch = 16,
        /// <summary>17: video writer not created, or no writer given.</summary>
        NoWriter = 17,
        /// <summary>19: video file not opened (18 is never returned).</summary>
        NoVideoFile = 19,
        /// <summary>20: the handle does not name a live object of the library, or its image does
        /// not fit its buffer.</summary>
        BadHandle = 20,
        /// <summary>21: a by-value parameter outside the range its export documents.</summary>
        BadParameter = 21,
        /// <summary>22: the image's pixel type is one of the five, but this export does not take
        /// it.</summary>
        UnsupportedType = 22,
    }

    /// <summary>A call into the library returned a non-zero status. <see cref="Status"/> holds the
    /// number; the message names the export, the number and its meaning. Each status has a
    /// subclass of its own (for example <see cref="NoDataException"/> for 2), so a host can catch
    /// one case.</summary>
    public class OcuvexException : Exception
    {
        static readonly Dictionary<int, string> Meanings = new Dictionary<int, string> {
            { -1, "calibration settings invalid; no window was opened" },
            { 0, "success" },
            { 1, "an error inside the operation, caught; or not calibrated" },
            { 2, "no data: a null pointer, an empty input, an empty result or nothing written back" },
            { 3, "an image file could not be written" },
            { 4, "width or height not positive, or no memory" },
            { 5, "pixel type not one of 0, 2, 5, 6, 16" },
            { 6, "the filtered image's type differs from the caller's type value" },
            { 7, "image is not of pixel type 0" },
            { 8, "mask size differs from image size" },
            { 9, "camera not opened, or no frame from it" },
            { 10, "a contour point lies outside the image" },
            { 11, "a blending weight outside 0 to 1" },
            { 12, "the two images' pixel types (or channel counts) differ" },
            { 13, "rectangle not inside the image" },
            { 14, "image has more than one channel" },
            { 15, "no contour found" },
            { 16, "the two images' sizes differ" },
            { 17, "video writer not created, or no writer given" },
            { 19, "video file not opened" },
            { 20, "the handle does not name a live object of the library, or its image does not " +
                      "fit its buffer (one line on standard error)" },
            { 21, "a by-value parameter outside the range its export documents" },
            { 22, "the image's pixel type is one of the five, but this export does not take it" },
        };

        /// <summary>A new exception for status <paramref name="status"/> of export
        /// <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned the status, for example "canny".</param>
        /// <param name="status">The non-zero status it returned.</param>
        public OcuvexException(string export, int status)
            : base(string.Format("{0} returned status {1} ({2}: {3})", export, status,
                                 NameOf(status), MeaningOf(status)))
        {
            Export = export;
            Status = status;
        }

        /// <summary>The status number the export returned.</summary>
        public int Status { get; }

        /// <summary>The status as an <see cref="Ocuvex.ErrorCode"/> value.</summary>
        public ErrorCode Code => (ErrorCode)Status;

        /// <summary>The name of the export that returned the status.</summary>
        public string Export { get; }

        /// <summary>The header's name of a status ("OCUVEX_NO_DATA" for 2), or "unknown status"
        /// for a number outside the table.</summary>
        /// <param name="status">A status number.</param>
        public static string NameOf(int status)
        {
            if (!Meanings.ContainsKey(status)) return "unknown status";
            return "OCUVEX_" + ScreamingName(((ErrorCode)status).ToString());
        }

        /// <summary>The meaning of a status as the header gives it, or "not in the library's
        /// table".</summary>
        /// <param name="status">A status number.</param>
        public static string MeaningOf(int status)
        {
            string meaning;
            return Meanings.TryGetValue(status, out meaning) ? meaning : "not in the library's table";
        }

        /// <summary>The exception of a status: the subclass of its number, or
        /// <see cref="OcuvexException"/> itself for a number without one.</summary>
        /// <param name="export">The export that returned the status.</param>
        /// <param name="status">The non-zero status.</param>
        public static OcuvexException For(string export, int status)
        {
            switch (status) {
                case -1: return new InvalidSettingsException(export);
                case 1: return new OperationException(export);
                case 2: return new NoDataException(export);
                case 3: return new FileWriteException(export);
                case 4: return new SizeOrMemoryException(export);
                case 5: return new PixelTypeException(export);
                case 6: return new TypeChangedException(export);
                case 7: return new NotType0Exception(export);
                case 8: return new MaskSizeException(export);
                case 9: return new NoCameraException(export);
                case 10: return new PointOutsideException(export);
                case 11: return new BadWeightException(export);
                case 12: return new TypeMismatchException(export);
                case 13: return new RectOutsideException(export);
                case 14: return new MultiChannelException(export);
                case 15: return new NoContourException(export);
                case 16: return new SizeMismatchException(export);
                case 17: return new NoWriterException(export);
                case 19: return new NoVideoFileException(export);
                case 20: return new BadHandleException(export);
                case 21: return new BadParameterException(export);
                case 22: return new UnsupportedTypeException(export);
                default: return new OcuvexException(export, status);
            }
        }

        /// <summary>Throw the exception of a non-zero status; nothing for 0.</summary>
        /// <param name="export">The export that returned the status.</param>
        /// <param name="status">Its status.</param>
        public static void Check(string export, int status)
        {
            if (status != 0) throw For(export, status);
        }

        // "BadSizeOrMemory" -> "BAD_SIZE_OR_MEMORY", "NotType0" -> "NOT_TYPE_0".
        static string ScreamingName(string pascal)
        {
            var text = new System.Text.StringBuilder();
            for (int i = 0; i < pascal.Length; i++) {
                char c = pascal[i];
                bool boundary = i > 0 && (char.IsUpper(c) || (char.IsDigit(c) && !char.IsDigit(pascal[i - 1])));
                if (boundary) text.Append('_');
                text.Append(char.ToUpperInvariant(c));
            }
            return text.ToString();
        }
    }

    /// <summary>Status -1: calibration settings invalid; no window was opened.</summary>
    public class InvalidSettingsException : OcuvexException
    {
        /// <summary>Status -1 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public InvalidSettingsException(string export) : base(export, -1) {}
    }

    /// <summary>Status 1: an error inside the operation, caught; or not calibrated.</summary>
    public class OperationException : OcuvexException
    {
        /// <summary>Status 1 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public OperationException(string export) : base(export, 1) {}
    }

    /// <summary>Status 2: no data: empty input, empty result, nothing written back, or a file not
    /// read.</summary>
    public class NoDataException : OcuvexException
    {
        /// <summary>Status 2 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public NoDataException(string export) : base(export, 2) {}
    }

    /// <summary>Status 3: an image file could not be written.</summary>
    public class FileWriteException : OcuvexException
    {
        /// <summary>Status 3 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public FileWriteException(string export) : base(export, 3) {}
    }

    /// <summary>Status 4: width or height not positive, or no memory.</summary>
    public class SizeOrMemoryException : OcuvexException
    {
        /// <summary>Status 4 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public SizeOrMemoryException(string export) : base(export, 4) {}
    }

    /// <summary>Status 5: pixel type not one of 0, 2, 5, 6, 16.</summary>
    public class PixelTypeException : OcuvexException
    {
        /// <summary>Status 5 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public PixelTypeException(string export) : base(export, 5) {}
    }

    /// <summary>Status 6: the filtered image's type differs from the caller's type value (the
    /// image was filtered all the same).</summary>
    public class TypeChangedException : OcuvexException
    {
        /// <summary>Status 6 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public TypeChangedException(string export) : base(export, 6) {}
    }

    /// <summary>Status 7: image is not of pixel type 0.</summary>
    public class NotType0Exception : OcuvexException
    {
        /// <summary>Status 7 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public NotType0Exception(string export) : base(export, 7) {}
    }

    /// <summary>Status 8: mask size differs from image size.</summary>
    public class MaskSizeException : OcuvexException
    {
        /// <summary>Status 8 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public MaskSizeException(string export) : base(export, 8) {}
    }

    /// <summary>Status 9: camera not opened, or no frame from it.</summary>
    public class NoCameraException : OcuvexException
    {
        /// <summary>Status 9 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public NoCameraException(string export) : base(export, 9) {}
    }

    /// <summary>Status 10: a contour point lies outside the image. The library still produced
    /// the mask and its measures: <see cref="Image"/> and <see cref="Measures"/> hold them (the
    /// catcher owns <see cref="Image"/> and disposes it).</summary>
    public class PointOutsideException : OcuvexException
    {
        /// <summary>Status 10 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public PointOutsideException(string export) : base(export, 10) {}

        /// <summary>The mask the library produced all the same (null where no mask was
        /// made).</summary>
        public Image Image { get; internal set; }

        /// <summary>The bounding rectangle, area and length the library produced all the
        /// same.</summary>
        public ContourMeasures Measures { get; internal set; }
    }

    /// <summary>Status 11: a blending weight outside 0 to 1.</summary>
    public class BadWeightException : OcuvexException
    {
        /// <summary>Status 11 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public BadWeightException(string export) : base(export, 11) {}
    }

    /// <summary>Status 12: the two images' pixel types (or channel counts) differ.</summary>
    public class TypeMismatchException : OcuvexException
    {
        /// <summary>Status 12 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public TypeMismatchException(string export) : base(export, 12) {}
    }

    /// <summary>Status 13: rectangle not inside the image.</summary>
    public class RectOutsideException : OcuvexException
    {
        /// <summary>Status 13 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public RectOutsideException(string export) : base(export, 13) {}
    }

    /// <summary>Status 14: image has more than one channel.</summary>
    public class MultiChannelException : OcuvexException
    {
        /// <summary>Status 14 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public MultiChannelException(string export) : base(export, 14) {}
    }

    /// <summary>Status 15: no contour found.</summary>
    public class NoContourException : OcuvexException
    {
        /// <summary>Status 15 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public NoContourException(string export) : base(export, 15) {}
    }

    /// <summary>Status 16: the two images' sizes differ.</summary>
    public class SizeMismatchException : OcuvexException
    {
        /// <summary>Status 16 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public SizeMismatchException(string export) : base(export, 16) {}
    }

    /// <summary>Status 17: video writer not created, or no writer given.</summary>
    public class NoWriterException : OcuvexException
    {
        /// <summary>Status 17 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public NoWriterException(string export) : base(export, 17) {}
    }

    /// <summary>Status 19: video file not opened.</summary>
    public class NoVideoFileException : OcuvexException
    {
        /// <summary>Status 19 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public NoVideoFileException(string export) : base(export, 19) {}
    }

    /// <summary>Status 20: the handle does not name a live object of the library, or its image
    /// does not fit its buffer.</summary>
    public class BadHandleException : OcuvexException
    {
        /// <summary>Status 20 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public BadHandleException(string export) : base(export, 20) {}
    }

    /// <summary>Status 21: a by-value parameter outside the range its export documents.</summary>
    public class BadParameterException : OcuvexException
    {
        /// <summary>Status 21 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public BadParameterException(string export) : base(export, 21) {}
    }

    /// <summary>Status 22: the image's pixel type is one of the five, but this export does not
    /// take it.</summary>
    public class UnsupportedTypeException : OcuvexException
    {
        /// <summary>Status 22 of <paramref name="export"/>.</summary>
        /// <param name="export">The export that returned it.</param>
        public UnsupportedTypeException(string export) : base(export, 22) {}
    }
}
