using System;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Text.RegularExpressions;
using System.Xml.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // The assembly as a package delivers it: the header's version everywhere, and the native
    // library of the process's type found before the first call.
    [TestFixture]
    public class PackageTests
    {
        static string HeaderVersion =>
            Regex.Match(File.ReadAllText(Paths.Of("include", "ocuvex.h")),
                        "^#define OCUVEX_VERSION_STRING \"([0-9.]+)\"", RegexOptions.Multiline)
                .Groups[1].Value;

        [Test]
        public void TheAssemblyAndTheProjectFileCarryTheHeadersVersion()
        {
            Assembly binding = typeof(Image).Assembly;
            string version = HeaderVersion;
            StringAssert.IsMatch(@"^\d+\.\d+\.\d+$", version);
            Assert.AreEqual(new Version(version + ".0"), binding.GetName().Version);
            Assert.AreEqual(version + ".0",
                            binding.GetCustomAttribute<AssemblyFileVersionAttribute>().Version);
            Assert.AreEqual(version, binding.GetCustomAttribute<AssemblyInformationalVersionAttribute>()
                                         .InformationalVersion);
            XDocument project = XDocument.Load(Paths.Of("dotnet", "Ocuvex.Net", "Ocuvex.Net.csproj"));
            Assert.AreEqual(version, project.Descendants("Version").Single().Value);
        }

        [TestCase(4, "x86")]
        [TestCase(8, "x64")]
        public void TheDllOfAProcessTypeLiesInItsSubfolder(int pointerSize, string folder)
        {
            Assert.AreEqual(folder, NativeLoader.Subfolder(pointerSize));
            Assert.AreEqual(Path.Combine(Path.Combine("program", folder), "Ocuvex.dll"),
                            NativeLoader.PathBelow("program", pointerSize));
        }

        [Test]
        public void TheLoaderHasRunByTheFirstCallAndLoadsNothingOutsideWindows()
        {
            Native.WinWORD(1, out ushort _);
            FieldInfo done = typeof(NativeLoader).GetField("done", BindingFlags.NonPublic |
                                                                   BindingFlags.Static);
            Assert.IsTrue((bool)done.GetValue(null), "the first export ran before the loader");
            if (Environment.OSVersion.Platform != PlatformID.Win32NT)
                Assert.IsNull(NativeLoader.Load());
        }
    }
}
