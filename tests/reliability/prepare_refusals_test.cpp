// The refusals of the image-preparing exports, in the order they are checked: a type value
// outside the five (5), a type the export does not take (22, or 14 for colour), a parameter
// outside its range (21), an image without buffer (2). Each leaves the host's values and pixels
// as they were and logs nothing.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "../pointops/images.h"
#include "host.h"
#include "replaced.h"

namespace {

using host::Image;

// Ordered comparisons with this value are false, so a range test such as "low > high" does not
// catch it. The cases that use it expect the same 21 as any other parameter out of range.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Passes a bare "greater than 0" test, so a sigma or a bound of this value is refused only where
// finiteness or an upper limit is checked too.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Understood by imageOf alone and never handed to an export. The image gets type 0, so the call
// passes the type check and shows how the later checks answer.
constexpr PixelType kNoBuffer = -100;  // marks an image of type 0 without buffer
// One byte a pixel, as type 0 has, so the claimed size agrees with the buffer and the type value
// alone is wrong.
constexpr PixelType kForeign = 1;      // a type value outside the five, on a buffer it fits

// One row of the table: the image to build, the call to make on it and the status that must come
// back. Some rows break two rules at once and so pin the order of the checks: medianBlur with type
// 5 and the even size 4 must answer 22 for the type, not 21 for the size.
struct Refusal {
  const char* name;
  int32_t status;
  // Goes through imageOf, so kNoBuffer and kForeign are valid here beside real types. The type can
  // also decide which limit applies: for a kernel side of 0 OpenCV works out round(6 * sigma + 1)
  // | 1 for 8-bit pixels and round(8 * sigma + 1) | 1 for other depths. Sigma 42.42 thus gives 257
  // on type 0, and sigma 31.82 gives 257 on type 5, both over 255.
  PixelType type;
  // Takes the image by reference because the export receives pointers to its fields; on a copy, a
  // changed width or handle would go unnoticed by the test.
  std::function<int32_t(Image&)> call;
};

// GoogleTest finds this overload through the namespace of Refusal and prints the row's name with a
// failure. Without it the report would show only the raw bytes of the struct, and the instantiated
// tests carry just an index.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Builds the image a row asks for. For kForeign the pixels are created as type 0 and only the type
// field is rewritten afterwards, so the handle stays live and a refusal cannot be put down to a
// missing buffer.
Image imageOf(PixelType type) {
  if (type == kNoBuffer) return Image(5, 6, 0);
  Image image = Image::of(images::random(6, 5, type == kForeign ? 0 : type));
  if (type == kForeign) image.type = kForeign;
  return image;
}

class PrepareRefusal : public ::testing::TestWithParam<Refusal> {};

// Each row gets a new image, so no row depends on what an earlier call did. The lambda holds that
// image by reference, which makes the object the export works on the same one that is passed for
// checking.
TEST_P(PrepareRefusal, ComesInItsOrderAndChangesNothing) {
  const Refusal& r = GetParam();
  Image image = imageOf(r.type);
  replaced::expectRefused(r.status, image, [&] { return r.call(image); });
}

// The mask arguments of the histogram rows: valid pointers to a handle of 0, so a status of 2
// cannot come from a null mask pointer. They stand at namespace scope, like the arrays below,
// because the lambdas made by CALL and WORKING capture nothing.
ImageHandle noMask = 0;
int32_t maskWidth = 0, maskHeight = 0;
PixelType maskType = 0;
// Larger than the 65537 bins of the biggest request, so that a histogram call which accepted that
// count by mistake would still write inside the array and fail on its status.
double counts[70000];
// A real target for autoThreshold's output, so the rows on type and method cannot be refused for a
// missing pointer; the row for that passes nullptr instead.
double level = -1;
// Corners as x, y pairs: (0, 0), (4, 0), (4, 4), (0, 4). No three lie on a line, so where it is
// paired with a bad set, the refusal can only come from the other one.
const double square[8] = {0, 0, 4, 0, 4, 4, 0, 4};
// The first three corners lie on y = x: the cross product of (1, 1) and (2, 2) is 1 * 2 - 1 * 2 =
// 0. Four such points do not fix a perspective map, although the fourth is off the line.
const double inLine[8] = {0, 0, 1, 1, 2, 2, 0, 4};
// The second and third corners are both (4, 0), so any three corners that include both have no
// area.
const double twice[8] = {0, 0, 4, 0, 4, 0, 0, 4};
// Only the last of the eight numbers is bad, so a check that stops before the end of the array
// would miss it.
const double notANumber[8] = {0, 0, 4, 0, 4, 4, 0, kNaN};
// 1e300 is finite as a double but far above the largest float, about 3.4e38, so a test for
// finiteness before the conversion would let it through.
const double beyondFloats[8] = {0, 0, 4, 0, 4, 4, 0, 1e300};
// On one line in doubles, not once rounded to floats: OpenCV's map from the floats is
// degenerate, with entries near 1e9.
const double inLineInDoubles[8] = {0, 0, 1, 0.1, 3, 0.3, 0, 5};

// Wraps one export call for a table row. It is variadic because the commas of the argument list
// would otherwise split it into several macro arguments, and the parameter must be called i, since
// REF expands to that name.
#define CALL(...) [](Image& i) { return __VA_ARGS__; }
// Usable only inside CALL, where i is in scope.
#define REF HOST_REF(i)

// clang-format off
INSTANTIATE_TEST_SUITE_P(Exports, PrepareRefusal, ::testing::Values(
    Refusal{"morphology: a foreign type before a parameter", 5, kForeign, CALL(morphology(REF, 99, 0, 3, 3, 1))},
    Refusal{"morphology: hit-or-miss of type 2", 22, 2, CALL(morphology(REF, 7, 0, 3, 3, 1))},
    Refusal{"morphology: hit-or-miss of colour before the kernel", 22, 16, CALL(morphology(REF, 7, 0, 0, 3, 1))},
    Refusal{"morphology: operation 8", 21, 0, CALL(morphology(REF, 8, 0, 3, 3, 1))},
    Refusal{"morphology: operation -1", 21, 5, CALL(morphology(REF, -1, 0, 3, 3, 1))},
    Refusal{"morphology: shape 3", 21, 6, CALL(morphology(REF, 0, 3, 3, 3, 1))},
    Refusal{"morphology: kernel width 0", 21, 0, CALL(morphology(REF, 0, 0, 0, 3, 1))},
    Refusal{"morphology: kernel height 256", 21, 2, CALL(morphology(REF, 1, 2, 3, 256, 1))},
    Refusal{"morphology: no iteration", 21, 16, CALL(morphology(REF, 2, 1, 3, 3, 0))},
    Refusal{"morphology: 101 iterations", 21, 0, CALL(morphology(REF, 3, 1, 3, 3, 101))},
    Refusal{"morphology: a parameter before the missing buffer", 21, kNoBuffer, CALL(morphology(REF, 9, 0, 3, 3, 1))},
    Refusal{"morphology: no buffer", 2, kNoBuffer, CALL(morphology(REF, 0, 0, 3, 3, 1))},

    Refusal{"convertColor: HSV of a grey image", 22, 0, CALL(convertColor(REF, OCUVEX_COLOR_BGR_TO_HSV))},
    Refusal{"convertColor: grey to colour of a colour image", 22, 16, CALL(convertColor(REF, OCUVEX_COLOR_GREY_TO_BGR))},
    Refusal{"convertColor: grey of a float image", 22, 5, CALL(convertColor(REF, OCUVEX_COLOR_BGR_TO_GREY))},
    Refusal{"convertColor: a code OpenCV has but the library does not offer", 21, 16, CALL(convertColor(REF, 7))},
    Refusal{"convertColor: code -1", 21, 0, CALL(convertColor(REF, -1))},
    Refusal{"convertColor: a foreign type", 5, kForeign, CALL(convertColor(REF, 999))},

    Refusal{"gaussianBlur: even side", 21, 0, CALL(gaussianBlur(REF, 4, 3, 1, 1))},
    Refusal{"gaussianBlur: negative side", 21, 2, CALL(gaussianBlur(REF, 3, -1, 1, 1))},
    Refusal{"gaussianBlur: side 257", 21, 5, CALL(gaussianBlur(REF, 257, 3, 1, 1))},
    Refusal{"gaussianBlur: both sides 0 and no sigma", 21, 6, CALL(gaussianBlur(REF, 0, 0, 0, 2))},
    Refusal{"gaussianBlur: width 0 and no sigmaX", 21, 16, CALL(gaussianBlur(REF, 0, 3, 0, 0))},
    Refusal{"gaussianBlur: height 0 and no sigma", 21, 0, CALL(gaussianBlur(REF, 3, 0, 0, 0))},
    Refusal{"gaussianBlur: negative sigmaY", 21, 0, CALL(gaussianBlur(REF, 3, 3, 1, -1))},
    Refusal{"gaussianBlur: sigma not a number", 21, 5, CALL(gaussianBlur(REF, 3, 3, kNaN, 0))},
    Refusal{"gaussianBlur: infinite sigma", 21, 5, CALL(gaussianBlur(REF, 3, 3, 1, kInf))},
    Refusal{"gaussianBlur: 8-bit side worked out over 255", 21, 0, CALL(gaussianBlur(REF, 0, 0, 42.42, 0))},
    Refusal{"gaussianBlur: float side worked out over 255", 21, 5, CALL(gaussianBlur(REF, 3, 0, 1, 31.82))},

    Refusal{"medianBlur: type 6", 22, 6, CALL(medianBlur(REF, 3))},
    Refusal{"medianBlur: type 2 with size 7", 22, 2, CALL(medianBlur(REF, 7))},
    Refusal{"medianBlur: type 5 with an even size: the type first", 22, 5, CALL(medianBlur(REF, 4))},
    Refusal{"medianBlur: even size", 21, 0, CALL(medianBlur(REF, 4))},
    Refusal{"medianBlur: size 1", 21, 16, CALL(medianBlur(REF, 1))},
    Refusal{"medianBlur: size 257", 21, 0, CALL(medianBlur(REF, 257))},

    Refusal{"sobel: colour", 14, 16, CALL(sobel(REF, 1, 0, 3))},
    Refusal{"sobel: colour before the orders", 14, 16, CALL(sobel(REF, 0, 0, 3))},
    Refusal{"sobel: order 3", 21, 0, CALL(sobel(REF, 3, 0, 5))},
    Refusal{"sobel: order -1", 21, 5, CALL(sobel(REF, 1, -1, 3))},
    Refusal{"sobel: both orders 0", 21, 2, CALL(sobel(REF, 0, 0, 3))},
    Refusal{"sobel: size 2", 21, 6, CALL(sobel(REF, 1, 0, 2))},
    Refusal{"sobel: size 9", 21, 0, CALL(sobel(REF, 1, 0, 9))},
    Refusal{"sobel: Scharr of a mixed derivative", 21, 0, CALL(sobel(REF, 1, 1, OCUVEX_KERNEL_SCHARR))},
    Refusal{"sobel: Scharr of a second derivative", 21, 5, CALL(sobel(REF, 0, 2, OCUVEX_KERNEL_SCHARR))},

    Refusal{"laplacian: colour", 14, 16, CALL(laplacian(REF, 3))},
    Refusal{"laplacian: size 9", 21, 0, CALL(laplacian(REF, 9))},
    Refusal{"laplacian: size 2", 21, 6, CALL(laplacian(REF, 2))},
    Refusal{"laplacian: Scharr's -1", 21, 5, CALL(laplacian(REF, -1))},

    Refusal{"equalizeHistogram: type 2", 22, 2, CALL(equalizeHistogram(REF))},
    Refusal{"equalizeHistogram: colour", 22, 16, CALL(equalizeHistogram(REF))},
    Refusal{"equalizeHistogram: a foreign type", 5, kForeign, CALL(equalizeHistogram(REF))},

    Refusal{"clahe: float", 22, 5, CALL(clahe(REF, 2, 8, 8))},
    Refusal{"clahe: colour", 22, 16, CALL(clahe(REF, 0, 0, 0))},
    Refusal{"clahe: clip 0", 21, 0, CALL(clahe(REF, 0, 8, 8))},
    Refusal{"clahe: clip not a number", 21, 2, CALL(clahe(REF, kNaN, 8, 8))},
    Refusal{"clahe: no tile across", 21, 0, CALL(clahe(REF, 2, 0, 8))},
    Refusal{"clahe: 65 tiles down", 21, 0, CALL(clahe(REF, 2, 8, 65))},

    Refusal{"histogram: colour", 14, 16, CALL(histogram(REF, &noMask, &maskWidth, &maskHeight, &maskType, 0, 0, 256, counts))},
    Refusal{"histogram: no bin", 21, 0, CALL(histogram(REF, &noMask, &maskWidth, &maskHeight, &maskType, 0, 0, 256, counts))},
    Refusal{"histogram: 65537 bins", 21, 2, CALL(histogram(REF, &noMask, &maskWidth, &maskHeight, &maskType, 65537, 0, 256, counts))},
    Refusal{"histogram: low equal to high", 21, 5, CALL(histogram(REF, &noMask, &maskWidth, &maskHeight, &maskType, 4, 1, 1, counts))},
    Refusal{"histogram: low above high", 21, 6, CALL(histogram(REF, &noMask, &maskWidth, &maskHeight, &maskType, 4, 2, 1, counts))},
    Refusal{"histogram: bounds equal as floats", 21, 5, CALL(histogram(REF, &noMask, &maskWidth, &maskHeight, &maskType, 4, 1, 1 + 1e-12, counts))},
    Refusal{"histogram: a bound beyond the floats", 21, 6, CALL(histogram(REF, &noMask, &maskWidth, &maskHeight, &maskType, 4, 0, 1e300, counts))},
    Refusal{"histogram: a bound not a number", 21, 0, CALL(histogram(REF, &noMask, &maskWidth, &maskHeight, &maskType, 4, kNaN, 1, counts))},
    Refusal{"histogram: a parameter before the missing buffer", 21, kNoBuffer, CALL(histogram(REF, &noMask, &maskWidth, &maskHeight, &maskType, 0, 0, 1, counts))},
    Refusal{"histogram: no counts", 2, 0, CALL(histogram(REF, &noMask, &maskWidth, &maskHeight, &maskType, 4, 0, 256, nullptr))},

    Refusal{"normalize: low above high", 21, 0, CALL(normalize(REF, 2, 1))},
    Refusal{"normalize: a bound not a number", 21, 5, CALL(normalize(REF, kNaN, 1))},
    Refusal{"normalize: an infinite bound", 21, 16, CALL(normalize(REF, 0, kInf))},
    Refusal{"normalize: an 8-bit bound beyond 2^30", 21, 0, CALL(normalize(REF, 0, 1e10))},
    Refusal{"normalize: a colour bound beyond -2^30", 21, 16, CALL(normalize(REF, -2e9, 0))},

    Refusal{"autoThreshold: type 2", 22, 2, CALL(autoThreshold(REF, 0, 0, &level))},
    Refusal{"autoThreshold: colour before the method", 22, 16, CALL(autoThreshold(REF, 5, 0, &level))},
    Refusal{"autoThreshold: method 2", 21, 0, CALL(autoThreshold(REF, 2, 0, &level))},
    Refusal{"autoThreshold: no level", 2, 0, CALL(autoThreshold(REF, 0, 0, nullptr))},

    Refusal{"adaptiveThreshold: float", 22, 5, CALL(adaptiveThreshold(REF, 0, 3, 0, 0))},
    Refusal{"adaptiveThreshold: method 2", 21, 0, CALL(adaptiveThreshold(REF, 2, 3, 0, 0))},
    Refusal{"adaptiveThreshold: even block", 21, 0, CALL(adaptiveThreshold(REF, 0, 4, 0, 0))},
    Refusal{"adaptiveThreshold: block 1", 21, 0, CALL(adaptiveThreshold(REF, 1, 1, 0, 0))},
    Refusal{"adaptiveThreshold: block 257", 21, 0, CALL(adaptiveThreshold(REF, 0, 257, 0, 1))},
    Refusal{"adaptiveThreshold: offset not a number", 21, 0, CALL(adaptiveThreshold(REF, 0, 3, kNaN, 0))},

    Refusal{"rotateImage: scale 0", 21, 0, CALL(rotateImage(REF, 30, 2, 2, 0, 1, 0))},
    Refusal{"rotateImage: negative scale", 21, 16, CALL(rotateImage(REF, 30, 2, 2, -1, 1, 1))},
    Refusal{"rotateImage: scale not a number", 21, 5, CALL(rotateImage(REF, 30, 2, 2, kNaN, 1, 0))},
    Refusal{"rotateImage: interpolation 5", 21, 6, CALL(rotateImage(REF, 30, 2, 2, 1, 5, 0))},
    Refusal{"rotateImage: interpolation -1", 21, 2, CALL(rotateImage(REF, 30, 2, 2, 1, -1, 0))},
    Refusal{"rotateImage: angle not a number", 21, 0, CALL(rotateImage(REF, kNaN, 2, 2, 1, 1, 1))},
    Refusal{"rotateImage: an infinite centre", 21, 0, CALL(rotateImage(REF, 30, kInf, 2, 1, 1, 0))},
    Refusal{"rotateImage: a centre beyond the floats", 21, 0, CALL(rotateImage(REF, 30, 2, -1e300, 1, 1, 0))},

    Refusal{"warpPerspective: width 0", 21, 0, CALL(warpPerspective(REF, square, square, 0, 4, 1))},
    Refusal{"warpPerspective: negative height", 21, 16, CALL(warpPerspective(REF, square, square, 4, -1, 1))},
    Refusal{"warpPerspective: interpolation 7", 21, 5, CALL(warpPerspective(REF, square, square, 4, 4, 7))},
    Refusal{"warpPerspective: three source corners in a line", 21, 0, CALL(warpPerspective(REF, inLine, square, 4, 4, 1))},
    Refusal{"warpPerspective: two equal target corners", 21, 2, CALL(warpPerspective(REF, square, twice, 4, 4, 1))},
    Refusal{"warpPerspective: source corners in a line in doubles only", 21, 0, CALL(warpPerspective(REF, inLineInDoubles, square, 4, 4, 1))},
    Refusal{"warpPerspective: target corners in a line in doubles only", 21, 6, CALL(warpPerspective(REF, square, inLineInDoubles, 4, 4, 2))},
    Refusal{"warpPerspective: corners in a line before an image without buffer", 21, kNoBuffer, CALL(warpPerspective(REF, inLineInDoubles, square, 4, 4, 1))},
    Refusal{"warpPerspective: a corner not a number", 21, 6, CALL(warpPerspective(REF, notANumber, square, 4, 4, 1))},
    Refusal{"warpPerspective: a corner beyond the floats", 21, 0, CALL(warpPerspective(REF, square, beyondFloats, 4, 4, 1))},
    Refusal{"warpPerspective: no target corners", 2, 0, CALL(warpPerspective(REF, square, nullptr, 4, 4, 1))},

    Refusal{"flipImage: mode 6", 21, 0, CALL(flipImage(REF, 6))},
    Refusal{"flipImage: mode -1", 21, 16, CALL(flipImage(REF, -1))},
    Refusal{"flipImage: a foreign type", 5, kForeign, CALL(flipImage(REF, -1))},
    Refusal{"flipImage: no buffer", 2, kNoBuffer, CALL(flipImage(REF, 0))}));
// clang-format on

// Every one of them, with parameters it takes: a null pointer of the image reference gives 2, a
// type value outside the five 5, an image without buffer 2.
struct Working {
  const char* name;
  // Takes the four pointers separately, unlike Refusal's call, so that the test can replace any
  // one of them with null.
  std::function<int32_t(ImageHandle*, int32_t*, int32_t*, PixelType*)> call;
};

// Prints the export's name, which WORKING makes from its first argument.
void PrintTo(const Working& w, std::ostream* os) { *os << w.name; }

// A fixture of its own, as a parameterized suite has a single parameter type.
class PrepareExport : public ::testing::TestWithParam<Working> {};

// Three stages on each export: a null pointer, a foreign type, no buffer. The first uses type 6,
// which medianBlur refuses with 22 in the table above, yet 2 is expected here: the pointers must
// be checked before the type is judged. One image serves the first two stages, so a call that
// wrongly went through could disturb those after it.
TEST_P(PrepareExport, RefusesNullPointersForeignTypesAndImagesWithoutBuffer) {
  const Working& w = GetParam();
  // A buffer of 8 bytes a pixel, which every foreign type value below fits.
  Image image = imageOf(6);
  // Exactly one pointer is null in each pass; with missing at 2, the handle, width and type are
  // passed and the height is not.
  for (int missing = 0; missing < 4; ++missing) {
    replaced::expectRefused(2, image, [&] {
      return w.call(missing == 0 ? nullptr : &image.handle, missing == 1 ? nullptr : &image.width,
                    missing == 2 ? nullptr : &image.height, missing == 3 ? nullptr : &image.type);
    });
  }
  // In OpenCV's coding the low three bits are the depth and the next ones the channels less one.
  // So 24 is four 8-bit channels, 4 bytes a pixel, and 1, 3, 4 and 7 are single channels of 1 to 4
  // bytes. 0x1000 lies above the type bits: code that masked the value first would take it for
  // type 0.
  for (PixelType foreign : {1, 3, 4, 7, 24, 0 | 0x1000}) {
    // The handle keeps pointing at the live buffer, so the answer must be 5 for the type and not
    // 2.
    image.type = foreign;
    replaced::expectRefused(5, image, [&] { return w.call(HOST_REF(image)); });
  }
  // Makes the description match its buffer again before the image goes out of scope.
  image.type = 6;
  // Type 0 is one that every export listed below takes, and their parameters are in range, so the
  // missing buffer is the only reason left to refuse.
  Image empty(5, 6, 0);
  replaced::expectRefused(2, empty, [&] { return w.call(HOST_REF(empty)); });
}

// Holds the 8 bins that the histogram row asks for; autoThreshold gets it as the target for its
// level. A row with more bins needs a larger array.
double out[8];

// clang-format off
#define WORKING(name, ...)                                                         \
  Working{#name, []([[maybe_unused]] ImageHandle* h, [[maybe_unused]] int32_t* w, \
                    [[maybe_unused]] int32_t* ht, [[maybe_unused]] PixelType* t) { \
    return __VA_ARGS__;                                                            \
  }}
// A new export belongs here with arguments valid for type 0, or its last stage would meet another
// status than 2. That is why convertColor converts from grey. The prefix Exports may be used
// twice, since the full test names also contain the fixture.
INSTANTIATE_TEST_SUITE_P(Exports, PrepareExport, ::testing::Values(
    WORKING(morphology, morphology(h, w, ht, t, 2, 0, 3, 3, 1)),
    WORKING(convertColor, convertColor(h, w, ht, t, OCUVEX_COLOR_GREY_TO_BGR)),
    WORKING(gaussianBlur, gaussianBlur(h, w, ht, t, 3, 3, 0, 0)),
    WORKING(medianBlur, medianBlur(h, w, ht, t, 3)),
    WORKING(sobel, sobel(h, w, ht, t, 1, 0, 3)),
    WORKING(laplacian, laplacian(h, w, ht, t, 1)),
    WORKING(equalizeHistogram, equalizeHistogram(h, w, ht, t)),
    WORKING(clahe, clahe(h, w, ht, t, 2, 8, 8)),
    WORKING(histogram, histogram(h, w, ht, t, &noMask, &maskWidth, &maskHeight, &maskType, 8, 0, 256, out)),
    WORKING(normalize, normalize(h, w, ht, t, 0, 1)),
    WORKING(autoThreshold, autoThreshold(h, w, ht, t, 0, 0, out)),
    WORKING(adaptiveThreshold, adaptiveThreshold(h, w, ht, t, 0, 3, 0, 0)),
    WORKING(rotateImage, rotateImage(h, w, ht, t, 30, 1, 1, 1, 1, 0)),
    WORKING(warpPerspective, warpPerspective(h, w, ht, t, square, square, 4, 4, 1)),
    WORKING(flipImage, flipImage(h, w, ht, t, 0))));
// clang-format on

}  // namespace
