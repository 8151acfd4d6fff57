"""Calibration on an image list and undistortion, against cv2's calibration of the same
photographs."""

import cv2
import numpy as np
import pytest

import ocuvex
from conftest import data_path

IMAGES = [data_path("left0%d.jpg" % i) for i in range(1, 7)]
SQUARE = 225.0


def opencv_calibration():
    """OpenCV's calibration of the photographs, the board found as OpenCV's calibration sample
    finds it."""
    board = np.zeros((6 * 9, 3), np.float32)
    board[:, :2] = np.mgrid[0:9, 0:6].T.reshape(-1, 2) * SQUARE
    views = []
    for path in IMAGES:
        grey = cv2.imread(path, cv2.IMREAD_GRAYSCALE)
        found, corners = cv2.findChessboardCorners(
            grey, (9, 6), flags=cv2.CALIB_CB_ADAPTIVE_THRESH | cv2.CALIB_CB_NORMALIZE_IMAGE |
            cv2.CALIB_CB_FAST_CHECK)
        assert found
        views.append(cv2.cornerSubPix(
            grey, corners, (11, 11), (-1, -1),
            (cv2.TERM_CRITERIA_COUNT + cv2.TERM_CRITERIA_EPS, 30, 0.1)))
    error, camera, distortion, _, _ = cv2.calibrateCamera(
        [board] * len(views), views, (640, 480), None, None)
    return camera, distortion.ravel(), error


@pytest.fixture
def image_list(tmp_path, monkeypatch):
    """The list that camera number -1 names: a storage "-1" in the working directory."""
    monkeypatch.chdir(tmp_path)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        monkeypatch.delenv(name, raising=False)
    storage = cv2.FileStorage("-1", cv2.FILE_STORAGE_WRITE | cv2.FILE_STORAGE_FORMAT_XML)
    storage.startWriteStruct("images", cv2.FileNode_SEQ)
    for path in IMAGES:
        storage.write("", path)
    storage.endWriteStruct()
    storage.release()
    return tmp_path


def test_an_automatic_run_on_an_image_list_gives_opencvs_model_and_its_file(image_list):
    result = ocuvex.calibrate_camera(-1, "params.yml", "CHESSBOARD", 9, 6, auto_run=True,
                                     frame_count=len(IMAGES), delay=0)
    camera, distortion, error = opencv_calibration()
    np.testing.assert_allclose(result.camera_matrix, camera, rtol=1e-6)
    np.testing.assert_allclose(result.distortion_coefficients, distortion, rtol=1e-6, atol=1e-9)
    assert result.average_error == pytest.approx(error, rel=1e-4)

    stored = cv2.FileStorage(str(image_list / "params.yml"), cv2.FILE_STORAGE_READ)
    np.testing.assert_array_equal(stored.getNode("Camera_Matrix").mat(), result.camera_matrix)
    np.testing.assert_array_equal(stored.getNode("Distortion_Coefficients").mat().ravel(),
                                  result.distortion_coefficients)
    assert stored.getNode("Avg_Reprojection_Error").real() == result.average_error


def test_invalid_settings_raise_with_status_minus_1(image_list):
    with pytest.raises(ocuvex.InvalidSettingsError,
                       match=r"status -1 \(OCUVEX_INVALID_SETTINGS: "):
        ocuvex.calibrate_camera(-1, "params.yml", "HEXAGONS", 9, 6, auto_run=False)


@pytest.mark.parametrize("dtype", [np.uint8, np.float32])
def test_undistort_is_opencvs_with_the_same_model(dtype):
    camera = np.array([[530.0, 0, 330.0], [0, 532.0, 240.0], [0, 0, 1]])
    distortion = np.array([-0.28, 0.09, 0.001, -0.0005, 0.02])
    photograph = cv2.imread(IMAGES[0], cv2.IMREAD_GRAYSCALE).astype(dtype)
    with ocuvex.Image.from_array(photograph) as image:
        image.undistort(camera, distortion)
        result = image.to_array()
    expected = cv2.undistort(photograph, camera, distortion)
    np.testing.assert_array_equal(result, expected)
