using System;
using System.IO;
using System.Runtime.InteropServices;

namespace Ocuvex
{
    /// <summary>Finds the native library of the process's type before the first call.</summary>
    /// <remarks>
    /// A .NET Framework program gets both Windows DLLs from the NuGet package, in <c>x86\</c> and
    /// <c>x64\</c> beside it (the package's build targets copy them), since it does not read the
    /// package's <c>runtimes\</c> folders. Loading the one of the process's type by its full path
    /// makes Windows hand that module to every later <c>DllImport</c> of Ocuvex.dll. Where no such
    /// folder exists (.NET Core, which resolves <c>runtimes\win-*\native</c> itself, a DLL beside
    /// the program, Mono on Linux) nothing is loaded here and the usual search applies.
    /// </remarks>
    public static class NativeLoader
    {
        static readonly object gate = new object();
        static bool done;

        /// <summary>The subfolder that holds the DLL of a process of that pointer size:
        /// <c>x64</c> for 8 bytes, <c>x86</c> for 4.</summary>
        /// <param name="pointerSize">The process's pointer size in bytes
        /// (<see cref="IntPtr.Size"/>).</param>
        public static string Subfolder(int pointerSize) => pointerSize == 8 ? "x64" : "x86";

        /// <summary>Where the DLL of this process's type lies below a program folder:
        /// <c>folder\x86\Ocuvex.dll</c> or <c>folder\x64\Ocuvex.dll</c>.</summary>
        /// <param name="folder">The program's folder.</param>
        /// <param name="pointerSize">The process's pointer size in bytes.</param>
        public static string PathBelow(string folder, int pointerSize) =>
            Path.Combine(Path.Combine(folder, Subfolder(pointerSize)), "Ocuvex.dll");

        /// <summary>On Windows, loads <c>x86\Ocuvex.dll</c> or <c>x64\Ocuvex.dll</c> (the
        /// process's type) from the folder of this assembly or of the application, when there is
        /// one; returns the path loaded, or null when none was (then the usual search finds the
        /// library). Runs once; the binding calls it before its first export.</summary>
        public static string Load()
        {
            lock (gate) {
                if (done) return loaded;
                done = true;
                if (Environment.OSVersion.Platform != PlatformID.Win32NT) return null;
                foreach (string folder in new[] { AssemblyFolder(),
                                                  AppDomain.CurrentDomain.BaseDirectory }) {
                    if (string.IsNullOrEmpty(folder)) continue;
                    string path = PathBelow(folder, IntPtr.Size);
                    if (File.Exists(path) && LoadLibraryW(path) != IntPtr.Zero) {
                        loaded = path;
                        break;
                    }
                }
                return loaded;
            }
        }

        static string loaded;

        static string AssemblyFolder()
        {
            string location = typeof(NativeLoader).Assembly.Location;
            return string.IsNullOrEmpty(location) ? null : Path.GetDirectoryName(location);
        }

        [DllImport("kernel32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
        static extern IntPtr LoadLibraryW(string path);
    }

    public static partial class Native
    {
        // Before the first export of any of the declarations: the DLL of the process's type.
        static Native()
        {
            NativeLoader.Load();
        }
    }
}
