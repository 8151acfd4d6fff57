#!/usr/bin/env bash
# Opens the NuGet package and checks it: its files (the notices generically: every one the
# Windows dependencies keep), the package's own parts, the manifest's id, version, licence and
# readme, the .NET Framework targets, each DLL for its process type, the assembly's versions, and
# a Mono program compiled against the package's lib/ assembly that runs with the Linux library.
#   nuget.sh PACKAGE.nupkg SOURCE_DIR LIBRARY_DIR
set -euo pipefail
package=$1 root=$2 library_dir=$(cd "$3" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ocuvex-nuget.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "nuget: $*" >&2; exit 1; }
version=$(sed -n 's/^#define OCUVEX_VERSION_STRING "\([0-9.]*\)"$/\1/p' "$root/include/ocuvex.h")
[ "$(basename "$package")" = "Ocuvex.Net.$version.nupkg" ] \
  || fail "$(basename "$package") is not named for version $version"

licences=()
for arch in i686 x86_64; do
  for file in "$(cat "$root/build/windows-$arch/dependencies")"/licences/*; do
    licences+=("licences/$(basename "$file")")
  done
done
licences+=(licences/zlib.txt licences/MinGW-w64-runtime.txt licences/tesseract-ocr-eng.txt)
unzip -q "$package" -d "$scratch/package"

/usr/bin/python3 - "$package" "$root" "$version" "${licences[@]}" <<'PY'
import os, re, struct, sys, zipfile
import xml.etree.ElementTree as ET

package, root, version, licences = sys.argv[1], sys.argv[2], sys.argv[3], set(sys.argv[4:])

def fail(message):
    sys.exit("nuget: " + message)

archive = zipfile.ZipFile(package)
names = set(archive.namelist())
properties = [n for n in names if n.startswith("package/services/metadata/core-properties/")]
if len(properties) != 1 or not properties[0].endswith(".psmdcp"):
    fail("core properties: %s" % properties)
expected = {"Ocuvex.Net.nuspec", "[Content_Types].xml", "_rels/.rels", properties[0],
            "lib/netstandard2.0/Ocuvex.Net.dll", "lib/netstandard2.0/Ocuvex.Net.xml",
            "runtimes/win-x86/native/Ocuvex.dll", "runtimes/win-x64/native/Ocuvex.dll",
            "build/Ocuvex.Net.targets", "README.md", "LICENSE.txt"} | licences
if names != expected:
    fail("holds %s, lacks %s" % (sorted(names - expected), sorted(expected - names)))

# The packaging parts: a content type for every file, the relationships to parts that exist.
types = ET.fromstring(archive.read("[Content_Types].xml"))
ns = "{http://schemas.openxmlformats.org/package/2006/content-types}"
defaults = {d.get("Extension") for d in types.iter(ns + "Default")}
for name in names - {"[Content_Types].xml"}:
    extension = os.path.splitext(name)[1][1:] or os.path.basename(name)[1:]
    if extension not in defaults:
        fail("no content type for " + name)
rels = ET.fromstring(archive.read("_rels/.rels"))
targets = {r.get("Type").rsplit("/", 1)[1]: r.get("Target").lstrip("/") for r in rels}
if targets != {"manifest": "Ocuvex.Net.nuspec", "core-properties": properties[0]}:
    fail("_rels/.rels names %s" % targets)
core = archive.read(properties[0]).decode()
if "<version>%s</version>" % version not in core or "<dc:identifier>Ocuvex.Net<" not in core:
    fail("core properties: " + core)

# The manifest.
manifest = ET.fromstring(archive.read("Ocuvex.Net.nuspec"))
nuspec = "{http://schemas.microsoft.com/packaging/2013/05/nuspec.xsd}"
metadata = manifest.find(nuspec + "metadata")
value = lambda tag: metadata.findtext(nuspec + tag)
if (value("id"), value("version"), value("readme")) != ("Ocuvex.Net", version, "README.md"):
    fail("nuspec id/version/readme: %s %s %s" % (value("id"), value("version"), value("readme")))
licence = metadata.find(nuspec + "license")
if licence is None or (licence.get("type"), licence.text) != ("expression", "Apache-2.0"):
    fail("nuspec licence is not the expression Apache-2.0")
groups = [g.get("targetFramework") for g in metadata.iter(nuspec + "group")]
if groups != [".NETStandard2.0"]:
    fail("nuspec dependency groups: %s" % groups)
with open(os.path.join(root, "LICENSE"), "rb") as f:
    if archive.read("LICENSE.txt") != f.read():
        fail("LICENSE.txt is not the project's LICENSE")
with open(os.path.join(root, "dotnet", "nuget", "README.md"), "rb") as f:
    if archive.read("README.md") != f.read():
        fail("README.md is not dotnet/nuget/README.md")

# The .NET Framework targets: both DLLs of the package, into x86\ and x64\, only there.
msbuild = "{http://schemas.microsoft.com/developer/msbuild/2003}"
project = ET.fromstring(archive.read("build/Ocuvex.Net.targets"))
groups = project.findall(msbuild + "ItemGroup")
if len(groups) != 1 or groups[0].get("Condition") != \
        "'$(TargetFrameworkIdentifier)' == '.NETFramework'":
    fail("the targets' items are not for .NET Framework projects alone")
copies = {}
for item in groups[0].findall(msbuild + "None"):
    include = item.get("Include").replace("$(MSBuildThisFileDirectory)", "build\\")
    part = os.path.normpath(include.replace("\\", "/"))
    if part not in names:
        fail("the targets copy %s, which the package lacks" % include)
    if item.findtext(msbuild + "CopyToOutputDirectory") != "PreserveNewest":
        fail("the targets do not copy " + include)
    copies[item.findtext(msbuild + "Link")] = part
if copies != {"x86\\Ocuvex.dll": "runtimes/win-x86/native/Ocuvex.dll",
              "x64\\Ocuvex.dll": "runtimes/win-x64/native/Ocuvex.dll"}:
    fail("the targets copy %s" % copies)

# Each DLL for its process type, the one of its build.
for part, build, machine in (("runtimes/win-x86/native/Ocuvex.dll", "i686", 0x14C),
                             ("runtimes/win-x64/native/Ocuvex.dll", "x86_64", 0x8664)):
    data = archive.read(part)
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0" or struct.unpack_from("<H", data, offset + 4)[0] != machine:
        fail("%s is not for PE machine %#x" % (part, machine))
    with open(os.path.join(root, "build", "windows-" + build, "Ocuvex.dll"), "rb") as f:
        if data != f.read():
            fail("%s is not build/windows-%s/Ocuvex.dll" % (part, build))
print("nuget: %d files; Ocuvex.Net %s, Apache-2.0, README.md; targets for .NET Framework" % (
    len(names), version))
PY

# A host as a user writes it, compiled against the package's assembly only.
mkdir -p "$scratch/host"
cat > "$scratch/host/Host.cs" <<'CS'
using System;
using System.Reflection;
using Ocuvex;

class Host
{
    static int Main()
    {
        Assembly binding = typeof(Image).Assembly;
        Console.WriteLine("assembly {0}", binding.GetName().Version);
        Console.WriteLine("file {0}",
            binding.GetCustomAttribute<AssemblyFileVersionAttribute>().Version);
        Console.WriteLine("informational {0}",
            binding.GetCustomAttribute<AssemblyInformationalVersionAttribute>().InformationalVersion);
        using (Image image = Image.FromArray(new byte[,] { { 0, 0, 0, 0 }, { 0, 255, 255, 0 },
                                                          { 0, 255, 255, 0 }, { 0, 0, 0, 0 } }))
        {
            image.Canny(50, 150);
            Console.WriteLine("edges {0}x{1} type {2} pixels {3}", image.Width, image.Height,
                              (int)image.PixelType, image.Statistics().PixelCount);
        }
        Console.WriteLine("preloaded {0}", NativeLoader.Load() ?? "none");
        Console.WriteLine("notice {0}", Library.Copyright);
        return 0;
    }
}
CS
lib=$scratch/package/lib/netstandard2.0
mcs -nologo -r:"$lib/Ocuvex.Net.dll" -out:"$scratch/host/Host.exe" "$scratch/host/Host.cs"
cp "$lib/Ocuvex.Net.dll" "$scratch/host/"
output=$(cd "$scratch/host" && OCUVEX_LOG=off LD_LIBRARY_PATH="$library_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  mono Host.exe) || fail "the Mono host failed: $output"
expected="assembly $version.0
file $version.0
informational $version
edges 4x4 type 0 pixels 16
preloaded none"
# The notice names the package's licence.
echo "$output" | grep -q '^notice © 2026 .*Apache-2\.0' || fail "the notice is not the library's: $output"
[ "$(echo "$output" | grep -v '^notice ')" = "$expected" ] || { diff <(echo "$expected") <(echo "$output") || true; fail "the Mono host printed otherwise"; }
echo "nuget: a Mono host compiled against lib/netstandard2.0/Ocuvex.Net.dll ran with $library_dir/libocuvex.so"
echo "nuget: $package checked"
