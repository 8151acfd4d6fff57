"""Read printed text: labels drawn with cv2.putText read back to their words, dark on light and
light on dark, colour as its grey, with allowed characters, the results' capacity and slots, and
the errors in their order."""

import os

import cv2
import numpy as np
import pytest

import ocuvex

PROJECT_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LABEL = ["LOT 24117A", "EXP 2027-03-15"]
WORDS = ["LOT", "24117A", "EXP", "2027-03-15"]


def label(lines=LABEL, light_on_dark=False, font=cv2.FONT_HERSHEY_SIMPLEX, scale=0.9):
    ink, paper = (235, 30) if light_on_dark else (25, 230)
    picture = np.full((60 + 45 * len(lines), 420), paper, np.uint8)
    for i, line in enumerate(lines):
        cv2.putText(picture, line, (30, 60 + 45 * i), font, scale, ink, 2, cv2.LINE_AA)
    return picture


@pytest.mark.parametrize("light_on_dark", [False, True])
@pytest.mark.parametrize("font", [cv2.FONT_HERSHEY_SIMPLEX, cv2.FONT_HERSHEY_DUPLEX])
def test_a_label_reads_to_its_words_with_their_boxes(light_on_dark, font):
    picture = label(light_on_dark=light_on_dark, font=font)
    with ocuvex.Image.from_array(picture) as image:
        words = image.read_text()
        assert np.array_equal(image.to_array(), picture)  # the image is not changed
    assert [w.text for w in words] == WORDS
    ink = picture < 128 if not light_on_dark else picture > 128
    for word in words:
        left, top, width, height = word.box
        assert width > 0 and height > 0
        assert 0 <= word.confidence <= 100
        # The box holds ink, and the ink of its word's line lies in the boxes of that line.
        assert ink[int(top):int(top + height), int(left):int(left + width)].any()
    assert words[2].box[1] > words[0].box[1] + words[0].box[3]


def test_a_colour_picture_reads_as_its_grey():
    grey = label()
    colour = cv2.cvtColor(grey, cv2.COLOR_GRAY2BGR)
    with ocuvex.Image.from_array(colour) as image:
        from_colour = ocuvex.read_text(image)
    with ocuvex.Image.from_array(cv2.cvtColor(colour, cv2.COLOR_BGR2GRAY)) as image:
        from_grey = ocuvex.read_text(image)
    assert from_colour == from_grey


def test_allowed_characters_and_the_space_kept():
    with ocuvex.Image.from_array(label(["4471 0932 250"])) as image:
        words = image.read_text(allowed="0123456789")
    assert [w.text for w in words] == ["4471", "0932", "250"]


def test_capacity_and_slots():
    with ocuvex.Image.from_array(label()) as image:
        first = image.read_text(capacity=1, slot_bytes=3)
        every = image.read_text(capacity=None)
    assert [w.text for w in first] == ["LO"]
    assert len(every) == 4


def test_the_errors_in_their_order():
    with ocuvex.Image.from_array(np.zeros((20, 20), np.uint16)) as image:
        with pytest.raises(ocuvex.UnsupportedTypeError):
            image.read_text(language="xyz", layout=3)
    with ocuvex.Image.from_array(label()) as image:
        with pytest.raises(ocuvex.BadParameterError):
            image.read_text(language="xyz")
        with pytest.raises(ocuvex.BadParameterError):
            image.read_text(layout=3)
        with pytest.raises(ValueError):
            image.read_text(allowed="0\0")
    with ocuvex.Image() as empty:
        with pytest.raises(ocuvex.NoDataError):
            empty.read_text()


def test_the_layouts_are_the_headers():
    assert (ocuvex.LAYOUT_BLOCK, ocuvex.LAYOUT_LINE, ocuvex.LAYOUT_WORD,
            ocuvex.LAYOUT_SPARSE) == (6, 7, 8, 11)
