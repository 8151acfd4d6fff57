using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Ocuvex
{
    /// <summary>The library's information exports.</summary>
    public static class Library
    {
        /// <summary>The library notice (40 characters), decoded as Latin-1 from the bytes the
        /// library writes (copyright).</summary>
        public static string Copyright
        {
            get {
                var text = new byte[41];
                OcuvexException.Check("copyright", Native.copyright(text));
                return Text.FromLatin1(text);
            }
        }

        /// <summary>Twice value, cut to its low 16 bits (WinWORD, which reports no
        /// status).</summary>
        /// <param name="value">Any 32-bit value.</param>
        public static ushort WinWord(int value)
        {
            int returned;
            return WinWord(value, out returned);
        }

        /// <summary>Twice value, cut to its low 16 bits (WinWORD); <paramref name="returned"/>
        /// receives what the export returned, which is value itself.</summary>
        /// <param name="value">Any 32-bit value.</param>
        /// <param name="returned">The export's return value.</param>
        public static ushort WinWord(int value, out int returned)
        {
            ushort result;
            returned = Native.WinWORD(value, out result);
            return result;
        }

        /// <summary>The reserved entry point opticalCharacterRecognition: it always returns 1,
        /// so this always throws <see cref="OperationException"/>.</summary>
        public static void OpticalCharacterRecognition()
        {
            OcuvexException.Check("opticalCharacterRecognition",
                                  Native.opticalCharacterRecognition());
        }
    }

    /// <summary>FourCC codec codes (fourCCStringToInt, fourCCIntToString).</summary>
    public static class Fourcc
    {
        /// <summary>The code of a codec text: its first four characters packed first character
        /// lowest ("MJPG", "XVID"...); "0" gives 0 and "-1" gives -1.</summary>
        /// <param name="text">The codec text (Latin-1 characters).</param>
        public static int ToCode(string text)
        {
            if (text == null) throw new ArgumentNullException(nameof(text));
            int code;
            OcuvexException.Check("fourCCStringToInt",
                                  Native.fourCCStringToInt(Text.ToLatin1(text), out code));
            return code;
        }

        /// <summary>The text of a code: its bytes lowest first up to the first zero byte; 0 gives
        /// "0" and -1 gives "-1".</summary>
        /// <param name="code">A FourCC code.</param>
        public static string ToText(int code)
        {
            var buffer = new byte[5];
            OcuvexException.Check("fourCCIntToString", Native.fourCCIntToString(buffer, ref code));
            return Text.FromLatin1(buffer);
        }
    }

    // The texts that cross the interface: zero-terminated bytes.
    static class Text
    {
        // The library's own texts are Latin-1: each byte is the character of the same number.
        internal static string FromLatin1(byte[] bytes)
        {
            var text = new StringBuilder();
            foreach (byte b in bytes) {
                if (b == 0) break;
                text.Append((char)b);
            }
            return text.ToString();
        }

        internal static byte[] ToLatin1(string text)
        {
            var bytes = new byte[text.Length + 1];
            for (int i = 0; i < text.Length; i++) {
                if (text[i] > 255)
                    throw new ArgumentException("a codec or pattern text is Latin-1: '" + text +
                                                "' is not");
                bytes[i] = (byte)text[i];
            }
            return bytes;
        }

        // A path as the C runtime's narrow file functions take it: the runtime's own conversion
        // (the ANSI code page on Windows, UTF-8 elsewhere), so non-ASCII names reach the same file.
        internal static byte[] Path(string path)
        {
            if (path == null) throw new ArgumentNullException(nameof(path));
            if (path.IndexOf('\0') >= 0)
                throw new ArgumentException("a path holds no zero character", nameof(path));
            IntPtr native = Marshal.StringToHGlobalAnsi(path);
            try {
                int length = 0;
                while (Marshal.ReadByte(native, length) != 0) length++;
                var bytes = new byte[length + 1];
                Marshal.Copy(native, bytes, 0, length);
                return bytes;
            } finally {
                Marshal.FreeHGlobal(native);
            }
        }
    }
}
