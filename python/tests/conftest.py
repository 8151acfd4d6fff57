"""The binding's tests: every result is compared with OpenCV's own Python functions (cv2) on the
same numpy arrays. The library comes from OCUVEX_LIBRARY (set by ctest) or the build tree."""

import os
import sys

import numpy as np
import pytest

PYTHON_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROJECT_DIR = os.path.dirname(PYTHON_DIR)
DATA_DIR = os.path.join(PROJECT_DIR, "tests", "data", "python")
sys.path.insert(0, PYTHON_DIR)

import cv2  # noqa: E402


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
