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

# ---- preparing operations ---------------------------------------------------------------------
cv2.imwrite(path("open-ellipse-5x5.png"),
            cv2.morphologyEx(grey, cv2.MORPH_OPEN, cv2.getStructuringElement(cv2.MORPH_ELLIPSE, (5, 5))))
cv2.imwrite(path("gradient-cross-3x5-x2.png"),
            cv2.morphologyEx(fruits, cv2.MORPH_GRADIENT,
                             cv2.getStructuringElement(cv2.MORPH_CROSS, (3, 5)), iterations=2))
cv2.imwrite(path("hsv.png"), cv2.cvtColor(fruits, cv2.COLOR_BGR2HSV))
cv2.imwrite(path("lab.png"), cv2.cvtColor(fruits, cv2.COLOR_BGR2LAB))
cv2.imwrite(path("gaussian-7x5-1.5.png"), cv2.GaussianBlur(fruits, (7, 5), 1.5))
cv2.imwrite(path("median-5.png"), cv2.medianBlur(fruits, 5))
cv2.imwrite(path("equalized.png"), cv2.equalizeHist(grey))
cv2.imwrite(path("clahe-2-8x8.png"), cv2.createCLAHE(2.0, (8, 8)).apply(grey))
cv2.imwrite(path("normalized-50-200.png"), cv2.normalize(grey, None, 50, 200, cv2.NORM_MINMAX))
cv2.imwrite(path("adaptive-gaussian-11-2.png"),
            cv2.adaptiveThreshold(grey, 255, cv2.ADAPTIVE_THRESH_GAUSSIAN_C, cv2.THRESH_BINARY, 11, 2))
otsu_level, otsu = cv2.threshold(grey, 0, 255, cv2.THRESH_BINARY | cv2.THRESH_OTSU)
triangle_level, triangle = cv2.threshold(grey, 0, 255, cv2.THRESH_BINARY_INV | cv2.THRESH_TRIANGLE)
cv2.imwrite(path("otsu.png"), otsu)
cv2.imwrite(path("triangle-inverted.png"), triangle)
h, w = grey.shape
rotation = cv2.getRotationMatrix2D(((w - 1) / 2, (h - 1) / 2), 30, 1.0)
cv2.imwrite(path("rotated-30.png"), cv2.warpAffine(fruits, rotation, (w, h), flags=cv2.INTER_LINEAR))
skewed = np.float32([[60, 40], [400.5, 75], [450, 390], [30, 420.25]])
upright = np.float32([[0, 0], [299, 0], [299, 199], [0, 199]])
cv2.imwrite(path("rectified-300x200.png"),
            cv2.warpPerspective(fruits, cv2.getPerspectiveTransform(skewed, upright), (300, 200),
                                flags=cv2.INTER_LINEAR))
cv2.imwrite(path("turned-90.png"), cv2.rotate(fruits, cv2.ROTATE_90_CLOCKWISE))
with open(path("prepare-numbers.txt"), "w") as out:
    out.write("# Otsu's level, the triangle level, then the 32-bin histogram of grey.png over [0, 256)\n")
    out.write(repr(float(otsu_level)) + "\n" + repr(float(triangle_level)) + "\n")
    counts = cv2.calcHist([grey], [0], None, [32], [0, 256]).ravel()
    out.write(" ".join(repr(float(c)) for c in counts) + "\n")

# Gradients into floats, of a small grid the tests make the same way: (y * 40 + x * 5) % 256 of
# 24 lines of 32, as raw little-endian float32.
grid = ((np.arange(24)[:, None] * 40 + np.arange(32)[None, :] * 5) % 256).astype(np.uint8)
cv2.Sobel(grid, cv2.CV_32F, 1, 0, ksize=3).astype("<f4").tofile(path("sobel-1-0-3.f32"))
cv2.Laplacian(grid, cv2.CV_32F, ksize=5).astype("<f4").tofile(path("laplacian-5.f32"))
# ---- locate, measure and show ----------------------------------------------------------------


def write_rows(name, comment, rows):
    with open(path(name), "w") as out:
        out.write("# " + comment + "\n")
        for row in rows:
            out.write(" ".join(repr(float(v)) for v in row) + "\n")


# Drawings on a piece of the photograph, each with its rounded coordinates as OpenCV takes them.
piece = fruits[100:160, 200:280]
colour = (200, 120, 40)
polygon = np.array([[10, 13], [70, 20], [55, 50], [15, 45]], np.int32)
drawings = {
    "draw-line.png": lambda a: cv2.line(a, (5, 8), (70, 50), colour, 3, cv2.LINE_8),
    "draw-circle-filled.png": lambda a: cv2.circle(a, (40, 30), 17, colour, -1, cv2.LINE_8),
    "draw-rectangle.png": lambda a: cv2.rectangle(a, (11, 5), (50, 34), colour, 2, cv2.LINE_8),
    "draw-polygon.png": lambda a: cv2.polylines(a, [polygon], True, colour, 2, cv2.LINE_8),
    "draw-text.png": lambda a: cv2.putText(a, "Ocuvex", (3, 40), cv2.FONT_HERSHEY_SIMPLEX, 0.8,
                                           colour, 2, cv2.LINE_8),
}
for name, draw in drawings.items():
    drawn = piece.copy()
    draw(drawn)
    cv2.imwrite(path(name), drawn)

# Segments and circles as OpenCV's Hough transforms find them.
edges = np.zeros((120, 160), np.uint8)
cv2.line(edges, (10, 10), (150, 40), 255)
cv2.line(edges, (20, 110), (140, 60), 255)
cv2.line(edges, (80, 5), (80, 115), 255)
cv2.imwrite(path("hough-lines.png"), edges)
segments = cv2.HoughLinesP(edges, 1.0, np.pi / 180, 30, minLineLength=20.0, maxLineGap=3.0)
write_rows("hough-lines.txt", "cv2.HoughLinesP(hough-lines.png, 1, pi/180, 30, 20, 3): x0 y0 x1 y1",
           segments.reshape(-1, 4))
discs = np.full((160, 200), 30, np.uint8)
cv2.circle(discs, (60, 70), 30, 220, -1)
cv2.circle(discs, (150, 100), 22, 180, -1)
discs = cv2.GaussianBlur(discs, (5, 5), 1.5)
cv2.imwrite(path("hough-circles.png"), discs)
circles = cv2.HoughCircles(discs, cv2.HOUGH_GRADIENT, 1.0, 40.0, param1=100.0, param2=20.0,
                           minRadius=10, maxRadius=50)
write_rows("hough-circles.txt",
           "cv2.HoughCircles(hough-circles.png, GRADIENT, 1, 40, 100, 20, 10, 50): x y radius",
           circles.reshape(-1, 3))

# OpenCV's fits of scattered points (as 32-bit floats, as the library hands them over).
rng = np.random.default_rng(3)
points = np.stack([rng.uniform(0, 100, 30), rng.uniform(0, 60, 30)], axis=1).round(3)
line = cv2.fitLine(points.astype(np.float32), cv2.DIST_L2, 0, 0.01, 0.01).ravel()
ellipse = cv2.fitEllipse(points.astype(np.float32))
box = cv2.minAreaRect(points.astype(np.float32))
write_rows("fits.txt", "x of the points; y; cv2.fitLine (vx vy x y); cv2.fitEllipse and "
           "cv2.minAreaRect (cx cy w h angle)",
           [points[:, 0], points[:, 1], line, [*ellipse[0], *ellipse[1], ellipse[2]],
            [*box[0], *box[1], box[2]]])
