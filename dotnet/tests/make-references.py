"""Writes the reference results of the .NET binding's tests into tests/data/dotnet, computed with
OpenCV's own Python functions on the same files. Run once by hand with Debian's /usr/bin/python3 and python3-opencv;
the tests read the files it wrote and never run it."""

import os

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "data", "dotnet")


TESTS_DATA = os.path.dirname(DATA)


def path(name):
    return os.path.join(DATA, name)


def source(name):
    """The project's own test files: the photograph and the calibration views."""
    folder = "calib" if name.startswith("left") else "io"
    return os.path.join(TESTS_DATA, folder, name)


fruits = cv2.imread(source("fruits.jpg"), cv2.IMREAD_COLOR)
grey = cv2.cvtColor(fruits, cv2.COLOR_BGR2GRAY)
cv2.imwrite(path("grey.png"), grey)
cv2.imwrite(path("canny-50-150.png"), cv2.Canny(grey, 50, 150))
cv2.imwrite(path("blur-5x3.png"), cv2.blur(fruits, (5, 3), borderType=cv2.BORDER_REFLECT_101))
cv2.imwrite(path("resize-320x240.png"), cv2.resize(fruits, (320, 240), interpolation=cv2.INTER_LINEAR))
cv2.imwrite(path("inrange-100-200.png"), cv2.inRange(grey, 100, 200))

# The fixed camera model of the undistortion test.
camera = np.array([[530.0, 0, 330.0], [0, 532.0, 240.0], [0, 0, 1]])
distortion = np.array([-0.28, 0.09, 0.001, -0.0005, 0.02])
left = cv2.imread(source("left01.jpg"), cv2.IMREAD_GRAYSCALE)
cv2.imwrite(path("undistort-left01.png"), cv2.undistort(left, camera, distortion))

# OpenCV's calibration of the six photographs, the board found as its calibration sample finds it.
square = 225.0
board = np.zeros((6 * 9, 3), np.float32)
board[:, :2] = np.mgrid[0:9, 0:6].T.reshape(-1, 2) * square
views = []
for i in range(1, 7):
    view = cv2.imread(source("left0%d.jpg" % i), cv2.IMREAD_GRAYSCALE)
    found, corners = cv2.findChessboardCorners(
        view, (9, 6), flags=cv2.CALIB_CB_ADAPTIVE_THRESH | cv2.CALIB_CB_NORMALIZE_IMAGE |
        cv2.CALIB_CB_FAST_CHECK)
    assert found
    views.append(cv2.cornerSubPix(view, corners, (11, 11), (-1, -1),
                                  (cv2.TERM_CRITERIA_COUNT + cv2.TERM_CRITERIA_EPS, 30, 0.1)))
error, matrix, coefficients, _, _ = cv2.calibrateCamera([board] * len(views), views, (640, 480),
                                                        None, None)
with open(path("calibration-left01-06.txt"), "w") as out:
    out.write("# camera matrix row by row, then k1 k2 p1 p2 k3, then the RMS error\n")
    out.write(" ".join(repr(float(v)) for v in matrix.ravel()) + "\n")
    out.write(" ".join(repr(float(v)) for v in coefficients.ravel()) + "\n")
    out.write(repr(float(error)) + "\n")
