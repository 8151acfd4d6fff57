"""Locate, measure and show: the searches against OpenCV's own functions (or, for the library's own
refinements, against answers known by construction), the drawings pixel for pixel against
OpenCV's drawing functions on the same arrays."""

import math

import cv2
import numpy as np
import pytest

import ocuvex


def texture(rng, shape=(120, 160)):
    """Smooth random grey values: a pattern cut from it matches in one place only."""
    noise = rng.integers(0, 256, shape).astype(np.uint8)
    return cv2.GaussianBlur(noise, (0, 0), 2.0)


def status_of(call):
    with pytest.raises(ocuvex.OcuvexError) as raised:
        call()
    return raised.value.status


# ---- matchTemplate ------------------------------------------------------------------------

def candidates(scores, min_score):
    """Positions not below any of their eight neighbours (OpenCV's dilation takes that maximum)
    with a score of at least min_score."""
    peak = scores >= cv2.dilate(scores, np.ones((3, 3), np.uint8))
    return np.argwhere(peak & (scores >= min_score))


@pytest.mark.parametrize("method, score_of", [
    (ocuvex.MATCH_CCOEFF_NORMED, lambda r: r), (ocuvex.MATCH_CCORR_NORMED, lambda r: r),
    (ocuvex.MATCH_SQDIFF_NORMED, lambda r: 1 - r)])
def test_a_pasted_pattern_is_found_at_its_centre_with_the_score_of_opencvs_map(
        rng, method, score_of):
    image = texture(rng)
    pattern = image[30:51, 70:95].copy()  # 25 x 21, its centre at (82, 40)
    with ocuvex.Image.from_array(image) as host, ocuvex.Image.from_array(pattern) as template:
        matches = host.match_template(template, method, 0.5, 10)
        np.testing.assert_array_equal(host.to_array(), image)
    best = matches[0]
    assert best.x == pytest.approx(82, abs=0.05) and best.y == pytest.approx(40, abs=0.05)
    scores = score_of(cv2.matchTemplate(image, pattern, method))
    assert best.score == pytest.approx(scores[30, 70], abs=1e-6)
    assert [m.score for m in matches] == sorted((m.score for m in matches), reverse=True)


def test_without_a_capacity_every_match_is_returned_and_a_capacity_cuts_the_list(rng):
    image = texture(rng)
    pattern = image[10:19, 10:19].copy()
    scores = cv2.matchTemplate(image, pattern, cv2.TM_CCOEFF_NORMED)
    expected = len(candidates(scores, 0.0))
    assert expected > ocuvex.FIRST_ROOM  # the first room is too small
    with ocuvex.Image.from_array(image) as host, ocuvex.Image.from_array(pattern) as template:
        every = host.match_template(template, ocuvex.MATCH_CCOEFF_NORMED, 0.0, 0)
        first_three = host.match_template(template, ocuvex.MATCH_CCOEFF_NORMED, 0.0, 0, capacity=3)
        none = host.match_template(template, ocuvex.MATCH_CCOEFF_NORMED, 0.0, 0, capacity=0)
    assert len(every) == expected
    assert first_three == every[:3] and none == []


def test_matching_refuses_a_larger_pattern_and_an_unknown_method(rng):
    image = texture(rng, (20, 20))
    with ocuvex.Image.from_array(image) as host, \
            ocuvex.Image.from_array(texture(rng, (21, 5))) as tall, \
            ocuvex.Image.from_array(image[:5, :5].copy()) as small:
        method = ocuvex.MATCH_CCOEFF_NORMED
        assert status_of(lambda: host.match_template(tall, method, 0.5, 1)) == 21
        assert status_of(lambda: host.match_template(small, 0, 0.5, 1)) == 21
        assert status_of(lambda: host.match_template(small, method, 0.5, -1)) == 21


# ---- findEdges ------------------------------------------------------------------------------

def caliper(image, x0, y0, x1, y1, sigma, min_strength, polarity):
    """The caliper's edges as the library defines them: bilinear samples along the line, the
    normalised derivative-of-Gaussian slope, its peaks refined by a parabola."""
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    steps = np.arange(int(math.floor(length)) + 1)
    xs, ys = x0 + steps * ux, y0 + steps * uy
    cx, cy = np.floor(xs).astype(int), np.floor(ys).astype(int)
    fx, fy = xs - cx, ys - cy
    grid = image.astype(np.float64)
    at = lambda r, c: grid[np.clip(r, 0, grid.shape[0] - 1), np.clip(c, 0, grid.shape[1] - 1)]
    samples = ((1 - fx) * (1 - fy) * at(cy, cx) + fx * (1 - fy) * at(cy, cx + 1) +
               (1 - fx) * fy * at(cy + 1, cx) + fx * fy * at(cy + 1, cx + 1))
    reach = int(math.ceil(3 * sigma))
    k = np.arange(-reach, reach + 1)
    weights = np.exp(-k ** 2 / (2 * sigma ** 2))
    kernel = k * weights / np.sum(k ** 2 * weights)
    padded = np.concatenate([np.full(reach, samples[0]), samples, np.full(reach, samples[-1])])
    slope = np.array([np.dot(kernel, padded[i:i + 2 * reach + 1]) for i in range(len(samples))])
    edges = []
    for i in range(1, len(samples) - 1):
        a, b, c = abs(slope[i - 1]), abs(slope[i]), abs(slope[i + 1])
        if b < min_strength or b < a or b <= c or (polarity and np.sign(slope[i]) != polarity):
            continue
        bend = a - 2 * b + c
        shift = 0.0 if bend == 0 else max(-0.5, min(0.5, 0.5 * (a - c) / bend))
        position = i + shift
        edges.append((x0 + position * ux, y0 + position * uy, position, slope[i]))
    return edges


def blurred_band(width=80, height=60, low=40.0, high=200.0, start=30.25, end=55.75, sigma=1.5):
    """A bright vertical band with blurred sides at known columns, as float64."""
    columns = np.arange(width, dtype=np.float64)
    rise = 0.5 * (1 + np.vectorize(math.erf)((columns - start) / (sigma * math.sqrt(2))))
    fall = 0.5 * (1 + np.vectorize(math.erf)((columns - end) / (sigma * math.sqrt(2))))
    return np.tile(low + (high - low) * (rise - fall), (height, 1))


@pytest.mark.parametrize("polarity, expected_sides", [(0, [30.25, 55.75]), (1, [30.25]),
                                                      (-1, [55.75])])
def test_the_edges_of_a_band_lie_at_its_sides_in_the_librarys_slope_units(polarity,
                                                                          expected_sides):
    band = blurred_band()
    with ocuvex.Image.from_array(band) as image:
        edges = image.find_edges(2.0, 20.0, 77.0, 20.0, 2.0, 10.0, polarity)
    assert [e.x for e in edges] == pytest.approx(expected_sides, abs=0.05)
    assert all(e.y == pytest.approx(20.0) for e in edges)
    expected = caliper(band, 2.0, 20.0, 77.0, 20.0, 2.0, 10.0, polarity)
    np.testing.assert_allclose(np.array(edges), np.array(expected), rtol=1e-9, atol=1e-9)


def test_edges_along_a_slanted_line_of_an_8_bit_picture_are_the_calipers(rng):
    picture = texture(rng)
    with ocuvex.Image.from_array(picture) as image:
        edges = image.find_edges(3.5, 100.0, 150.0, 12.25, 1.0, 2.0, 0)
    expected = caliper(picture, 3.5, 100.0, 150.0, 12.25, 1.0, 2.0, 0)
    assert len(edges) == len(expected) > 3
    np.testing.assert_allclose(np.array(edges), np.array(expected), rtol=1e-9, atol=1e-9)


@pytest.mark.parametrize("line, sigma, polarity, status", [
    ((0, 0, 79, 0), 0.4, 0, 21), ((0, 0, 79, 0), 2.0, 2, 21), ((0, 0, 80, 0), 2.0, 0, 13),
    ((10, 10, 11, 10), 2.0, 0, 13)])
def test_a_caliper_outside_its_ranges_is_refused(line, sigma, polarity, status):
    with ocuvex.Image.from_array(blurred_band()) as image:
        assert status_of(lambda: image.find_edges(*line, sigma, 1.0, polarity)) == status


# ---- analyzeBlobs, houghLines, houghCircles ----------------------------------------------------

def spots():
    image = np.zeros((100, 140), np.uint8)
    for i, (x, y, r) in enumerate([(20, 20, 3), (60, 30, 9), (110, 25, 14), (30, 75, 6),
                                   (90, 75, 1)]):
        cv2.circle(image, (x, y), r, 255, -1)
    image[50, 130] = image[51, 131] = 255  # one blob with 8 neighbours, two with 4
    return image


@pytest.mark.parametrize("connectivity, min_area, max_area", [(8, 0, float("inf")),
                                                              (4, 2, 300), (8, 30, 30)])
def test_blobs_are_opencvs_components_within_the_area_range(connectivity, min_area, max_area):
    image = spots()
    with ocuvex.Image.from_array(image) as host:
        blobs = host.analyze_blobs(connectivity, min_area, max_area)
    _, _, stats, centroids = cv2.connectedComponentsWithStats(image, connectivity=connectivity)
    expected = [(float(s[4]), c[0], c[1], *map(int, s[:4]))
                for s, c in zip(stats[1:], centroids[1:]) if min_area <= s[4] <= max_area]
    assert blobs == [ocuvex.Blob(*e) for e in expected]


def test_blobs_are_found_in_8_bit_grey_images_only():
    with ocuvex.Image.from_array(spots().astype(np.float32)) as host:
        assert status_of(lambda: host.analyze_blobs()) == 22
    with ocuvex.Image.from_array(spots()) as host:
        assert status_of(lambda: host.analyze_blobs(6)) == 21
        assert status_of(lambda: host.analyze_blobs(8, 5, 4)) == 21


def test_hough_segments_are_opencvs_in_its_order():
    image = np.zeros((120, 160), np.uint8)
    cv2.line(image, (10, 10), (150, 40), 255)
    cv2.line(image, (20, 110), (140, 60), 255)
    cv2.line(image, (80, 5), (80, 115), 255)
    with ocuvex.Image.from_array(image) as host:
        segments = host.hough_lines(1.0, np.pi / 180, 30, 20.0, 3.0)
    expected = cv2.HoughLinesP(image, 1.0, np.pi / 180, 30, minLineLength=20.0, maxLineGap=3.0)
    assert segments == [ocuvex.Segment(*map(float, s)) for s in expected.reshape(-1, 4)]


def test_hough_circles_are_opencvs_in_its_order():
    image = np.full((160, 200), 30, np.uint8)
    cv2.circle(image, (60, 70), 30, 220, -1)
    cv2.circle(image, (150, 100), 22, 180, -1)
    image = cv2.GaussianBlur(image, (5, 5), 1.5)
    with ocuvex.Image.from_array(image) as host:
        circles = host.hough_circles(1.0, 40.0, 100.0, 20.0, 10, 50)
    expected = cv2.HoughCircles(image, cv2.HOUGH_GRADIENT, 1.0, 40.0, param1=100.0, param2=20.0,
                                minRadius=10, maxRadius=50)
    assert len(circles) == 2
    assert circles == [ocuvex.Circle(*map(float, c)) for c in expected.reshape(-1, 3)]


# ---- fitShape ---------------------------------------------------------------------------------

def test_a_circle_through_noisy_points_is_found_within_the_noise(rng):
    angles = rng.uniform(0, 2 * np.pi, 200)
    noise = rng.normal(0, 0.1, 200)
    points = np.stack([40.5 + (25 + noise) * np.cos(angles),
                       -12.25 + (25 + noise) * np.sin(angles)], axis=1)
    fit = ocuvex.fit_shape(points, ocuvex.SHAPE_CIRCLE)
    assert (fit.centre_x, fit.centre_y, fit.radius) == pytest.approx((40.5, -12.25, 25), abs=0.05)
    distances = np.hypot(points[:, 0] - fit.centre_x, points[:, 1] - fit.centre_y) - fit.radius
    assert fit.rms_distance == pytest.approx(math.sqrt(np.mean(distances ** 2)), rel=1e-9)


def test_line_ellipse_and_rectangle_fits_are_opencvs(rng):
    points = np.stack([rng.uniform(0, 100, 40), rng.uniform(0, 60, 40)], axis=1)
    line = ocuvex.fit_shape(points, ocuvex.SHAPE_LINE)
    vx, vy, px, py = cv2.fitLine(points.astype(np.float32), cv2.DIST_L2, 0, 0.01, 0.01).ravel()
    assert line[:4] == pytest.approx((vx, vy, px, py), abs=1e-4)
    normal = np.array([-line.direction_y, line.direction_x])
    distances = (points - [line.point_x, line.point_y]) @ normal
    assert line.rms_distance == pytest.approx(math.sqrt(np.mean(distances ** 2)), rel=1e-4)
    for shape, opencv in [(ocuvex.SHAPE_ELLIPSE, cv2.fitEllipse),
                          (ocuvex.SHAPE_RECTANGLE, cv2.minAreaRect)]:
        (cx, cy), (w, h), angle = opencv(points.astype(np.float32))
        assert ocuvex.fit_shape(points, shape) == pytest.approx((cx, cy, w, h, angle), abs=1e-3)


@pytest.mark.parametrize("points, shape", [
    ([(0, 0)], ocuvex.SHAPE_LINE), ([(0, 0), (1, 1), (2, 2)], ocuvex.SHAPE_CIRCLE),
    ([(0, 0), (1, 0), (0, 1), (1, 1)], ocuvex.SHAPE_ELLIPSE), ([], ocuvex.SHAPE_RECTANGLE),
    ([(0, 0), (1, 0), (0, 1)], 9)])
def test_too_few_points_or_an_unknown_shape_are_refused(points, shape):
    assert status_of(lambda: ocuvex.fit_shape(points, shape)) == 21


# ---- drawings ---------------------------------------------------------------------------------

POLYGON = [(10.4, 12.6), (70.3, 20.0), (55.0, 50.2), (15.0, 45.0)]
DRAWINGS = [
    ("line", lambda i, c, t: i.draw_line(5.4, 7.6, 70.3, 50.2, c, t),
     lambda a, c, t: cv2.line(a, (5, 8), (70, 50), c, t, cv2.LINE_8), 3),
    ("circle", lambda i, c, t: i.draw_circle(40.2, 30.4, 17.4, c, t),
     lambda a, c, t: cv2.circle(a, (40, 30), 17, c, t, cv2.LINE_8), 2),
    ("filled circle", lambda i, c, t: i.draw_circle(40.2, 30.4, 17.4, c, ocuvex.FILLED),
     lambda a, c, t: cv2.circle(a, (40, 30), 17, c, -1, cv2.LINE_8), 1),
    ("rectangle", lambda i, c, t: i.draw_rectangle(10.6, 5.2, 40.0, 30.0, c, t),
     lambda a, c, t: cv2.rectangle(a, (11, 5), (50, 34), c, t, cv2.LINE_8), 2),
    ("filled rectangle", lambda i, c, t: i.draw_rectangle(10.6, 5.2, 40.0, 30.0, c, ocuvex.FILLED),
     lambda a, c, t: cv2.rectangle(a, (11, 5), (50, 34), c, -1, cv2.LINE_8), 1),
    ("open polygon", lambda i, c, t: i.draw_polygon(POLYGON, False, c, t),
     lambda a, c, t: cv2.polylines(a, [np.round(POLYGON).astype(np.int32)], False, c, t,
                                   cv2.LINE_8), 2),
    ("filled polygon", lambda i, c, t: i.draw_polygon(POLYGON, True, c, ocuvex.FILLED),
     lambda a, c, t: cv2.fillPoly(a, [np.round(POLYGON).astype(np.int32)], c, cv2.LINE_8), 1),
    ("text", lambda i, c, t: i.draw_text("Ocuvex 0.2", 3.0, 40.0, 0.7, c, t),
     lambda a, c, t: cv2.putText(a, "Ocuvex 0.2", (3, 40), cv2.FONT_HERSHEY_SIMPLEX, 0.7, c, t,
                                 cv2.LINE_8), 2),
]


@pytest.mark.parametrize("dtype, channels", [(np.uint8, 3), (np.uint8, 1), (np.uint16, 1),
                                             (np.float32, 1), (np.float64, 1)])
@pytest.mark.parametrize("name, draw, opencv, thickness", DRAWINGS,
                         ids=[d[0] for d in DRAWINGS])
def test_a_drawing_is_opencvs_pixel_for_pixel_on_a_copy(rng, dtype, channels, name, draw, opencv,
                                                       thickness):
    shape = (60, 80, 3) if channels == 3 else (60, 80)
    array = (rng.integers(0, 100, shape)).astype(dtype)
    colour = (200.0, 120.0, 40.0)
    with ocuvex.Image.from_array(array) as image:
        handle = image.handle
        result = draw(image, colour, thickness).to_array()
        assert image.handle != handle
    expected = array.copy()
    opencv(expected, colour, thickness)
    np.testing.assert_array_equal(result, expected)


def test_drawings_chain_and_a_single_number_is_a_grey_colour():
    with ocuvex.Image.from_array(np.zeros((20, 20), np.uint8)) as image:
        result = image.draw_line(0, 0, 19, 19, 255).draw_circle(10, 10, 5, 128).to_array()
    expected = np.zeros((20, 20), np.uint8)
    cv2.line(expected, (0, 0), (19, 19), 255)
    cv2.circle(expected, (10, 10), 5, 128)
    np.testing.assert_array_equal(result, expected)


@pytest.mark.parametrize("draw", [
    lambda i: i.draw_line(0, 0, 5, 5, 255, 0), lambda i: i.draw_line(0, 0, 5, 5, 255, -1),
    lambda i: i.draw_circle(5, 5, -1, 255), lambda i: i.draw_rectangle(0, 0, 4, 4, 255, 256),
    lambda i: i.draw_polygon([(1, 1)], True, 255), lambda i: i.draw_text("x", 1, 9, 1, 255, 0)])
def test_a_drawing_out_of_its_ranges_is_refused_and_leaves_the_image(draw):
    with ocuvex.Image.from_array(np.zeros((10, 10), np.uint8)) as image:
        handle = image.handle
        assert status_of(lambda: draw(image)) == 21
        assert image.handle == handle
