"""The package as users get it: one version from the header, a docstring and type hints on every
public member, the typing marker, and the metadata of an installed package."""

import inspect
import os
import re
import typing

import pytest

import ocuvex
from conftest import INSTALLED, PROJECT_DIR


def header_version():
    with open(os.path.join(PROJECT_DIR, "include", "ocuvex.h")) as header:
        return re.search(r'^#define OCUVEX_VERSION_STRING "([0-9.]+)"$', header.read(),
                         re.M).group(1)


def public_callables():
    """(qualified name, function) of every public function, method and property of the package:
    the module's own functions and classes, and the members each class defines."""
    for name in sorted(dir(ocuvex)):
        value = getattr(ocuvex, name)
        if name.startswith("_") or not getattr(value, "__module__", "").startswith("ocuvex"):
            continue
        if inspect.isfunction(value):
            yield name, value
        elif inspect.isclass(value) and not issubclass(value, tuple):
            yield name, value
            # Its own members and those it inherits from the package's classes.
            members = {}
            for base in reversed(value.__mro__):
                if base.__module__.startswith("ocuvex"):
                    members.update(vars(base))
            for member, attribute in members.items():
                if member.startswith("_") and member != "__init__":
                    continue
                if isinstance(attribute, property):
                    yield "%s.%s" % (name, member), attribute.fget
                elif isinstance(attribute, (classmethod, staticmethod)):
                    yield "%s.%s" % (name, member), attribute.__func__
                elif inspect.isfunction(attribute):
                    yield "%s.%s" % (name, member), attribute


def test_the_version_is_the_headers():
    assert ocuvex.__version__ == header_version() == ocuvex.VERSION_STRING


def test_every_public_member_has_a_docstring():
    missing = [name for name, value in public_callables()
               if not (value.__doc__ or "").strip() or
               (inspect.isclass(value) and "__doc__" not in vars(value))]
    assert not missing, "without a docstring: " + ", ".join(missing)


def test_every_public_function_and_method_has_type_hints_on_every_argument_and_its_result():
    unhinted = []
    for name, value in public_callables():
        if inspect.isclass(value):
            continue
        hints = typing.get_type_hints(value)
        parameters = list(inspect.signature(value).parameters.values())
        if parameters and parameters[0].name in ("self", "cls"):
            parameters = parameters[1:]
        unhinted += ["%s(%s)" % (name, p.name) for p in parameters if p.name not in hints]
        if "return" not in hints:
            unhinted.append(name + " -> ?")
    assert not unhinted, "without type hints: " + ", ".join(unhinted)


def test_the_package_says_it_is_typed():
    assert os.path.isfile(os.path.join(os.path.dirname(ocuvex.__file__), "py.typed"))


@pytest.mark.skipif(not INSTALLED, reason="metadata exists only for an installed package")
def test_the_installed_distribution_carries_the_version_and_the_licence():
    from importlib import metadata
    distribution = metadata.distribution("ocuvex")
    assert distribution.version == header_version()
    assert distribution.metadata["License"] == "Apache-2.0"
    files = [str(f) for f in distribution.files]
    assert any(f.endswith(".dist-info/LICENSE") for f in files), files
    assert "ocuvex/py.typed" in files


def test_on_windows_the_dll_inside_the_package_comes_right_after_ocuvex_library(monkeypatch):
    monkeypatch.setattr(ocuvex._native.sys, "platform", "win32")
    monkeypatch.setenv("OCUVEX_LIBRARY", "C:\\\\chosen\\\\Ocuvex.dll")
    places = list(ocuvex._native.candidates())
    package = os.path.dirname(os.path.abspath(ocuvex._native.__file__))
    assert places[:2] == ["C:\\\\chosen\\\\Ocuvex.dll", os.path.join(package, "Ocuvex.dll")]
