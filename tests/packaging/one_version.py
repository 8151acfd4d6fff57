"""One version and one licence: every place that carries the library's version takes the header's
(or derives it from the header), and every place that names the licence names the one of LICENSE,
the library's notice included.
    one_version.py SOURCE_DIR LIBRARY"""

import ctypes
import os
import re
import sys
import tomllib
import xml.etree.ElementTree as ET

root, library = sys.argv[1], sys.argv[2]
failures = []


def read(*parts):
    with open(os.path.join(root, *parts), encoding="utf-8") as f:
        return f.read()


def expect(what, found, wanted):
    if found != wanted:
        failures.append("%s: %r, not %r" % (what, found, wanted))


header = read("include", "ocuvex.h")
version = re.search(r'^#define OCUVEX_VERSION_STRING "([0-9.]+)"$', header, re.M).group(1)
parts = [re.search(r"^#define OCUVEX_VERSION_%s (\d+)$" % p, header, re.M).group(1)
         for p in ("MAJOR", "MINOR", "PATCH")]
expect("the header's version numbers", ".".join(parts), version)

# The places written by hand carry it; the others take it from the header when they are made.
constants = re.search(r'^VERSION_STRING = "([0-9.]+)"$', read("python", "ocuvex", "_constants.py"),
                      re.M)
expect("python/ocuvex/_constants.py", constants and constants.group(1), version)
project = ET.fromstring(read("dotnet", "Ocuvex.Net", "Ocuvex.Net.csproj"))
expect("the csproj's <Version>", project.findtext(".//Version"), version)
nuspec = "{http://schemas.microsoft.com/packaging/2013/05/nuspec.xsd}"
manifest = ET.fromstring(read("dotnet", "nuget", "Ocuvex.Net.nuspec"))
expect("the nuspec's version (filled in from the header)",
       manifest.findtext("%smetadata/%sversion" % (nuspec, nuspec)), "$version$")
pyproject = tomllib.loads(read("python", "pyproject.toml"))
expect("pyproject's version", (pyproject["project"].get("version"),
                               pyproject["project"].get("dynamic"),
                               pyproject["tool"]["setuptools"]["dynamic"]["version"]),
       (None, ["version"], {"attr": "ocuvex._constants.VERSION_STRING"}))
expect("the CMake project's version (from the header)",
       bool(re.search(r"project\(ocuvex VERSION \$\{OCUVEX_VERSION_MAJOR\}\.\$\{OCUVEX_VERSION_MINOR\}"
                      r"\.\$\{OCUVEX_VERSION_PATCH\}", read("CMakeLists.txt"))), True)
for script in ("package-windows", "package-dotnet", "package-python"):
    expect("scripts/%s takes the header's version" % script,
           "OCUVEX_VERSION_STRING" in read("scripts", script), True)
expect("dotnet/compile takes the header's version", "OCUVEX_VERSION_STRING" in
       read("dotnet", "compile"), True)
expect("the built library's file name", os.path.realpath(library).endswith(".so." + version), True)

# The licence: Apache-2.0 in LICENSE, the packages' metadata and the notice of the library.
licence = read("LICENSE")
expect("LICENSE", " ".join(licence.split()[:4]), "Apache License Version 2.0,")
expect("pyproject's licence", pyproject["project"]["license"], {"text": "Apache-2.0"})
node = manifest.find("%smetadata/%slicense" % (nuspec, nuspec))
expect("the nuspec's licence", (node.get("type"), node.text), ("expression", "Apache-2.0"))
notice = ctypes.create_string_buffer(41)
expect("copyright()", ctypes.CDLL(library).copyright(notice), 0)
text = notice.raw[:40].decode("latin-1")
expect("the notice's length", len(notice.value), 40)
expect("the notice", text.startswith("\xa9 ") and "Apache-2.0" in text and
       "rights reserved" not in text, True)
resource = re.search(r'set\(OCUVEX_NOTICE "([^"]*)"\)', read("cmake", "windows.cmake")).group(1)
decoded = re.sub(r"\\\\([0-7]{3})", lambda m: chr(int(m.group(1), 8)), resource)
expect("the DLL resource's notice", decoded, text)

if failures:
    sys.exit("one_version: version " + version + ":\n  " + "\n  ".join(failures))
print("one_version: %s everywhere; the notice \"%s\" names the licence of LICENSE" % (version, text))
