"""The measuring plane and the conversion to it, against cv2's corners, homography,
undistortPoints and projectPoints on the same photographs."""

import cv2
import numpy as np
import pytest

import ocuvex
from conftest import data_path

SQUARE = 25.0
FLAGS = cv2.CALIB_CB_ADAPTIVE_THRESH | cv2.CALIB_CB_NORMALIZE_IMAGE
# A camera model of these photographs (cv2.calibrateCamera of the thirteen).
CAMERA = np.array([[535.889, 0, 342.280], [0, 535.845, 235.526], [0, 0, 1]])
DISTORTION = np.array([-0.26617, -0.039709, 0.0017934, -0.00029849, 0.23988])


def opencv_plane(grey, camera=None, distortion=None):
    found, corners = cv2.findChessboardCorners(grey, (9, 6), flags=FLAGS)
    assert found
    corners = cv2.cornerSubPix(grey, corners, (11, 11), (-1, -1),
                               (cv2.TERM_CRITERIA_EPS + cv2.TERM_CRITERIA_COUNT, 30, 0.1))
    pixels = corners.reshape(-1, 1, 2).astype(np.float64)
    if camera is not None:
        pixels = cv2.undistortPoints(pixels, camera, distortion, P=camera)
    plane = (np.mgrid[0:9, 0:6].T.reshape(-1, 2) * SQUARE).astype(np.float64)
    homography, _ = cv2.findHomography(pixels, plane, 0)
    mapped = cv2.perspectiveTransform(pixels, homography).reshape(-1, 2)
    return homography, float(np.sqrt(np.mean(np.sum((mapped - plane) ** 2, axis=1))))


@pytest.mark.parametrize("model", [False, True])
@pytest.mark.parametrize("name", ["left01.jpg", "left04.jpg"])
def test_the_plane_of_a_photograph_is_opencvs_homography(name, model):
    grey = cv2.imread(data_path(name), cv2.IMREAD_GRAYSCALE)
    camera, distortion = (CAMERA, DISTORTION) if model else (None, None)
    with ocuvex.Image.from_array(grey) as image:
        plane = image.calibrate_plane(9, 6, SQUARE, camera, distortion)
    homography, rms = opencv_plane(grey, camera, distortion)
    np.testing.assert_allclose(plane.homography, homography, rtol=1e-9, atol=1e-12)
    assert plane.rms_error == pytest.approx(rms, rel=1e-9)
    assert plane.rms_error < 0.05 * SQUARE


def test_a_picture_without_the_board_raises_status_one(capfd):
    with ocuvex.Image.from_array(np.full((480, 640), 128, np.uint8)) as image:
        with pytest.raises(ocuvex.OcuvexError) as error:
            ocuvex.calibrate_plane(image, 9, 6, SQUARE)
    assert error.value.status == 1
    assert "calibratePlane: no chessboard of 9 x 6 inner corners found" in capfd.readouterr().err


def test_a_board_outside_its_ranges_and_half_a_model_are_refused():
    with ocuvex.Image.from_array(np.zeros((8, 8), np.uint8)) as image:
        with pytest.raises(ocuvex.BadParameterError):
            image.calibrate_plane(1, 6, SQUARE)
        with pytest.raises(ocuvex.BadParameterError):
            image.calibrate_plane(9, 6, 0.0)
        with pytest.raises(ocuvex.NoDataError):
            image.calibrate_plane(9, 6, SQUARE, CAMERA, None)
    with ocuvex.Image.from_array(np.zeros((8, 8), np.float32)) as image:
        with pytest.raises(ocuvex.OcuvexError) as error:
            image.calibrate_plane(9, 6, SQUARE)
        assert error.value.status == 22


def test_points_go_to_the_plane_and_back_as_opencv_maps_them():
    grey = cv2.imread(data_path("left03.jpg"), cv2.IMREAD_GRAYSCALE)
    with ocuvex.Image.from_array(grey) as image:
        plane = image.calibrate_plane(9, 6, SQUARE, CAMERA, DISTORTION)
    pixels = np.array([[10.5, 20.25], [320, 240], [600.75, 470.5]])
    world = ocuvex.pixels_to_world(pixels, plane.homography, CAMERA, DISTORTION)
    undistorted = cv2.undistortPoints(pixels.reshape(-1, 1, 2), CAMERA, DISTORTION, P=CAMERA)
    expected = cv2.perspectiveTransform(undistorted, plane.homography).reshape(-1, 2)
    np.testing.assert_allclose(world, expected, rtol=0, atol=1e-9)

    back = ocuvex.pixels_to_world(world, plane.homography, CAMERA, DISTORTION, inverse=True)
    ideal = cv2.perspectiveTransform(world.reshape(-1, 1, 2), np.linalg.inv(plane.homography))
    rays = cv2.convertPointsToHomogeneous(
        cv2.perspectiveTransform(ideal, np.linalg.inv(CAMERA)))
    projected, _ = cv2.projectPoints(rays.astype(np.float64), np.zeros(3), np.zeros(3), CAMERA,
                                     DISTORTION)
    np.testing.assert_allclose(back, projected.reshape(-1, 2), rtol=0, atol=1e-9)
    np.testing.assert_allclose(back, pixels, atol=0.05)


def test_without_a_model_the_round_trip_is_exact_and_refusals_raise():
    homography = np.array([[0.04, 0.001, -3], [-0.002, 0.041, -2], [1e-5, 2e-5, 1]])
    pixels = np.array([[0, 0], [639, 479], [100.5, 300.25]])
    world = ocuvex.pixels_to_world(pixels, homography)
    np.testing.assert_allclose(world, cv2.perspectiveTransform(pixels.reshape(-1, 1, 2),
                                                               homography).reshape(-1, 2),
                               rtol=1e-12)
    np.testing.assert_allclose(ocuvex.pixels_to_world(world, homography, inverse=True), pixels,
                               atol=1e-9)
    with pytest.raises(ocuvex.BadParameterError):
        ocuvex.pixels_to_world(pixels, np.zeros((3, 3)))
    with pytest.raises(ocuvex.NoDataError):
        ocuvex.pixels_to_world(pixels, homography, CAMERA, None)
