// Every export of the arithmetic, point-map, filter and noise families refuses a null pointer of
// an image it needs with 2, before it logs or changes anything.
#include <gtest/gtest.h>

#include <functional>

#include "host.h"
#include "images.h"

namespace {

using host::Capture;
using host::Image;

// Holds one call per export in a table of named lambdas, each passing null for at least one
// pointer of an image the export needs. The loop expects status 2 and no captured line from each
// call. Both images are photographed before the first call and compared after the last, so a
// change made by one row is still seen at the end.
TEST(PointopsAndFiltersPointers, NullImagePointersGiveNoDataAndChangeNothing) {
  Image image = Image::of(images::random(4, 5, 0));
  Image other = Image::of(images::random(4, 5, 0));
  const images::Snapshot before(image), otherBefore(other);
  const int32_t size = 3;
  // These point into the image's own fields, so a write through one of them shows up in the later
  // comparison with the snapshot.
  ImageHandle* h = &image.handle;
  int32_t* w = &image.width;
  int32_t* ht = &image.height;
  PixelType* t = &image.type;
  const std::vector<std::pair<const char*, std::function<int32_t()>>> calls{
      {"addImages",
       [&] { return addImages(h, nullptr, ht, t, nullptr, nullptr, nullptr, nullptr, 1); }},
      {"subtractImages",
       [&] { return subtractImages(h, w, nullptr, t, nullptr, nullptr, nullptr, nullptr, 1); }},
      {"multiplyImages",
       [&] { return multiplyImages(h, w, ht, nullptr, nullptr, nullptr, nullptr, nullptr, 1); }},
      {"divideImages",
       [&] { return divideImages(nullptr, w, ht, t, nullptr, nullptr, nullptr, nullptr, 1); }},
      {"overlayImages",
       [&] {
         return overlayImages(h, w, ht, t, 0.5, &other.handle, &other.width, nullptr, &other.type,
                              0.5);
       }},
      {"tintImage", [&] { return tintImage(nullptr, w, ht, t, 0); }},
      {"invert", [&] { return invert(h, nullptr, ht, t); }},
      {"threshold", [&] { return threshold(h, w, ht, nullptr, 0, 1); }},
      {"blur", [&] { return blur(nullptr, w, ht, t, 3, 3); }},
      {"canny", [&] { return canny(h, w, nullptr, t, 1, 2); }},
      {"resize", [&] { return resize(h, nullptr, ht, t, &size, &size, 1); }},
      {"gaussianNoise", [&] { return gaussianNoise(h, w, ht, nullptr, 1, 1); }},
      {"saltPepperNoise", [&] { return saltPepperNoise(nullptr, w, ht, t, 0, 1); }},
      {"inpaint",
       [&] {
         return inpaint(h, w, ht, t, &other.handle, nullptr, &other.height, &other.type, 3, 0);
       }},
  };
  for (const auto& [name, call] : calls) {
    // A fresh capture for each call keeps its lines apart, so an unexpected one is reported under
    // the right name.
    Capture out;
    EXPECT_EQ(call(), 2) << name;
    EXPECT_TRUE(out.lines().empty()) << name;
  }
  // Compares cloned pixels as well as the four fields, which also catches a write into the
  // existing buffer that leaves the handle alone.
  before.expectSame(image);
  otherBefore.expectSame(other);
}

}  // namespace
