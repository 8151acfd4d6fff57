"""The ctypes layer against the public header, the library's location and OCUVEX_LOG."""

import ctypes
import os
import re
import shutil
import subprocess
import sys

import pytest

import ocuvex
from conftest import PACKAGE_PARENT, PROJECT_DIR, PYTHON_DIR

C_TYPES = {
    "ImageHandle*": ctypes.POINTER(ctypes.c_int64),
    "StreamHandle*": ctypes.POINTER(ctypes.c_int64),
    "WriterHandle*": ctypes.POINTER(ctypes.c_int64),
    "int32_t*": ctypes.POINTER(ctypes.c_int32),
    "PixelType*": ctypes.POINTER(ctypes.c_int32),
    "double*": ctypes.POINTER(ctypes.c_double),
    "uint16_t*": ctypes.POINTER(ctypes.c_uint16),
    "char*": ctypes.c_char_p,
    "void*": ctypes.c_void_p,
    "int32_t": ctypes.c_int32,
    "PixelType": ctypes.c_int32,
    "double": ctypes.c_double,
}


def header_exports():
    """name -> list of C argument types, from every OCUVEX_API declaration of the header."""
    with open(os.path.join(PROJECT_DIR, "include", "ocuvex.h")) as header:
        text = re.sub(r"/\*.*?\*/", " ", header.read(), flags=re.S)
    exports = {}
    for name, arguments in re.findall(r"OCUVEX_API\s+int32_t\s+OCUVEX_CALL\s+(\w+)\s*\(([^)]*)\)",
                                      text):
        types = []
        for argument in arguments.split(","):
            argument = " ".join(argument.replace("const", " ").split())
            if argument in ("", "void"):
                continue
            c_type = re.sub(r"\s*\w+$", "", argument).replace(" *", "*").replace(" ", "")
            types.append(c_type)
        exports[name] = types
    return exports


def exported_names():
    """The names the library exports, as its version script lists them."""
    with open(os.path.join(PROJECT_DIR, "src", "ocuvex.map")) as script:
        return sorted(re.findall(r"^\s+(\w+);", script.read(), re.M))


def test_every_export_of_the_header_is_declared_with_its_exact_c_signature():
    exports = header_exports()
    with open(os.path.join(PROJECT_DIR, "include", "ocuvex.h")) as header:
        typedefs = re.findall(r"typedef\s+int32_t\s*\(OCUVEX_CALL\s*\*\s*ocuvex_(\w+)_fn\)",
                              header.read())
    # Every declaration was read: each export has its function-pointer type.
    assert sorted(exports) == sorted(typedefs)
    assert sorted(exports) == exported_names()
    assert sorted(exports) == sorted(ocuvex.SIGNATURES)
    for name, c_types in exports.items():
        function = getattr(ocuvex.lib, name)
        assert function.restype is ctypes.c_int32, name
        assert list(function.argtypes) == [C_TYPES[t] for t in c_types], name


def run_python(code, path=PACKAGE_PARENT, **environment):
    env = dict(os.environ, PYTHONPATH=path, **environment)
    env = {name: value for name, value in env.items() if value is not None}
    # Run from the path itself: "-c" puts the working directory first on the module path.
    return subprocess.run([sys.executable, "-c", code], env=env, cwd=path, capture_output=True,
                          text=True, timeout=120)


def test_a_library_path_in_ocuvex_library_that_does_not_exist_is_reported_not_replaced():
    result = run_python("import ocuvex", OCUVEX_LIBRARY="/nonexistent/libocuvex.so")
    assert result.returncode != 0
    assert "/nonexistent/libocuvex.so (missing)" in result.stderr
    assert "OCUVEX_LIBRARY" in result.stderr


def loaded_library():
    """The file of the library this process loaded (also when the loader found it by name)."""
    if os.path.isabs(ocuvex.lib._name):
        return ocuvex.lib._name
    with open("/proc/self/maps") as maps:
        paths = {line.split()[-1] for line in maps if "/libocuvex.so" in line}
    assert len(paths) == 1, paths
    return paths.pop()


def test_the_library_is_taken_from_ocuvex_library_first_then_from_beside_the_package(tmp_path):
    package = tmp_path / "ocuvex"
    shutil.copytree(os.path.dirname(ocuvex.__file__), package,
                    ignore=shutil.ignore_patterns("__pycache__"))
    beside_package = package / ocuvex._native._file_name()
    shutil.copy(loaded_library(), beside_package)
    show = "import ocuvex; print(ocuvex.lib._name)"
    beside = run_python(show, path=str(tmp_path), OCUVEX_LIBRARY=None)
    assert beside.stdout.strip() == str(beside_package), beside.stderr
    named = run_python(show, path=str(tmp_path), OCUVEX_LIBRARY=loaded_library())
    assert named.stdout.strip() == loaded_library()


# A handle that names no buffer of the library: refused with 20 and one line on standard error.
FOREIGN_CALL = """
import ctypes, ocuvex
h, w, t = ctypes.c_int64(4096), ctypes.c_int32(2), ctypes.c_int32(0)
status = ocuvex.lib.invert(ctypes.byref(h), ctypes.byref(w), ctypes.byref(w), ctypes.byref(t))
with ocuvex.Image(4, 4) as image:
    image.invert()
print("status", status)
"""


@pytest.mark.parametrize("log, lines_expected", [
    ("off", False), ("OFF", False), ("0", False), ("false", False), ("No", False),
    ("on", True), ("1", True), ("offline", True), ("", True), (None, True)])
def test_ocuvex_log_off_silences_standard_output_only(log, lines_expected):
    result = run_python(FOREIGN_CALL, OCUVEX_LOG=log)  # None: not in the environment
    assert result.returncode == 0, result.stderr
    assert result.stdout.endswith("status 20\n")
    assert ("allocated memory for" in result.stdout) == lines_expected
    assert "invert: handle 4096" in result.stderr


def test_the_switch_is_read_at_the_first_line_so_setting_it_after_loading_is_enough():
    result = run_python("import os, ocuvex\nos.environ['OCUVEX_LOG'] = 'Off'\n" + FOREIGN_CALL,
                        OCUVEX_LOG=None)
    assert result.returncode == 0, result.stderr
    assert "allocated memory for" not in result.stdout


def test_the_constants_module_is_what_the_header_gives():
    sys.path.insert(0, PYTHON_DIR)
    try:
        import generate_constants
    finally:
        sys.path.remove(PYTHON_DIR)
    with open(generate_constants.HEADER) as header:
        expected = generate_constants.module_text(header.read())
    with open(generate_constants.MODULE) as module:
        assert module.read() == expected, "run python/generate_constants.py"
    assert ocuvex.STATUS[20][0] == "OCUVEX_BAD_HANDLE"
    assert (ocuvex.GREY8, ocuvex.BGR8, ocuvex.INTER_NEAREST_EXACT) == (0, 16, 6)
    assert ocuvex.PATTERN_ASYMMETRIC_CIRCLES_GRID == "ASYMMETRIC_CIRCLES_GRID"
    assert ocuvex.VERSION_STRING == "%d.%d.%d" % (ocuvex.VERSION_MAJOR, ocuvex.VERSION_MINOR,
                                                 ocuvex.VERSION_PATCH)
