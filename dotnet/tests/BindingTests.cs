using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;
using System.Xml.Linq;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // The native layer against include/ocuvex.h, and the project file against the sources that
    // the Mono build compiles.
    [TestFixture]
    public class BindingTests
    {
        static string Header => File.ReadAllText(Paths.Of("include", "ocuvex.h"));

        static string WithoutComments(string c) =>
            Regex.Replace(Regex.Replace(c, @"/\*.*?\*/", " ", RegexOptions.Singleline), @"//[^\n]*",
                          " ");

        // name -> the kinds of its arguments, in order.
        static Dictionary<string, string[]> HeaderExports()
        {
            var exports = new Dictionary<string, string[]>();
            var declaration = new Regex(@"OCUVEX_API\s+int32_t\s+OCUVEX_CALL\s+(\w+)\s*\(([^)]*)\)\s*;");
            foreach (Match m in declaration.Matches(WithoutComments(Header))) {
                string list = Regex.Replace(m.Groups[2].Value, @"\s+", " ").Trim();
                string[] arguments = list == "void" || list == "" ? new string[0] : list.Split(',');
                exports.Add(m.Groups[1].Value, arguments.Select(CKind).ToArray());
            }
            return exports;
        }

        static string CKind(string argument)
        {
            string text = argument.Trim();
            // Drop the argument's name: the last identifier.
            string type = Regex.Replace(text, @"\s*\b\w+$", "").Replace(" *", "*").Trim();
            type = Regex.Replace(type, @"^const\s+", "");
            switch (type) {
                case "ImageHandle*":
                case "StreamHandle*":
                case "WriterHandle*":
                case "int64_t*": return "int64*";
                case "int32_t*":
                case "PixelType*": return "int32*";
                case "uint16_t*": return "uint16*";
                case "double*": return "double*";
                case "char*": return "text";
                case "void*": return "address";
                case "int32_t":
                case "PixelType": return "int32";
                case "double": return "double";
                default: throw new InvalidOperationException("a C type without a kind: " + text);
            }
        }

        static string CSharpKind(ParameterInfo parameter)
        {
            Type t = parameter.ParameterType;
            if (t.IsByRef) {
                Type e = t.GetElementType();
                if (e == typeof(long)) return "int64*";
                if (e == typeof(int)) return "int32*";
                if (e == typeof(ushort)) return "uint16*";
                if (e == typeof(double)) return "double*";
            }
            if (t == typeof(int[])) return "int32*";
            if (t == typeof(double[])) return "double*";
            if (t == typeof(byte[])) return "text";
            if (t == typeof(IntPtr)) return "address";
            if (t == typeof(int)) return "int32";
            if (t == typeof(double)) return "double";
            return "unmatched " + t.Name;
        }

        static Dictionary<string, MethodInfo> NativeExports() =>
            typeof(Native).GetMethods(BindingFlags.Public | BindingFlags.Static)
                .Where(m => (m.Attributes & MethodAttributes.PinvokeImpl) != 0)
                .ToDictionary(m => m.Name);

        [Test]
        public void TheNativeLayerDeclaresEveryExportOfTheHeaderAndNoOther()
        {
            var header = HeaderExports();
            // Every declaration was read: each export has its function-pointer type.
            var typedefs = Regex.Matches(Header, @"typedef\s+int32_t\s*\(OCUVEX_CALL\s*\*\s*ocuvex_(\w+)_fn\)")
                               .Cast<Match>().Select(m => m.Groups[1].Value);
            CollectionAssert.AreEquivalent(typedefs, header.Keys, "exports found in the header");
            var script = File.ReadAllText(Paths.Of("src", "ocuvex.map"));
            var exported = Regex.Matches(script, @"^\s+(\w+);", RegexOptions.Multiline)
                               .Cast<Match>().Select(m => m.Groups[1].Value);
            CollectionAssert.AreEquivalent(exported, header.Keys, "the version script's exports");
            CollectionAssert.AreEquivalent(header.Keys, NativeExports().Keys);
        }

        [Test]
        public void EveryDeclarationHasTheHeadersArgumentCountAndKindsAndIsCdecl()
        {
            var native = NativeExports();
            foreach (var export in HeaderExports()) {
                MethodInfo method = native[export.Key];
                string[] kinds = method.GetParameters().Select(CSharpKind).ToArray();
                Assert.AreEqual(export.Value, kinds, export.Key + ": argument kinds");
                Assert.AreEqual(typeof(int), method.ReturnType, export.Key + ": result");
                var import = (DllImportAttribute)method.GetCustomAttributes(
                    typeof(DllImportAttribute), false).Single();
                Assert.AreEqual("ocuvex", import.Value, export.Key);
                Assert.AreEqual(CallingConvention.Cdecl, import.CallingConvention, export.Key);
                Assert.AreEqual(export.Key, import.EntryPoint ?? method.Name, export.Key);
            }
        }

        [Test]
        public void HandlesAreSixtyFourBitInEveryProcessAndNoDeclarationUsesAPointerSizedHandle()
        {
            // The only pointer-sized arguments are the value arrays of setValues and getValues.
            var addresses = NativeExports().Values
                .SelectMany(m => m.GetParameters().Where(p => p.ParameterType == typeof(IntPtr))
                                     .Select(p => m.Name + "." + p.Name));
            CollectionAssert.AreEquivalent(new[] { "setValues.values", "getValues.values" },
                                           addresses);
        }

        [Test]
        public void TheStatusTableIsTheHeadersErrorCodeEnum()
        {
            string body = Regex.Match(Header, @"enum\s+ErrorCode\s*\{(.*?)\};", RegexOptions.Singleline)
                              .Groups[1].Value;
            var entry = new Regex(@"OCUVEX_(\w+)\s*=\s*(-?\d+)\s*,?\s*/\*\*<(.*?)\*/",
                                  RegexOptions.Singleline);
            var numbers = new List<int>();
            foreach (Match m in entry.Matches(body)) {
                string name = m.Groups[1].Value;
                int number = int.Parse(m.Groups[2].Value);
                string meaning = Regex.Replace(m.Groups[3].Value, @"\s+", " ").Trim();
                numbers.Add(number);
                Assert.AreEqual("OCUVEX_" + name, OcuvexException.NameOf(number));
                Assert.AreEqual(meaning, OcuvexException.MeaningOf(number), name);
                ErrorCode code;
                Assert.IsTrue(Enum.TryParse(Pascal(name), out code), name);
                Assert.AreEqual(number, (int)code, name);
            }
            Assert.AreEqual(23, numbers.Count, "status codes found in the header");
            CollectionAssert.AreEquivalent(numbers, Enum.GetValues(typeof(ErrorCode)).Cast<ErrorCode>().Select(c => (int)c));
        }

        // "BAD_SIZE_OR_MEMORY" -> "BadSizeOrMemory", "NOT_TYPE_0" -> "NotType0".
        static string Pascal(string screaming) =>
            string.Concat(screaming.Split('_').Select(
                w => w.Substring(0, 1) + w.Substring(1).ToLowerInvariant()));

        [Test]
        public void TheProjectFileCompilesTheSameSourcesAsTheMonoBuild()
        {
            string folder = Paths.Of("dotnet", "Ocuvex.Net");
            XDocument project = XDocument.Load(Path.Combine(folder, "Ocuvex.Net.csproj"));
            var listed = project.Descendants("Compile").Select(c => (string)c.Attribute("Include"));
            string compiled = Path.Combine(Path.GetDirectoryName(typeof(Image).Assembly.Location),
                                           "Ocuvex.Net.sources");
            var built = File.ReadAllLines(compiled).Where(l => l.Length > 0).Select(Path.GetFileName);
            CollectionAssert.AreEquivalent(built, listed);
            CollectionAssert.AreEquivalent(
                Directory.GetFiles(folder, "*.cs").Select(Path.GetFileName), listed);
            Assert.AreEqual("netstandard2.0",
                            project.Descendants("TargetFramework").Single().Value);
            Assert.AreEqual("Microsoft.NET.Sdk", (string)project.Root.Attribute("Sdk"));
            Assert.AreEqual("Ocuvex.Net", project.Descendants("AssemblyName").Single().Value);
            Assert.AreEqual("Ocuvex.Net", typeof(Image).Assembly.GetName().Name);
        }

        [Test]
        public void EveryPublicMemberHasItsDocumentationInTheXmlFile()
        {
            string file = Path.ChangeExtension(typeof(Image).Assembly.Location, ".xml");
            var documented = new HashSet<string>(
                XDocument.Load(file).Descendants("member").Select(m => (string)m.Attribute("name")));
            foreach (Type type in typeof(Image).Assembly.GetExportedTypes()) {
                Assert.IsTrue(documented.Contains("T:" + type.FullName), type.FullName);
                foreach (MethodInfo method in type.GetMethods(BindingFlags.Public |
                                                              BindingFlags.Instance |
                                                              BindingFlags.Static |
                                                              BindingFlags.DeclaredOnly)
                             .Where(m => !m.IsSpecialName)) {
                    string prefix = "M:" + type.FullName + "." + method.Name;
                    Assert.IsTrue(documented.Any(d => d == prefix || d.StartsWith(prefix + "(") ||
                                                      d.StartsWith(prefix + "``")),
                                  prefix);
                }
            }
        }
    }
}
