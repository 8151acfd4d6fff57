// drawOverlay as a host calls it: the pixels of the single drawing exports applied in turn (and of
// OpenCV's marker, arrow, turned rectangle and text box called directly), one write-back for the
// whole list, and a refusal of the whole list when one item is out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "host.h"

namespace {

using host::Image;

// One item's twelve values.
struct Item {
  // Slot 0 holds the kind, 1 to 6 the geometry, 7 to 9 the colour, 10 the thickness and 11 the
  // spare value.
  double v[OCUVEX_OVERLAY_ITEM_VALUES];
};

// The geometry may have at most six values: a seventh would land in slot 7 and be overwritten by
// the colour.
Item item(double kind, std::initializer_list<double> geometry, cv::Scalar colour,
          double thickness) {
  // Zeroing first gives the geometry slots a kind does not use a fixed value: a circle's three
  // numbers fill slots 1 to 3 and leave 4 to 6 at 0.
  Item it{};
  it.v[0] = kind;
  int k = 1;
  for (double g : geometry) it.v[k++] = g;
  // A Scalar has four values; the fourth has no slot and is dropped.
  for (int c = 0; c < 3; ++c) it.v[7 + c] = colour[c];
  it.v[10] = thickness;
  it.v[11] = 12345;  // the spare value is not read
  return it;
}

// A list of items and their texts, as a host lays them out.
struct Overlay {
  std::vector<double> items;
  // One slot of slotBytes per item, with or without a text, so the text of item k starts at k *
  // slotBytes.
  std::vector<char> texts;
  // Change it only after the last add: slots of unequal length would put the later texts at the
  // wrong offsets.
  int32_t slotBytes = 24;
  // The marker is -100 and not -1 because -1 is itself passed to drawOverlay as a bad count.
  int32_t n = -100;  // the number of items passed; -100: as many as there are
  // The division leaves no remainder, as add appends whole items: 36 values are 3 items.
  int32_t count() const {
    return n != -100 ? n : static_cast<int32_t>(items.size() / OCUVEX_OVERLAY_ITEM_VALUES);
  }
  void add(const Item& it, const char* text = "") {
    items.insert(items.end(), std::begin(it.v), std::end(it.v));
    // The new slot is all zeros and strncpy fills at most slotBytes - 1 of it, so the last byte
    // stays 0 and ends the text. A text longer than 23 characters would be cut at the default
    // size.
    texts.resize(texts.size() + slotBytes, '\0');
    std::strncpy(texts.data() + texts.size() - slotBytes, text, slotBytes - 1);
  }
  int32_t draw(Image& image) {
    // HOST_REF hands over the image's own fields by address, so after a successful call
    // image.handle names the new buffer.
    return drawOverlay(HOST_REF(image), count(), items.data(), slotBytes, texts.data());
  }
};

// Blue, green, red in OpenCV's order. A one-channel image takes only the first value, and 40, 10,
// 250 and 128 differ, so the colours stay distinct there too.
const cv::Scalar kGreen(40, 200, 90), kRed(10, 20, 230), kBlue(250, 30, 5), kGrey(128, 128, 128);

// The pointer leads into the Scalar itself and is good only as long as that Scalar lives; the
// constants above outlive every call.
const double* values(const cv::Scalar& c) { return c.val; }

// Items that have a single export, with that export applied to the same image.
struct Single {
  Item item;
  const char* text;
  // Must repeat the numbers of item exactly, since the test compares the two results pixel for
  // pixel. Returns the export's status.
  std::function<int32_t(Image&)> call;
};

// Order matters where shapes overlap, as a later one covers an earlier one. Several coordinates
// are fractions or lie outside the 70 by 50 image, such as the line from x = -10 to 90, so
// rounding and clipping have to agree as well.
std::vector<Single> singles() {
  return {
      {item(OCUVEX_OVERLAY_LINE, {2.4, 3.6, 60.5, 41.5}, kGreen, 1), "",
       [](Image& i) { return drawLine(HOST_REF(i), 2.4, 3.6, 60.5, 41.5, values(kGreen), 1); }},
      {item(OCUVEX_OVERLAY_LINE, {-10, 20, 90, 25.2}, kRed, 4), "",
       [](Image& i) { return drawLine(HOST_REF(i), -10, 20, 90, 25.2, values(kRed), 4); }},
      {item(OCUVEX_OVERLAY_CIRCLE, {30.2, 24.8, 17.5}, kBlue, 2), "",
       [](Image& i) { return drawCircle(HOST_REF(i), 30.2, 24.8, 17.5, values(kBlue), 2); }},
      {item(OCUVEX_OVERLAY_CIRCLE, {60, 5, 12.4}, kGrey, OCUVEX_FILLED), "",
       [](Image& i) { return drawCircle(HOST_REF(i), 60, 5, 12.4, values(kGrey), OCUVEX_FILLED); }},
      {item(OCUVEX_OVERLAY_RECTANGLE, {5.5, 6.5, 30.5, 20.5}, kGreen, 1), "",
       [](Image& i) {
         return drawRectangle(HOST_REF(i), 5.5, 6.5, 30.5, 20.5, values(kGreen), 1);
       }},
      {item(OCUVEX_OVERLAY_RECTANGLE, {40, 30, 100, 100}, kRed, OCUVEX_FILLED), "",
       [](Image& i) {
         return drawRectangle(HOST_REF(i), 40, 30, 100, 100, values(kRed), OCUVEX_FILLED);
       }},
      {item(OCUVEX_OVERLAY_TEXT, {3.4, 30.5, 0.6, OCUVEX_TEXT_PLAIN}, kBlue, 1), "Ocuvex 25",
       [](Image& i) {
         // drawText is given no background choice, so only OCUVEX_TEXT_PLAIN items can be compared
         // with it; the boxed text is in directs().
         return drawText(HOST_REF(i), "Ocuvex 25", 3.4, 30.5, 0.6, values(kBlue), 1);
       }},
      {item(OCUVEX_OVERLAY_TEXT, {-5, 45, 1.7, OCUVEX_TEXT_PLAIN}, kGreen, 3), "A-z",
       [](Image& i) { return drawText(HOST_REF(i), "A-z", -5, 45, 1.7, values(kGreen), 3); }},
  };
}

// The other kinds, drawn by OpenCV directly as the header describes them.
struct Direct {
  Item item;
  const char* text;
  // Draws in place on the matrix it is given, on top of what earlier entries left there.
  std::function<void(cv::Mat&)> draw;
};

// Takes the corners from OpenCV in single precision and rounds them to whole pixels before
// drawing, for the filled and the outlined form alike.
void turnedRectangle(cv::Mat& m, cv::RotatedRect box, const cv::Scalar& colour, int thickness) {
  cv::Point2f corners[4];
  box.points(corners);
  if (thickness == cv::FILLED) {
    cv::Point polygon[4];
    for (int k = 0; k < 4; ++k)
      polygon[k] = cv::Point(cvRound(corners[k].x), cvRound(corners[k].y));
    // A rectangle stays convex at any angle, which fillConvexPoly requires of its points.
    cv::fillConvexPoly(m, polygon, 4, colour, cv::LINE_8);
    return;
  }
  for (int k = 0; k < 4; ++k) {
    // The remainder closes the outline: for k = 3 the side runs from corner 3 back to corner 0.
    const cv::Point2f a = corners[k], b = corners[(k + 1) % 4];
    cv::line(m, cv::Point(cvRound(a.x), cvRound(a.y)), cv::Point(cvRound(b.x), cvRound(b.y)),
             colour, thickness, cv::LINE_8);
  }
}

// The value taken as full brightness for a depth; both floating-point depths give 1.
double maximumOf(int depth) { return depth == CV_8U ? 255 : depth == CV_16U ? 65535 : 1; }

std::vector<Direct> directs() {
  return {
      {item(OCUVEX_OVERLAY_ROTATED_RECTANGLE, {35.3, 25.6, 40.2, 18.7, 27.5}, kGreen, 2), "",
       [](cv::Mat& m) {
         turnedRectangle(m, {{35.3f, 25.6f}, {40.2f, 18.7f}, 27.5f}, kGreen, 2);
       }},
      {item(OCUVEX_OVERLAY_ROTATED_RECTANGLE, {20, 30, 16, 9, -60}, kRed, OCUVEX_FILLED), "",
       [](cv::Mat& m) {
         // The -1 is cv::FILLED, so this takes the polygon branch of turnedRectangle.
         turnedRectangle(m, {{20.f, 30.f}, {16.f, 9.f}, -60.f}, kRed, -1);
       }},
      {item(OCUVEX_OVERLAY_MARKER, {12.5, 40.4, 9.5, OCUVEX_MARKER_CROSS}, kBlue, 1), "",
       [](cv::Mat& m) {
         // cvRound's rule, halves to even, applied by hand: 12.5 becomes 12, 40.4 becomes 40 and
         // the size 9.5 becomes 10.
         cv::drawMarker(m, {12, 40}, kBlue, cv::MARKER_CROSS, 10, 1, cv::LINE_8);
       }},
      {item(OCUVEX_OVERLAY_MARKER, {50, 12, 15, OCUVEX_MARKER_TILTED_CROSS}, kGrey, 2), "",
       [](cv::Mat& m) {
         cv::drawMarker(m, {50, 12}, kGrey, cv::MARKER_TILTED_CROSS, 15, 2, cv::LINE_8);
       }},
      {item(OCUVEX_OVERLAY_MARKER, {60, 40, 12, OCUVEX_MARKER_TRIANGLE_DOWN}, kGreen, 1), "",
       [](cv::Mat& m) {
         cv::drawMarker(m, {60, 40}, kGreen, cv::MARKER_TRIANGLE_DOWN, 12, 1, cv::LINE_8);
       }},
      {item(OCUVEX_OVERLAY_ARROW, {4, 45, 55.6, 8.2, 0.2}, kRed, 2), "",
       [](cv::Mat& m) {
         // The ends are rounded, 55.6 to 56 and 8.2 to 8. The 0 is the number of fractional bits
         // in the points, and 0.2 is the tip's length as a share of the arrow's, about 13 of 64
         // pixels here.
         cv::arrowedLine(m, {4, 45}, {56, 8}, kRed, 2, cv::LINE_8, 0, 0.2);
       }},
      {item(OCUVEX_OVERLAY_TEXT, {6.5, 20.5, 0.5, OCUVEX_TEXT_BOXED}, kBlue, 1), "12.47 mm",
       [](cv::Mat& m) {
         int baseline = 0;
         const cv::Size size =
             cv::getTextSize("12.47 mm", cv::FONT_HERSHEY_SIMPLEX, 0.5, 1, &baseline);
         const cv::Point origin(6, 20);  // 6.5 and 20.5 to even
         // The box reaches from the text's height above the origin to the baseline depth below it.
         // Its colour is the maximum minus the text's: 250, 30, 5 gives 5, 225, 250 in 8 bits,
         // while a floating-point image gets 1 - 250 = -249, with no clamping.
         cv::rectangle(m, origin + cv::Point(0, -size.height),
                       origin + cv::Point(size.width, baseline),
                       cv::Scalar::all(maximumOf(m.depth())) - kBlue, cv::FILLED, cv::LINE_8);
         // Comes after the filled box, which would otherwise cover it.
         cv::putText(m, "12.47 mm", origin, cv::FONT_HERSHEY_SIMPLEX, 0.5, kBlue, 1, cv::LINE_8);
       }},
  };
}

// Each call carries on the thread's random sequence and gives another picture, so a test calls it
// once and starts both sides from that result.
cv::Mat noise(int type) {
  cv::Mat pixels(50, 70, type);
  // The upper bound is exclusive for integers, hence 256 and 65536 to reach 255 and 65535.
  cv::randu(pixels, 0,
            CV_MAT_DEPTH(type) == CV_8U    ? 256
            : CV_MAT_DEPTH(type) == CV_16U ? 65536
                                           : 1);
  return pixels;
}

class OverlayTypes : public ::testing::TestWithParam<int> {};

TEST_P(OverlayTypes, GivesTheSingleDrawingsAppliedInTurn) {
  const cv::Mat pixels = noise(GetParam());
  Image one = Image::of(pixels), many = Image::of(pixels);
  Overlay overlay;
  for (const Single& s : singles()) overlay.add(s.item, s.text);
  {
    host::Capture quiet;
    ASSERT_EQ(overlay.draw(one), 0);
    // Each export starts from the picture the one before it wrote back to the same image.
    for (const Single& s : singles()) ASSERT_EQ(s.call(many), 0);
  }
  EXPECT_EQ(one.type, GetParam());
  // NORM_INF is the largest difference of any value, so 0 means that the two pictures are equal
  // throughout.
  EXPECT_EQ(cv::norm(one.pixels(), many.pixels(), cv::NORM_INF), 0);
  // Without this the test would also pass if neither side drew anything.
  EXPECT_GT(cv::norm(one.pixels(), pixels, cv::NORM_INF), 0);
}

TEST_P(OverlayTypes, GivesOpenCvsMarkersArrowsTurnedRectanglesAndTextBoxes) {
  const cv::Mat pixels = noise(GetParam());
  Image image = Image::of(pixels);
  Overlay overlay;
  // Copying a cv::Mat shares its pixels; the clone keeps the drawing out of the starting picture.
  cv::Mat expected = pixels.clone();
  for (const Direct& d : directs()) {
    overlay.add(d.item, d.text);
    d.draw(expected);
  }
  {
    host::Capture quiet;
    ASSERT_EQ(overlay.draw(image), 0);
  }
  EXPECT_EQ(cv::norm(image.pixels(), expected, cv::NORM_INF), 0);
}

// CV_8UC3 is the one type here on which all three colour values show.
INSTANTIATE_TEST_SUITE_P(FiveTypes, OverlayTypes,
                         ::testing::Values(CV_8UC1, CV_16UC1, CV_32FC1, CV_64FC1, CV_8UC3));

// The turned rectangle's sides are drawLine's lines between its corners.
TEST(Overlay, TurnedRectangleSidesAreDrawLinesLines) {
  const cv::Mat pixels = noise(CV_8UC3);
  Image one = Image::of(pixels), lines = Image::of(pixels);
  Overlay overlay;
  overlay.add(item(OCUVEX_OVERLAY_ROTATED_RECTANGLE, {33.7, 24.2, 30.5, 14.5, 133}, kRed, 3));
  cv::Point2f corners[4];
  // Built from floats as in turnedRectangle, so that the corners come out the same before they are
  // rounded.
  cv::RotatedRect({33.7f, 24.2f}, {30.5f, 14.5f}, 133.f).points(corners);
  {
    host::Capture quiet;
    ASSERT_EQ(overlay.draw(one), 0);
    for (int k = 0; k < 4; ++k) {
      const cv::Point2f a = corners[k], b = corners[(k + 1) % 4];
      ASSERT_EQ(drawLine(HOST_REF(lines), a.x, a.y, b.x, b.y, values(kRed), 3), 0);
    }
  }
  EXPECT_EQ(cv::norm(one.pixels(), lines.pixels(), cv::NORM_INF), 0);
}

// A hundred items cost one view, one free, one allocation: the log of a single drawing.
TEST(Overlay, WritesBackOnce) {
  Image image = Image::of(noise(CV_8UC1));
  const int64_t before = image.handle;
  Overlay overlay;
  // Even k gives a line and odd k a circle, fifty of each. A circle uses only x, 3 and the radius
  // 20; the 40 goes to a slot it does not need. Adding 0.0 makes x a double, as an int variable
  // may not be narrowed inside the braces.
  for (int k = 0; k < 100; ++k)
    overlay.add(item(k % 2 ? OCUVEX_OVERLAY_CIRCLE : OCUVEX_OVERLAY_LINE, {k % 70 + 0.0, 3, 20, 40},
                     kGreen, 1));
  std::vector<std::string> lines;
  {
    host::Capture out;
    ASSERT_EQ(overlay.draw(image), 0);
    lines = out.lines();
  }
  EXPECT_NE(image.handle, before);
  // An assertion that stops the test, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "pointer to read from " + host::handleText(before));
  EXPECT_EQ(lines[1], "memory freed which was allocated at pointer " + host::handleText(before));
  EXPECT_EQ(lines[3], "pointer to read from " + host::handleText(image.handle));
}

TEST(Overlay, NoItemsWritesTheImageBackUnchanged) {
  const cv::Mat pixels = noise(CV_32FC1);
  Image image = Image::of(pixels);
  const int64_t before = image.handle;
  {
    host::Capture quiet;
    // With a count of 0 the null lists and the slot size of 0 are accepted, and the image still
    // moves to a new buffer.
    ASSERT_EQ(drawOverlay(HOST_REF(image), 0, nullptr, 0, nullptr), 0);
  }
  EXPECT_NE(image.handle, before);
  EXPECT_EQ(cv::norm(image.pixels(), pixels, cv::NORM_INF), 0);
}

// ---- refusals ---------------------------------------------------------------------------------

struct OverlayRefusal {
  const char* what;
  int32_t status;
  std::function<void(Overlay&)> spoil;  // applied to a list of good items
};

// GoogleTest finds this by the argument's type and names the case with it; otherwise it would
// print the struct's raw bytes.
void PrintTo(const OverlayRefusal& c, std::ostream* os) { *os << c.what; }

class OverlayRefusals : public ::testing::TestWithParam<OverlayRefusal> {};

// The bad item is the last of the list: nothing before it is drawn either.
TEST_P(OverlayRefusals, ChangeNothing) {
  const cv::Mat pixels(20, 30, CV_8UC1, cv::Scalar(9));
  Image image = Image::of(pixels);
  const int64_t handle = image.handle;
  Overlay overlay;
  overlay.add(item(OCUVEX_OVERLAY_LINE, {0, 0, 29, 19}, kGreen, 1));
  overlay.add(item(OCUVEX_OVERLAY_TEXT, {1, 15, 0.4, OCUVEX_TEXT_BOXED}, kGreen, 1), "ok");
  // The list is valid up to here, so the status can only come from what spoil changes.
  GetParam().spoil(overlay);
  {
    host::Capture quiet;
    EXPECT_EQ(overlay.draw(image), GetParam().status) << GetParam().what;
  }
  // The same handle shows that no write-back took place, and the pixel check below that the old
  // buffer was not drawn on either.
  EXPECT_EQ(image.handle, handle);
  EXPECT_EQ(image.width, 30);
  EXPECT_EQ(image.height, 20);
  EXPECT_EQ(cv::norm(image.pixels(), pixels, cv::NORM_INF), 0);
}

// A list whose last item is `it` (with the text `text`).
std::function<void(Overlay&)> last(const Item& it, const char* text = "") {
  // The item is copied because the function outlives the temporary passed in. The text is kept as
  // a bare pointer, so it has to be a string literal.
  return [it, text](Overlay& o) { o.add(it, text); };
}

const double kFar = 16777217;  // beyond 2^24

// Kinds are given as plain numbers, 0 to 6, which makes 7 the first one out of range. The last
// three cases alter the good list instead of adding to it: the memset fills the second slot, that
// of the text "ok", and leaves no zero to end it.
INSTANTIATE_TEST_SUITE_P(
    WholeList, OverlayRefusals,
    ::testing::Values(
        OverlayRefusal{"kind 7", 21, last(item(7, {1, 1, 2, 2}, kGreen, 1))},
        OverlayRefusal{"kind -1", 21, last(item(-1, {1, 1, 2, 2}, kGreen, 1))},
        OverlayRefusal{"kind 1.5", 21, last(item(1.5, {1, 1, 2}, kGreen, 1))},
        OverlayRefusal{"kind not a number", 21, last(item(NAN, {1, 1, 2, 2}, kGreen, 1))},
        OverlayRefusal{"line thickness 0", 21, last(item(0, {1, 1, 2, 2}, kGreen, 0))},
        OverlayRefusal{"line filled", 21, last(item(0, {1, 1, 2, 2}, kGreen, -1))},
        OverlayRefusal{"line thickness 256", 21, last(item(0, {1, 1, 2, 2}, kGreen, 256))},
        OverlayRefusal{"thickness 1.5", 21, last(item(0, {1, 1, 2, 2}, kGreen, 1.5))},
        OverlayRefusal{"line end not a number", 21, last(item(0, {1, NAN, 2, 2}, kGreen, 1))},
        OverlayRefusal{"line end far away", 21, last(item(0, {1, 1, kFar, 2}, kGreen, 1))},
        OverlayRefusal{"circle radius negative", 21, last(item(1, {5, 5, -0.1}, kGreen, 1))},
        OverlayRefusal{"circle thickness -2", 21, last(item(1, {5, 5, 3}, kGreen, -2))},
        OverlayRefusal{"rectangle size infinite", 21,
                       last(item(2, {1, 1, INFINITY, 3}, kGreen, 1))},
        OverlayRefusal{"turned rectangle angle not a number", 21,
                       last(item(3, {5, 5, 4, 3, NAN}, kGreen, 1))},
        OverlayRefusal{"marker type 7", 21, last(item(4, {5, 5, 4, 7}, kGreen, 1))},
        OverlayRefusal{"marker type 0.5", 21, last(item(4, {5, 5, 4, 0.5}, kGreen, 1))},
        OverlayRefusal{"marker size negative", 21, last(item(4, {5, 5, -1, 0}, kGreen, 1))},
        OverlayRefusal{"marker filled", 21, last(item(4, {5, 5, 4, 0}, kGreen, -1))},
        OverlayRefusal{"text scale 0", 21, last(item(5, {1, 10, 0, 0}, kGreen, 1), "a")},
        OverlayRefusal{"text scale 101", 21, last(item(5, {1, 10, 101, 0}, kGreen, 1), "a")},
        OverlayRefusal{"text background 2", 21, last(item(5, {1, 10, 1, 2}, kGreen, 1), "a")},
        OverlayRefusal{"text filled", 21, last(item(5, {1, 10, 1, 0}, kGreen, -1), "a")},
        OverlayRefusal{"arrow tip 1.5", 21, last(item(6, {1, 1, 9, 9, 1.5}, kGreen, 1))},
        OverlayRefusal{"arrow tip negative", 21, last(item(6, {1, 1, 9, 9, -0.1}, kGreen, 1))},
        OverlayRefusal{"arrow filled", 21, last(item(6, {1, 1, 9, 9, 0.1}, kGreen, -1))},
        OverlayRefusal{"text slots of 0 bytes", 21, [](Overlay& o) { o.slotBytes = 0; }},
        OverlayRefusal{
            "a text that does not end in its slot", 21,
            [](Overlay& o) { std::memset(o.texts.data() + o.slotBytes, 'x', o.slotBytes); }},
        OverlayRefusal{"n negative", 21, [](Overlay& o) { o.n = -1; }}));

TEST(OverlayRefusals, NullPointersComeFirst) {
  Image image = Image::of(cv::Mat(4, 4, CV_8UC1, cv::Scalar(1)));
  const Item text = item(OCUVEX_OVERLAY_TEXT, {0, 3, 0.2, 0}, kGreen, 1);
  const Item line = item(OCUVEX_OVERLAY_LINE, {0, 0, 3, 3}, kGreen, 1);
  host::Capture quiet;
  EXPECT_EQ(drawOverlay(HOST_REF(image), 1, nullptr, 8, "a"), 2) << "items";
  EXPECT_EQ(drawOverlay(HOST_REF(image), 1, text.v, 8, nullptr), 2) << "texts of a text item";
  // HOST_REF written out, with a null pointer in place of the handle's address.
  EXPECT_EQ(drawOverlay(nullptr, &image.width, &image.height, &image.type, 1, line.v, 0, nullptr),
            2);
  // A null texts pointer does not turn this into status 2: the bad count is what gets reported.
  EXPECT_EQ(drawOverlay(HOST_REF(image), -1, line.v, 0, nullptr), 21);
  Image none(4, 4, 0);
  EXPECT_EQ(drawOverlay(HOST_REF(none), 1, line.v, 0, nullptr), 2) << "an image without buffer";
  const int64_t handle = image.handle;
  // The slot size of 0 passes too, though it is refused with 21 once the list has a text item.
  EXPECT_EQ(drawOverlay(HOST_REF(image), 1, line.v, 0, nullptr), 0) << "no text: texts not read";
  EXPECT_NE(image.handle, handle);
}

}  // namespace
