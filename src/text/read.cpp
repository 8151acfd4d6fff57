// Reading printed text: the words of a picture, in reading order, by Tesseract's LSTM recogniser.
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "frame/frame.h"
#include "frame/results.h"
#include "text/text.h"

using namespace ocuvex;

namespace {

// Tesseract's page segmentation modes that readText offers.
bool knownLayout(int32_t layout) {
  return layout == OCUVEX_LAYOUT_BLOCK || layout == OCUVEX_LAYOUT_LINE ||
         layout == OCUVEX_LAYOUT_WORD || layout == OCUVEX_LAYOUT_SPARSE;
}

// Pictures carry no resolution. Any credible one reads the same (the recogniser scales each line
// to its own height); one above Tesseract's fallback of 70 keeps it from estimating its own and
// saying so on standard error.
constexpr int kResolution = 300;

struct Word {
  std::string text;
  double box[4];
  double confidence;
};

// Tesseract reads dark text on light; light text on dark (more bright pixels beyond Otsu's
// threshold than dark ones is a light page) is inverted first rather than read twice.
cv::Mat darkOnLight(const cv::Mat& grey) {
  cv::Mat binary;
  cv::threshold(grey, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  if (2 * cv::countNonZero(binary) >= static_cast<int>(grey.total())) return grey;
  cv::Mat inverted;
  cv::bitwise_not(grey, inverted);
  return inverted;
}

std::vector<Word> recognise(tesseract::TessBaseAPI& engine, const cv::Mat& grey,
                            const std::string& allowed, int32_t layout) {
  engine.SetPageSegMode(static_cast<tesseract::PageSegMode>(layout));
  engine.SetVariable("tessedit_char_whitelist", allowed.c_str());
  engine.SetImage(grey.data, grey.cols, grey.rows, 1, static_cast<int>(grey.step));
  engine.SetSourceResolution(kResolution);
  std::vector<Word> words;
  if (engine.Recognize(nullptr) == 0) {
    std::unique_ptr<tesseract::ResultIterator> word(engine.GetIterator());
    if (word) {
      do {
        const std::unique_ptr<char[]> text(word->GetUTF8Text(tesseract::RIL_WORD));
        int left, top, right, bottom;
        if (!text || !word->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
          continue;
        // With the space among the allowed characters a word may begin or end with one.
        std::string characters = text.get();
        characters.erase(0, characters.find_first_not_of(' '));
        characters.erase(characters.find_last_not_of(' ') + 1);
        if (characters.empty()) continue;
        words.push_back({characters,
                         {double(left), double(top), double(right - left), double(bottom - top)},
                         word->Confidence(tesseract::RIL_WORD)});
      } while (word->Next(tesseract::RIL_WORD));
    }
  }
  engine.Clear();
  return words;
}

// The longest start of `text` within `bytes` that ends at a character boundary.
size_t utf8Fit(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text.size();
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

extern "C" {

int32_t readText(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                 const char* language, const char* allowed, int32_t layout, int32_t capacity,
                 int32_t slotBytes, char* texts, double* boxes, double* confidences,
                 int32_t* count) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !count || !resultArraysGiven(capacity, {texts, boxes, confidences}))
    return kNoData;
  if (!checkReadable("readText", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (const int32_t status = viewUsable(view, image); status != kOk) return status;
    if (*type != OCUVEX_GREY8 && *type != OCUVEX_BGR8) return int32_t{kUnsupportedType};
    const std::string name = language && *language ? language : "eng";
    text::LanguageSource source;
    if (!text::engineReady(name)) {
      source = text::findLanguage(name);
      if (!source.found) {
        errorLine("readText: no language data " + name + ".traineddata in " + source.places);
        return int32_t{kBadParameter};
      }
    }
    if (!knownLayout(layout) || capacity < 0 || slotBytes < 1) return int32_t{kBadParameter};
    tesseract::TessBaseAPI* engine = text::engineFor(name, source);
    if (!engine) {
      errorLine("readText: the language data of " + name + " could not be loaded");
      return int32_t{kBadParameter};
    }

    cv::Mat grey = view;
    if (view.channels() == 3) cv::cvtColor(view, grey, cv::COLOR_BGR2GRAY);
    // A list without the space would join every word into one.
    std::string characters = allowed ? allowed : "";
    if (!characters.empty() && characters.find(' ') == std::string::npos) characters += ' ';
    const std::vector<Word> words = recognise(*engine, darkOnLight(grey), characters, layout);

    const size_t slot = static_cast<size_t>(slotBytes);
    writeResults(words.size(), capacity, count, [&](size_t i) {
      const size_t length = utf8Fit(words[i].text, slot - 1);
      std::memcpy(texts + i * slot, words[i].text.data(), length);
      texts[i * slot + length] = '\0';
      std::copy(words[i].box, words[i].box + 4, boxes + 4 * i);
      confidences[i] = words[i].confidence;
    });
    return int32_t{kOk};
  });
}

}  // extern "C"
