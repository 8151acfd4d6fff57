"""Image files, capture streams, video writers and FourCC codes, against cv2 on the same files."""

import os

import cv2
import numpy as np
import pytest

import ocuvex
from conftest import data_path


def test_read_image_decodes_as_imread(fruits):
    with ocuvex.Image.read(data_path("fruits.jpg")) as image:
        assert image.pixel_type == ocuvex.BGR8
        np.testing.assert_array_equal(image.to_array(), fruits)


def test_a_one_channel_file_reads_as_type_0(tmp_path, grey):
    cv2.imwrite(str(tmp_path / "grey.png"), grey)
    with ocuvex.Image.read(tmp_path / "grey.png") as image:
        assert image.pixel_type == ocuvex.GREY8
        np.testing.assert_array_equal(image.to_array(), grey)


@pytest.mark.parametrize("name, png_compression, jpeg_quality", [
    ("a.png", 9, 95), ("b.png", 0, 95), ("c.jpg", 3, 40), ("d.bmp", 3, 95)])
def test_write_image_writes_the_file_imwrite_writes(tmp_path, fruits, name, png_compression,
                                                    jpeg_quality):
    with ocuvex.Image.from_array(fruits) as image:
        image.write(tmp_path / name, png_compression, jpeg_quality)
    reference = tmp_path / ("reference" + os.path.splitext(name)[1])
    cv2.imwrite(str(reference), fruits, [cv2.IMWRITE_PNG_COMPRESSION, png_compression,
                                    cv2.IMWRITE_JPEG_QUALITY, jpeg_quality])
    assert (tmp_path / name).read_bytes() == reference.read_bytes()


@pytest.mark.parametrize("dtype", [np.uint16, np.float32])
def test_png_and_tiff_keep_the_samples_opencv_keeps(tmp_path, rng, dtype):
    array = (rng.random((20, 30)) * 60000).astype(dtype)
    suffix = ".png" if dtype == np.uint16 else ".tiff"
    with ocuvex.Image.from_array(array) as image:
        image.write(tmp_path / ("x" + suffix))
    np.testing.assert_array_equal(
        cv2.imread(str(tmp_path / ("x" + suffix)), cv2.IMREAD_UNCHANGED), array)


def test_file_errors(tmp_path):
    with pytest.raises(ocuvex.NoDataError):
        ocuvex.Image.read(tmp_path / "missing.png")
    with ocuvex.Image(4, 4) as image, pytest.raises(ocuvex.FileWriteError):
        image.write(tmp_path / "no" / "folder.png")


def frames(count, colour):
    shape = (48, 64, 3) if colour else (48, 64)
    result = []
    for i in range(count):
        frame = np.zeros(shape, np.uint8)
        cv2.rectangle(frame, (4 * i, 8), (4 * i + 20, 30), (255, 180, 60) if colour else 220, -1)
        result.append(frame)
    return result


def opencv_frames(path):
    capture = cv2.VideoCapture(str(path))
    result = []
    while True:
        ok, frame = capture.read()
        if not ok:
            return result
        result.append(frame)


@pytest.mark.parametrize("colour", [True, False])
def test_a_written_video_reads_back_as_opencv_reads_it(tmp_path, colour):
    path = tmp_path / "clip.avi"
    with ocuvex.VideoWriter(path, "MJPG", 10, 64, 48, colour=colour) as writer:
        for frame in frames(6, colour):
            with ocuvex.Image.from_array(frame) as image:
                writer.write(image)
    assert writer.handle == 0
    expected = opencv_frames(path)
    assert len(expected) == 6
    with ocuvex.Stream.open_file(path) as stream:
        assert stream.get(cv2.CAP_PROP_FRAME_WIDTH) == 64
        assert stream.get(cv2.CAP_PROP_FRAME_HEIGHT) == 48
        assert stream.get(cv2.CAP_PROP_FRAME_COUNT) == 6
        assert stream.get(cv2.CAP_PROP_FPS) == 10
        read = [image.to_array() for image in stream]
        with pytest.raises(ocuvex.NoDataError):
            stream.read()
    assert stream.handle == 0
    assert len(read) == 6
    for mine, theirs in zip(read, expected):
        np.testing.assert_array_equal(mine, theirs)


def test_a_frame_of_another_size_or_type_is_refused(tmp_path):
    with ocuvex.VideoWriter(tmp_path / "clip.avi", "MJPG", 10, 64, 48) as writer:
        with ocuvex.Image.from_array(np.zeros((48, 64), np.uint8)) as grey:
            with pytest.raises(ocuvex.TypeMismatchError):
                writer.write(grey)
        with ocuvex.Image.from_array(np.zeros((40, 64, 3), np.uint8)) as small:
            with pytest.raises(ocuvex.SizeMismatchError):
                writer.write(small)
    with pytest.raises(ocuvex.NoWriterError):
        ocuvex.VideoWriter(tmp_path / "clip.avi", "-1", 10, 64, 48)


def test_a_stream_reads_into_a_given_image_and_seeks(tmp_path):
    path = tmp_path / "clip.avi"
    with ocuvex.VideoWriter(path, "MJPG", 10, 64, 48) as writer:
        for frame in frames(4, True):
            with ocuvex.Image.from_array(frame) as image:
                writer.write(image)
    expected = opencv_frames(path)
    with ocuvex.Stream.open_file(path) as stream, ocuvex.Image() as image:
        assert stream.set(cv2.CAP_PROP_POS_FRAMES, 2) == 2
        assert stream.read(image) is image
        np.testing.assert_array_equal(image.to_array(), expected[2])


def test_a_camera_number_opens_the_source_its_environment_variable_names(tmp_path, monkeypatch):
    path = tmp_path / "camera.avi"
    with ocuvex.VideoWriter(path, "MJPG", 10, 64, 48) as writer:
        for frame in frames(3, True):
            with ocuvex.Image.from_array(frame) as image:
                writer.write(image)
    expected = opencv_frames(path)
    monkeypatch.setenv("OCUVEX_CAMERA_7", str(path))
    with ocuvex.Stream.open_camera(7) as stream:
        np.testing.assert_array_equal(stream.read().to_array(), expected[0])
    with ocuvex.Image.snapshot(7) as image:
        np.testing.assert_array_equal(image.to_array(), expected[0])


def test_sources_that_do_not_open(tmp_path, monkeypatch):
    with pytest.raises(ocuvex.NoVideoFileError, match=r"status 19 \(OCUVEX_NO_VIDEO_FILE"):
        ocuvex.Stream.open_file(tmp_path / "missing.avi")
    monkeypatch.setenv("OCUVEX_CAMERA_7", str(tmp_path / "missing.avi"))
    with pytest.raises(ocuvex.NoCameraError):
        ocuvex.Stream.open_camera(7)


@pytest.mark.parametrize("text", ["MJPG", "XVID", "mp4v", "H264"])
def test_fourcc_codes_are_opencvs(text):
    code = cv2.VideoWriter_fourcc(*text)
    assert ocuvex.fourcc_to_int(text) == code
    assert ocuvex.fourcc_to_string(code) == text


@pytest.mark.parametrize("text, code", [("0", 0), ("-1", -1)])
def test_the_two_special_fourcc_texts(text, code):
    assert ocuvex.fourcc_to_int(text) == code
    assert ocuvex.fourcc_to_string(code) == text
