"""The measuring tools: caliper pairs on rendered bars against their known sides and against
find_edges, rakes and spokes on rendered edges and holes (with stray dots), blob features against
OpenCV's own functions on each blob's mask."""

import math

import cv2
import numpy as np
import pytest

import ocuvex


def status_of(call):
    with pytest.raises(ocuvex.OcuvexError) as raised:
        call()
    return raised.value.status


def rendered(value, shape, noise=0.0, rng=None):
    """value(x, y) at the centres of an 8x finer grid, reduced by area; with Gaussian noise,
    rounded to 8 bits."""
    rows, columns = shape
    ys, xs = np.mgrid[0:rows * 8, 0:columns * 8]
    fine = value((xs + 0.5) / 8 - 0.5, (ys + 0.5) / 8 - 0.5).astype(np.float64)
    coarse = cv2.resize(fine, (columns, rows), interpolation=cv2.INTER_AREA)
    if noise:
        coarse = coarse + rng.normal(0, noise, coarse.shape)
    return np.clip(np.rint(coarse), 0, 255).astype(np.uint8)


def blurred(d):
    """The share of light at distance d beyond an edge blurred by a Gaussian of 1 pixel."""
    return 0.5 * (1 + np.vectorize(math.erf)(d / math.sqrt(2)))


# ---- measurePairs -----------------------------------------------------------------------------

@pytest.mark.parametrize("band, polarity, inside, outside", [
    (1, ocuvex.PAIRS_LIGHT, 180, 60), (15, ocuvex.PAIRS_LIGHT, 180, 60),
    (15, ocuvex.PAIRS_DARK, 60, 180), (15, ocuvex.PAIRS_ANY, 60, 180)])
def test_a_rendered_bar_gives_one_pair_at_its_sides(band, polarity, inside, outside):
    # A vertical bar from x = 30.3 to 47.8, crossed by a slightly slanted line.
    picture = rendered(lambda x, y: outside + (inside - outside) *
                       (blurred(x - 30.3) - blurred(x - 47.8)), (60, 80))
    with ocuvex.Image.from_array(picture) as image:
        pairs = image.measure_pairs(5.0, 29.0, 75.0, 31.0, band, 1.0, 10.0, polarity)
    length = math.hypot(70, 2)
    assert len(pairs) == 1
    first, second, width = pairs[0]
    assert first * 70 / length + 5 == pytest.approx(30.3, abs=0.1)
    assert second * 70 / length + 5 == pytest.approx(47.8, abs=0.1)
    assert width == pytest.approx(second - first, abs=1e-12)


def test_band_one_pairs_the_edges_find_edges_gives(rng):
    picture = cv2.GaussianBlur(rng.integers(0, 256, (60, 90)).astype(np.uint8), (0, 0), 2.5)
    with ocuvex.Image.from_array(picture) as image:
        edges = image.find_edges(3.0, 10.5, 85.0, 50.0, 1.0, 2.0)
        pairs = image.measure_pairs(3.0, 10.5, 85.0, 50.0, 1, 1.0, 2.0, ocuvex.PAIRS_ANY)
    # The first edge opens, the next of the other sign closes, and so on.
    expected, opening = [], None
    for edge in edges:
        if opening is None:
            opening = edge
        elif (edge.strength > 0) != (opening.strength > 0):
            expected.append((opening.position, edge.position))
            opening = None
    assert len(pairs) == len(expected) > 1
    assert [(p.first, p.second) for p in pairs] == expected
    assert pairs[:1] == image_pairs_with_capacity(picture, 1)


def image_pairs_with_capacity(picture, capacity):
    with ocuvex.Image.from_array(picture) as image:
        return image.measure_pairs(3.0, 10.5, 85.0, 50.0, 1, 1.0, 2.0, ocuvex.PAIRS_ANY,
                                   capacity=capacity)


@pytest.mark.parametrize("band, line, status", [
    (2, (5, 30, 70, 30), 21), (257, (5, 30, 70, 30), 21), (61, (5, 30, 70, 30), 13),
    (1, (5, 30, 6, 30), 13)])
def test_pairs_out_of_their_ranges_are_refused(band, line, status):
    with ocuvex.Image.from_array(np.zeros((60, 80), np.uint8)) as image:
        assert status_of(lambda: image.measure_pairs(*line, band)) == status


# ---- findLine, findCircle ---------------------------------------------------------------------

def test_a_rake_finds_a_slanted_edge_past_stray_dots():
    angle = math.radians(20)
    nx, ny = -math.sin(angle), math.cos(angle)  # the edge's normal

    def scene(x, y, dots):
        value = 70 + 100 * blurred((x - 50.3) * nx + (y - 40.6) * ny)
        for dx, dy in dots:
            value = np.where(np.hypot(x - dx, y - dy) <= 1.6, 255.0, value)
        return value

    # The expected line a pixel off; dots on every fourth caliper, 5 pixels above the edge.
    x0, y0, x1, y1 = 50.3 - 35 * ny, 40.6 + 35 * nx - 1.0, 50.3 + 35 * ny, 40.6 - 35 * nx - 1.0
    dots = [(x0 + (k + 0.5) / 16 * (x1 - x0) - 5 * nx, y0 + (k + 0.5) / 16 * (y1 - y0) - 5 * ny)
            for k in range(1, 16, 4)]
    found = []
    for with_dots in (False, True):
        picture = rendered(lambda x, y: scene(x, y, dots if with_dots else []), (80, 100))
        with ocuvex.Image.from_array(picture) as image:
            found.append(image.find_line(x0, y0, x1, y1, 16.0, 16, 1.5, 10.0))
    clean, stray = found
    for line in found:
        for x, y in ((line.x0, line.y0), (line.x1, line.y1)):
            assert (x - 50.3) * nx + (y - 40.6) * ny == pytest.approx(0, abs=0.06)
    assert clean.used == 16 and stray.used <= 12
    assert stray[:4] == pytest.approx(clean[:4], abs=0.05)


def test_spokes_find_a_rendered_hole():
    picture = rendered(lambda x, y: 60 + 120 * blurred(np.hypot(x - 40.4, y - 37.7) - 21.3),
                       (80, 80))
    with ocuvex.Image.from_array(picture) as image:
        hole = image.find_circle(41.5, 37.0, 12.0, 30.0, 36, 1.5, 10.0, ocuvex.POLARITY_RISING)
        assert status_of(lambda: image.find_circle(41.5, 37.0, 12.0, 30.0, 36, 1.5, 10.0,
                                                   ocuvex.POLARITY_FALLING)) == 2
        assert status_of(lambda: image.find_circle(41.5, 37.0, 12.0, 13.0, 36)) == 21
        assert status_of(lambda: image.find_line(1, 1, 50, 1, 10, 1)) == 21
    assert (hole.centre_x, hole.centre_y, hole.radius) == pytest.approx((40.4, 37.7, 21.3),
                                                                        abs=0.03)
    assert hole.used == 36 and hole.rms_distance < 0.05


# ---- measureBlobs -----------------------------------------------------------------------------

def test_blob_features_are_opencvs_of_each_blobs_mask():
    image = np.zeros((100, 140), np.uint8)
    cv2.ellipse(image, (40, 40), (25, 9), 30, 0, 360, 255, -1)
    cv2.circle(image, (100, 50), 20, 255, 4)
    cv2.rectangle(image, (0, 80), (30, 99), 255, -1)
    image[10, 120] = 255
    with ocuvex.Image.from_array(image) as host:
        blobs = host.measure_blobs()
        first = host.measure_blobs(capacity=1)
        assert status_of(lambda: host.measure_blobs(6)) == 21
    n, labels, stats, centroids = cv2.connectedComponentsWithStats(image, connectivity=8)
    assert len(blobs) == n - 1 == 4 and first == blobs[:1]
    for label, blob in enumerate(blobs, start=1):
        mask = np.where(labels == label, 255, 0).astype(np.uint8)
        contours, hierarchy = cv2.findContours(mask, cv2.RETR_CCOMP, cv2.CHAIN_APPROX_NONE)
        outer = [c for c, h in zip(contours, hierarchy[0]) if h[3] < 0]
        perimeter = sum(cv2.arcLength(c, True) for c in outer)
        m = cv2.moments(mask, True)
        area = stats[label, cv2.CC_STAT_AREA]
        lambdas = np.linalg.eigvalsh(np.array([[m["mu20"], m["mu11"]],
                                               [m["mu11"], m["mu02"]]]) / area)
        left, top, width, height = stats[label, :4]
        expected = ocuvex.BlobFeatures(
            area, *centroids[label], left, top, width, height, perimeter,
            4 * math.pi * area / perimeter ** 2 if perimeter else 0.0,
            math.degrees(0.5 * math.atan2(2 * m["mu11"], m["mu20"] - m["mu02"])),
            4 * math.sqrt(lambdas[1]), 4 * math.sqrt(max(lambdas[0], 0.0)),
            float(left == 0 or top == 0 or left + width == 140 or top + height == 100),
            float(len(contours) - len(outer)))
        assert blob == pytest.approx(expected, rel=1e-9, abs=1e-9)
    # In OpenCV's label order: by each blob's first pixel, row by row.
    dot, ellipse, ring, corner = blobs
    assert ellipse.angle == pytest.approx(30, abs=0.5)
    assert ring.holes == 1 and corner.touches_border == 1 and dot.perimeter == 0
