"""Find a part however it lies: findShape on a plate turned with OpenCV's own warp (its pose known
by construction), transformPoints against cv2.getRotationMatrix2D and its inverse."""

import math

import cv2
import numpy as np
import pytest

import ocuvex


def status_of(call):
    with pytest.raises(ocuvex.OcuvexError) as raised:
        call()
    return raised.value.status


def plate():
    """A 150 x 100 picture of a plate with a chamfered corner, a hole and a slot, smoothed."""
    picture = np.full((100, 150), 40, np.uint8)
    cv2.fillPoly(picture, [np.array([[10, 10], [115, 10], [139, 34], [139, 89], [10, 89]])], 190)
    cv2.circle(picture, (45, 40), 12, 40, -1)
    cv2.rectangle(picture, (70, 60), (115, 70), 40, -1)
    return cv2.GaussianBlur(picture, (0, 0), 1.2)


def turned(model, centre, angle, scale, size=(400, 300)):
    """The model placed with its centre at `centre`, turned and scaled by OpenCV's matrix."""
    m = ((model.shape[1] - 1) / 2, (model.shape[0] - 1) / 2)
    matrix = cv2.getRotationMatrix2D(m, angle, scale)
    matrix[:, 2] += (centre[0] - m[0], centre[1] - m[1])
    canvas = cv2.warpAffine(model, matrix, size, flags=cv2.INTER_CUBIC,
                            borderMode=cv2.BORDER_CONSTANT, borderValue=40)
    return canvas, matrix


@pytest.mark.parametrize("angle, scale", [(0.0, 1.0), (37.25, 1.0), (-151.5, 1.07), (200.0, 0.93)])
def test_a_turned_plate_is_found_at_its_pose(angle, scale):
    model = plate()
    scene, _ = turned(model, (201.3, 148.7), angle, scale)
    with ocuvex.Image.from_array(scene) as image, ocuvex.Image.from_array(model) as shape:
        poses = image.find_shape(shape, 0, 360, 0.9, 1.1, 0.7)
    assert len(poses) == 1
    pose = poses[0]
    assert (pose.x, pose.y) == pytest.approx((201.3, 148.7), abs=0.1)
    assert math.remainder(pose.angle - angle, 360) == pytest.approx(0, abs=0.1)
    assert 0 <= pose.angle < 360
    assert pose.scale == pytest.approx(scale, abs=0.002)
    assert 0.9 < pose.score <= 1


def test_reversed_contrast_is_found_under_polarity_whole_and_capacity_cuts_the_list():
    model = plate()
    scene, _ = turned(model, (200, 150), 75, 1.0)
    with ocuvex.Image.from_array(255 - scene) as image, ocuvex.Image.from_array(model) as shape:
        assert image.find_shape(shape, polarity=ocuvex.SHAPE_POLARITY_SAME) == []
        poses = image.find_shape(shape, polarity=ocuvex.SHAPE_POLARITY_WHOLE)
        assert image.find_shape(shape, polarity=ocuvex.SHAPE_POLARITY_WHOLE, capacity=0) == []
    assert len(poses) == 1 and poses[0].angle == pytest.approx(75, abs=0.1)


def test_refusals():
    model = plate()
    with ocuvex.Image.from_array(model.astype(np.float32)) as floats, \
            ocuvex.Image.from_array(model) as shape, \
            ocuvex.Image.from_array(np.full((20, 20), 90, np.uint8)) as flat:
        assert status_of(lambda: floats.find_shape(shape)) == 22
        assert status_of(lambda: shape.find_shape(shape, min_score=0)) == 21
        assert status_of(lambda: shape.find_shape(shape, angle_extent=361)) == 21
        assert status_of(lambda: shape.find_shape(flat)) == 21


@pytest.mark.parametrize("pose", [(100, 50, 0, 1), (312.7, 88.1, 30, 1),
                                  (-20.5, 400.25, -117.3, 0.85)])
def test_transform_points_is_opencvs_turn_and_its_inverse(pose):
    points = np.array([[0, 0], [149, 0], [12.25, -7.5], [75, 49.5]])
    m = (74.5, 49.5)
    matrix = cv2.getRotationMatrix2D(m, pose[2], pose[3])
    matrix[:, 2] += (pose[0] - m[0], pose[1] - m[1])
    placed = ocuvex.transform_points(pose, 150, 100, points)
    expected = cv2.transform(points.reshape(-1, 1, 2), matrix).reshape(-1, 2)
    np.testing.assert_allclose(placed, expected, atol=1e-9)
    back = ocuvex.transform_points(ocuvex.Pose(*pose, 1.0), 150, 100, placed, inverse=True)
    inverse = cv2.invertAffineTransform(matrix)
    expected_back = cv2.transform(expected.reshape(-1, 1, 2), inverse).reshape(-1, 2)
    np.testing.assert_allclose(back, expected_back, atol=1e-9)
    np.testing.assert_allclose(back, points, atol=1e-9)
    assert status_of(lambda: ocuvex.transform_points((0, 0, 0, 0), 150, 100, points)) == 21
