"""The whole overlay in one call: the pixels of the single drawings applied in turn, and of
cv2's marker, arrow and text box called directly."""

import cv2
import numpy as np
import pytest

import ocuvex

GREEN = (40, 200, 90)
RED = (10, 20, 230)


@pytest.mark.parametrize("dtype,channels", [(np.uint8, 1), (np.uint16, 1), (np.float32, 1),
                                            (np.float64, 1), (np.uint8, 3)])
def test_an_overlay_gives_the_single_drawings_applied_in_turn(rng, dtype, channels):
    shape = (50, 70) if channels == 1 else (50, 70, 3)
    top = 1 if np.dtype(dtype).kind == "f" else np.iinfo(dtype).max
    pixels = (rng.random(shape) * top).astype(dtype)
    items = [(ocuvex.OVERLAY_LINE, (2.4, 3.6, 60.5, 41.5), GREEN, 1),
             (ocuvex.OVERLAY_CIRCLE, (30.2, 24.8, 17.5), RED, 2),
             (ocuvex.OVERLAY_RECTANGLE, (0.5, 1, 2.5, 1), GREEN, ocuvex.FILLED),
             (ocuvex.OVERLAY_TEXT, (3.4, 30.5, 0.6, ocuvex.TEXT_PLAIN), RED, 1, "Ocuvex 25")]
    with ocuvex.Image.from_array(pixels) as one, ocuvex.Image.from_array(pixels) as many:
        one.draw_overlay(items)
        many.draw_line(2.4, 3.6, 60.5, 41.5, GREEN, 1).draw_circle(30.2, 24.8, 17.5, RED, 2)
        many.draw_rectangle(0.5, 1, 2.5, 1, GREEN, ocuvex.FILLED)
        many.draw_text("Ocuvex 25", 3.4, 30.5, 0.6, RED, 1)
        np.testing.assert_array_equal(one.to_array(), many.to_array())
        assert not np.array_equal(one.to_array(), pixels)


def test_markers_arrows_and_boxed_texts_are_cv2s():
    pixels = np.full((60, 90, 3), 30, np.uint8)
    with ocuvex.Image.from_array(pixels) as image:
        image.draw_overlay([
            (ocuvex.OVERLAY_MARKER, (20.4, 30.6, 11, ocuvex.MARKER_STAR), GREEN, 1),
            (ocuvex.OVERLAY_ARROW, (5, 55, 80, 10, 0.15), RED, 2),
            (ocuvex.OVERLAY_TEXT, (40, 40, 0.5, ocuvex.TEXT_BOXED), 0, 1, "4.2 mm")])
        drawn = image.to_array()
    expected = pixels.copy()
    cv2.drawMarker(expected, (20, 31), GREEN, cv2.MARKER_STAR, 11, 1, cv2.LINE_8)
    cv2.arrowedLine(expected, (5, 55), (80, 10), RED, 2, cv2.LINE_8, 0, 0.15)
    (w, h), baseline = cv2.getTextSize("4.2 mm", cv2.FONT_HERSHEY_SIMPLEX, 0.5, 1)
    cv2.rectangle(expected, (40, 40 - h), (40 + w, 40 + baseline), (255, 255, 255), cv2.FILLED,
                  cv2.LINE_8)
    cv2.putText(expected, "4.2 mm", (40, 40), cv2.FONT_HERSHEY_SIMPLEX, 0.5, (0, 0, 0), 1,
                cv2.LINE_8)
    np.testing.assert_array_equal(drawn, expected)


def test_one_item_out_of_range_refuses_the_whole_overlay():
    pixels = np.zeros((10, 10), np.uint8)
    with ocuvex.Image.from_array(pixels) as image:
        with pytest.raises(ocuvex.BadParameterError):
            image.draw_overlay([(ocuvex.OVERLAY_LINE, (0, 0, 9, 9), 255, 1),
                                (ocuvex.OVERLAY_MARKER, (5, 5, 3, 9), 255, 1)])
        np.testing.assert_array_equal(image.to_array(), pixels)
        assert image.draw_overlay([]) is image
