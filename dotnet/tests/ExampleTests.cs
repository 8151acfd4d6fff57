using System;
using System.Diagnostics;
using System.IO;
using System.Text.RegularExpressions;
using NUnit.Framework;
using Ocuvex;

namespace Ocuvex.Tests
{
    // The README's C# example, compiled and run as the README says.
    [TestFixture]
    public class ExampleTests : WithTemporaryFolder
    {
        static string Run(string program, string arguments, string workingDirectory, bool quiet)
        {
            var start = new ProcessStartInfo(program, arguments) {
                UseShellExecute = false, RedirectStandardOutput = true, RedirectStandardError = true,
                WorkingDirectory = workingDirectory,
                StandardOutputEncoding = System.Text.Encoding.UTF8,
            };
            // A UTF-8 console shows the notice's © as it is.
            start.EnvironmentVariables["LC_ALL"] = "C.UTF-8";
            start.EnvironmentVariables["MONO_PATH"] = Path.GetDirectoryName(typeof(Image).Assembly.Location);
            if (quiet) start.EnvironmentVariables["OCUVEX_LOG"] = "off";
            else start.EnvironmentVariables.Remove("OCUVEX_LOG");
            using (Process process = Process.Start(start)) {
                string error = null;
                process.ErrorDataReceived += (s, e) => error += e.Data;
                process.BeginErrorReadLine();
                string output = process.StandardOutput.ReadToEnd();
                Assert.IsTrue(process.WaitForExit(60000), program + " did not end");
                Assert.AreEqual(0, process.ExitCode, program + " " + arguments + ": " + output + error);
                return output;
            }
        }

        // One argument of a command line, whole even when its path has spaces.
        static string Quoted(string argument)
        {
            return "\"" + argument + "\"";
        }

        string CompiledExample()
        {
            string readme = File.ReadAllText(Paths.Of("README.md"));
            string section = readme.Substring(readme.IndexOf("\n## C#", StringComparison.Ordinal));
            string code = Regex.Match(section, "```csharp\n(.*?)```", RegexOptions.Singleline).Groups[1].Value;
            StringAssert.Contains("class Edges", code);
            File.WriteAllText(InFolder("Edges.cs"), code);
            string library = typeof(Image).Assembly.Location;
            Run("mcs", Quoted("-r:" + library) + " " + Quoted("-out:" + InFolder("Edges.exe")) + " " +
                Quoted(InFolder("Edges.cs")), Folder, true);
            return InFolder("Edges.exe");
        }

        static readonly string[] Printed = {
            "512x480 type 0 mean 26.4774 pixels 245760", "status 2", Library.Copyright, ""
        };

        [Test]
        public void TheReadmeExamplePrintsItsThreeLines()
        {
            string output = Run("mono", Quoted(CompiledExample()) + " examples/data/fruits.jpg", Paths.Project, true);
            Assert.AreEqual(string.Join("\n", Printed), output);
            StringAssert.Contains("\n    " + string.Join("\n    ", Printed, 0, 3) + "\n",
                                  File.ReadAllText(Paths.Of("README.md")), "the README shows them");
        }

        [Test]
        public void WithTheLibrarysOwnLinesTheExamplesLinesComeInTheSameOrder()
        {
            string output = Run("mono", Quoted(CompiledExample()) + " examples/data/fruits.jpg", Paths.Project, false);
            var own = Array.FindAll(output.Split('\n'), line => Array.IndexOf(Printed, line) >= 0 && line != "");
            Assert.AreEqual(new[] { Printed[0], Printed[1], Printed[2] }, own);
            StringAssert.Contains("pointer to read from", output);
        }
    }
}
