"""Checks the binding's wheels: named for the header's version and their platform, the package's
files as the source tree has them (and for Windows the DLL of the process type, from its build),
the licence, the metadata, and a RECORD that matches every file.
    check_wheels.py SOURCE_DIR WHEEL..."""

import base64
import hashlib
import os
import re
import struct
import sys
import zipfile

# Wheel platform -> (Windows build, the PE machine of its DLL).
WINDOWS = {"win32": ("i686", 0x14C), "win_amd64": ("x86_64", 0x8664)}


def fail(wheel, message):
    sys.exit("check_wheels: %s: %s" % (os.path.basename(wheel), message))


def fields(text):
    """The 'Key: value' lines of a metadata file (its header, before the description)."""
    result = {}
    for line in text.split("\n\n", 1)[0].splitlines():
        key, _, value = line.partition(": ")
        result.setdefault(key, []).append(value)
    return result


def pe_machine(data):
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", data, offset + 4)[0]


def check(root, wheel, version):
    match = re.fullmatch(r"ocuvex-([0-9.]+)-py3-none-(\w+)\.whl", os.path.basename(wheel))
    if not match or match.group(1) != version:
        fail(wheel, "not named ocuvex-%s-py3-none-<platform>.whl" % version)
    platform = match.group(2)
    if platform != "any" and platform not in WINDOWS:
        fail(wheel, "platform %s is none the package makes" % platform)
    info = "ocuvex-%s.dist-info/" % version
    source = os.path.join(root, "python", "ocuvex")
    expected = {"ocuvex/" + name for name in os.listdir(source)
                if name.endswith(".py") or name == "py.typed"}
    if platform != "any":
        expected.add("ocuvex/Ocuvex.dll")
    expected |= {info + name for name in ("LICENSE", "METADATA", "WHEEL", "RECORD",
                                          "top_level.txt")}
    with zipfile.ZipFile(wheel) as archive:
        names = set(archive.namelist())
        if names != expected:
            fail(wheel, "holds %s, lacks %s" % (sorted(names - expected), sorted(expected - names)))
        for name in names:
            if name.startswith("ocuvex/") and name != "ocuvex/Ocuvex.dll":
                with open(os.path.join(source, name[len("ocuvex/"):]), "rb") as original:
                    if archive.read(name) != original.read():
                        fail(wheel, name + " differs from python/" + name)
        with open(os.path.join(root, "LICENSE"), "rb") as licence:
            if archive.read(info + "LICENSE") != licence.read():
                fail(wheel, "its LICENSE is not the project's")
        metadata = fields(archive.read(info + "METADATA").decode("utf-8"))
        for key, value in (("Name", "ocuvex"), ("Version", version), ("License", "Apache-2.0"),
                           ("Requires-Dist", "numpy")):
            if metadata.get(key) != [value]:
                fail(wheel, "METADATA %s is %s, not %s" % (key, metadata.get(key), value))
        tags = fields(archive.read(info + "WHEEL").decode("utf-8"))
        pure = "true" if platform == "any" else "false"
        if tags.get("Tag") != ["py3-none-" + platform] or tags.get("Root-Is-Purelib") != [pure]:
            fail(wheel, "WHEEL says %s" % tags)
        if platform != "any":
            build, machine = WINDOWS[platform]
            dll = archive.read("ocuvex/Ocuvex.dll")
            if pe_machine(dll) != machine:
                fail(wheel, "Ocuvex.dll is not for PE machine %#x" % machine)
            with open(os.path.join(root, "build", "windows-" + build, "Ocuvex.dll"), "rb") as built:
                if dll != built.read():
                    fail(wheel, "Ocuvex.dll is not build/windows-%s/Ocuvex.dll" % build)
        recorded = set()
        for line in archive.read(info + "RECORD").decode("utf-8").splitlines():
            name, digest, size = line.rsplit(",", 2)
            recorded.add(name)
            if name == info + "RECORD":
                continue
            data = archive.read(name)
            hashed = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
            if digest != "sha256=" + hashed.decode() or int(size) != len(data):
                fail(wheel, "RECORD's entry of %s does not match it" % name)
        if recorded != names:
            fail(wheel, "RECORD lists %s" % sorted(recorded ^ names))
    print("check_wheels: %s: %d files, version %s, platform %s" % (
        os.path.basename(wheel), len(names), version, platform))


def main():
    root, wheels = sys.argv[1], sys.argv[2:]
    with open(os.path.join(root, "include", "ocuvex.h")) as header:
        version = re.search(r'^#define OCUVEX_VERSION_STRING "([0-9.]+)"$', header.read(),
                            re.M).group(1)
    for wheel in wheels:
        check(root, wheel, version)


if __name__ == "__main__":
    main()
