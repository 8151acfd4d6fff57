// What the text tests share: readText called as a host calls it, and Tesseract called directly
// with the same settings (where the build links it: OCUVEX_TEST_TESSERACT).
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "host.h"

namespace text_test {

struct Word {
  std::string text;
  cv::Rect box;
  double confidence;
};

struct Reading {
  int32_t status = -1;
  int32_t count = -1;
  std::vector<Word> words;
  // The words joined by single spaces.
  std::string joined() const;
};

// readText on a host image of `picture` (type 0 for one channel, 16 for three), with room for
// `capacity` results of `slotBytes` bytes.
Reading read(const cv::Mat& picture, const char* language = nullptr, const char* allowed = nullptr,
             int32_t layout = OCUVEX_LAYOUT_BLOCK, int32_t capacity = 64, int32_t slotBytes = 64);
// The same on a host image made before (host::Image::of is for one thread at a time: it holds
// standard output while it copies), with the block layout and all characters.
Reading read(host::Image& image);

// Text rendered with one of OpenCV's fonts: `lines` in `font` with an x-height of about
// `xHeight` pixels, dark (25) on light (230), or light on dark, with a margin of `margin`
// x-heights around it (a label's; a line or a word cut out has about one).
cv::Mat rendered(const std::vector<std::string>& lines, int font, double xHeight,
                 bool lightOnDark = false, double margin = 3);

// A stored picture of the tests' data (tests/data/text), grey.
cv::Mat stored(const std::string& name);

// A new folder at the UTF-8 path `folder` holding a copy of `source` as `name`.
bool copyInto(const std::string& source, const std::string& folder, const std::string& name);
void removeFolder(const std::string& folder);
// Sets (or, with an empty value, removes) an environment variable of the process, UTF-8 (on
// Windows as wide characters, where the library reads it).
void setEnvironment(const char* name, const std::string& value);

#if defined(OCUVEX_TEST_TESSERACT)
// Tesseract's own reading of the grey picture (dark on light) with the settings readText gives
// it: the LSTM recogniser, no inverted pass, the page segmentation mode, the whitelist.
Reading readDirectly(const cv::Mat& grey, int32_t layout, const std::string& whitelist = "");
#endif

}  // namespace text_test
