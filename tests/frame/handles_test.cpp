// Handles a host may hold by mistake: freed, altered or with a size its buffer does not have.
#include <gtest/gtest.h>

#include "host.h"

namespace {

using host::Capture;
using host::Image;

TEST(HandleCheck, StaleHandleIsRefusedByEveryBufferExport) {
  Image image = Image::of(cv::Mat(4, 4, CV_8UC1, cv::Scalar(3)));
  const ImageHandle kept = image.handle;
  ImageHandle stale = kept;
  {
    Capture quiet;
    // The write-back re-allocates: the old value the host kept is now dangling.
    ASSERT_EQ(typeCast(HOST_REF(image), 0), 0);
  }
  ASSERT_NE(image.handle, stale);
  int32_t w = 4, h = 4, t = 0;
  uint8_t values[16] = {};
  Capture err(2);
  EXPECT_EQ(getValues(&stale, &w, &h, &t, values), 20);
  EXPECT_EQ(typeCast(&stale, &w, &h, &t, 5), 20);
  EXPECT_EQ(setValues(&stale, &w, &h, &t, values), 20);
  EXPECT_EQ(freeMemory(&stale), 20);
  const auto lines = err.lines();
  EXPECT_EQ(stale, kept);  // left as it was
  EXPECT_EQ(w, 4);
  EXPECT_EQ(t, 0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("getValues"), std::string::npos);
  EXPECT_NE(lines[0].find(host::handleText(stale)), std::string::npos);
  EXPECT_NE(lines[3].find("freeMemory"), std::string::npos);
}

TEST(HandleCheck, ImageThatDoesNotFitItsBufferIsRefusedWhereItsPixelsAreRead) {
  Image image = Image::of(cv::Mat(4, 4, CV_8UC1, cv::Scalar(3)));
  const int64_t handle = image.handle;
  std::vector<uint8_t> values(64 * 64);
  for (auto [w, h, t] :
       {std::tuple{5, 4, 0}, std::tuple{4, 4, 2}, std::tuple{4, 4, 16}, std::tuple{-4, -4, 0}}) {
    image.width = w;
    image.height = h;
    image.type = t;
    Capture err(2);
    EXPECT_EQ(getValues(HOST_REF(image), values.data()), 20) << w << "x" << h << " type " << t;
    EXPECT_EQ(err.lines().size(), 1u);
    EXPECT_EQ(image.handle, handle);
  }
  // Describing less than the buffer holds is allowed; replacing ignores the old size entirely.
  image.width = 2;
  image.height = 2;
  image.type = 0;
  Capture quiet;
  EXPECT_EQ(getValues(HOST_REF(image), values.data()), 0);
  image.width = 64;
  image.height = 64;
  EXPECT_EQ(setValues(HOST_REF(image), values.data()), 0);
}

TEST(HandleCheck, AHandleTheLibraryNeverMadeIsRefused) {
  uint8_t foreign[16] = {};
  Image image(4, 4, 0);
  image.handle = reinterpret_cast<intptr_t>(foreign);
  Capture err(2);
  EXPECT_EQ(typeCast(HOST_REF(image), 5), 20);
  EXPECT_EQ(freeMemory(&image.handle), 20);
  EXPECT_EQ(image.handle, reinterpret_cast<intptr_t>(foreign));
  image.handle = 0;
}

}  // namespace
