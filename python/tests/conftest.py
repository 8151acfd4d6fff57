"""The binding's tests: every result is compared with OpenCV's own Python functions (cv2) on the
same numpy arrays. The library comes from OCUVEX_LIBRARY (set by ctest) or the build tree; the
package from python/, or the installed one with OCUVEX_TEST_INSTALLED=1."""

import os
import sys

import numpy as np
import pytest

PYTHON_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROJECT_DIR = os.path.dirname(PYTHON_DIR)
DATA_DIR = os.path.join(PROJECT_DIR, "tests", "data", "python")
# A library named by a relative path is the same file for the tests' child processes, which run
# in other folders.
if os.environ.get("OCUVEX_LIBRARY"):
    os.environ["OCUVEX_LIBRARY"] = os.path.abspath(os.environ["OCUVEX_LIBRARY"])
# The package under test: python/ocuvex, or with OCUVEX_TEST_INSTALLED=1 the one installed.
INSTALLED = bool(os.environ.get("OCUVEX_TEST_INSTALLED"))
if not INSTALLED:
    sys.path.insert(0, PYTHON_DIR)

import cv2  # noqa: E402

import ocuvex  # noqa: E402

# The folder that holds the package under test (python/, or site-packages).
PACKAGE_PARENT = os.path.dirname(os.path.dirname(os.path.abspath(ocuvex.__file__)))
if INSTALLED:
    assert PACKAGE_PARENT != PYTHON_DIR, "OCUVEX_TEST_INSTALLED=1 but ocuvex comes from python/"


def data_path(name):
    return os.path.join(DATA_DIR, name)


@pytest.fixture
def fruits():
    """A colour photograph, blue-green-red uint8 H x W x 3."""
    return cv2.imread(data_path("fruits.jpg"), cv2.IMREAD_COLOR)


@pytest.fixture
def grey(fruits):
    return cv2.cvtColor(fruits, cv2.COLOR_BGR2GRAY)


@pytest.fixture
def rng():
    return np.random.default_rng(7)
