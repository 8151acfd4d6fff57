/*
 * Turns OCR calls into plain structures that tests can compare, and prepares the pictures, folders
 * and environment variables those tests need. Both read overloads end in readImage, which owns the
 * output buffers for one readText call and copies the results out before they go. readDirectly
 * fills the same Reading from Tesseract itself, so the two results can be set side by side. In
 * either path a failed status leaves words empty.
 */
#include "text.h"

#include <cstdlib>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(OCUVEX_TEST_TESSERACT)
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>
#endif

namespace text_test {

std::string Reading::joined() const {
  std::string all;
  for (const Word& word : words) all += (all.empty() ? "" : " ") + word.text;
  return all;
}

namespace {

Reading readImage(host::Image& image, const char* language, const char* allowed, int32_t layout,
                  int32_t capacity, int32_t slotBytes) {
  // Filled with 'x' rather than zeros, so the terminator that ends each string below has to come
  // from readText.
  std::vector<char> texts(static_cast<size_t>(capacity) * slotBytes, 'x');
  std::vector<double> boxes(static_cast<size_t>(capacity) * 4), confidences(capacity);
  Reading r;
  r.status = readText(HOST_REF(image), language, allowed, layout, capacity, slotBytes, texts.data(),
                      boxes.data(), confidences.data(), &r.count);
  // The count may exceed the room given: with a count of 70 and a capacity of 64, only 64 slots
  // are read while r.count stays 70.
  for (int32_t i = 0; r.status == 0 && i < std::min(r.count, capacity); ++i) {
    const double* box = &boxes[4 * i];
    r.words.push_back({std::string(&texts[i * slotBytes]),
                       cv::Rect(int(box[0]), int(box[1]), int(box[2]), int(box[3])),
                       confidences[i]});
  }
  return r;
}

}  // namespace

Reading read(const cv::Mat& picture, const char* language, const char* allowed, int32_t layout,
             int32_t capacity, int32_t slotBytes) {
  host::Image image = host::Image::of(picture);
  return readImage(image, language, allowed, layout, capacity, slotBytes);
}

Reading read(host::Image& image) {
  return readImage(image, nullptr, nullptr, OCUVEX_LAYOUT_BLOCK, 64, 64);
}

cv::Mat rendered(const std::vector<std::string>& lines, int font, double xHeight, bool lightOnDark,
                 double margin) {
  // The x-height of OpenCV's fonts is about 0.6 of the height getTextSize gives a capital.
  int baseline = 0;
  const double capital = cv::getTextSize("X", font, 1.0, 1, &baseline).height;
  // With a capital 20 pixels high at scale 1, an xHeight of 12 gives 12 / (0.6 * 20) = 1.
  const double scale = xHeight / (0.6 * capital);
  const int thickness = std::max(1, static_cast<int>(scale + 0.5));
  const int lineStep = static_cast<int>(capital * scale * 1.8);
  // The gap under a line's capitals: a step of 36 less a capital of 20 leaves 16. Subtracting it
  // from the height and the baselines puts the first baseline at border + 20 and leaves just the
  // border under the last one.
  const int border = static_cast<int>(margin * xHeight), below = lineStep - capital * scale;
  int widest = 0;
  for (const std::string& line : lines)
    widest = std::max(widest, cv::getTextSize(line, font, scale, thickness, &baseline).width);
  const double ink = lightOnDark ? 235 : 25, paper = lightOnDark ? 30 : 230;
  cv::Mat picture(2 * border + lineStep * static_cast<int>(lines.size()) - below,
                  widest + 2 * border, CV_8UC1, cv::Scalar(paper));
  for (size_t i = 0; i < lines.size(); ++i)
    cv::putText(picture, lines[i],
                cv::Point(border, border + lineStep * static_cast<int>(i + 1) - below), font, scale,
                cv::Scalar(ink), thickness, cv::LINE_AA);
  return picture;
}

cv::Mat stored(const std::string& name) {
  return cv::imread(host::dataPath("text/" + name), cv::IMREAD_GRAYSCALE);
}

bool copyInto(const std::string& source, const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path path = fs::u8path(folder);
  // create_directories returns false for a folder that already exists, so the old one goes first,
  // with everything in it. The error_code overloads report failures without throwing.
  fs::remove_all(path, error);
  return fs::create_directories(path, error) &&
         fs::copy_file(fs::u8path(source), path / fs::u8path(name), error);
}

void removeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::u8path(folder), error);
}

void setEnvironment(const char* name, const std::string& value) {
#if defined(_WIN32)
  const std::wstring wideName = std::filesystem::u8path(name).wstring();
  const std::wstring wideValue = std::filesystem::u8path(value).wstring();
  // A null value deletes the variable. This changes the process environment, not the C runtime's
  // copy that getenv reads.
  SetEnvironmentVariableW(wideName.c_str(), value.empty() ? nullptr : wideValue.c_str());
#else
  if (value.empty())
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
#endif
}

#if defined(OCUVEX_TEST_TESSERACT)
Reading readDirectly(const cv::Mat& grey, int32_t layout, const std::string& whitelist) {
  tesseract::TessBaseAPI engine;
  const std::vector<std::string> names = {"tessedit_do_invert"}, values = {"0"};
  Reading r;
  r.status =
      engine.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false);
  // Leaves count at -1, which tells a failed start from a picture without words (0).
  if (r.status != 0) return r;
  engine.SetPageSegMode(static_cast<tesseract::PageSegMode>(layout));
  engine.SetVariable("tessedit_char_whitelist", whitelist.c_str());
  // One byte per pixel, so grey must be 8-bit with one channel; passing the step lets rows be
  // padded.
  engine.SetImage(grey.data, grey.cols, grey.rows, 1, static_cast<int>(grey.step));
  // Has to follow SetImage, as the resolution belongs to the image set.
  engine.SetSourceResolution(300);
  r.status = engine.Recognize(nullptr);
  std::unique_ptr<tesseract::ResultIterator> word(engine.GetIterator());
  if (word) {
    do {
      const std::unique_ptr<char[]> text(word->GetUTF8Text(tesseract::RIL_WORD));
      int left, top, right, bottom;
      // In a do-while, continue jumps to the condition, so Next still advances past a skipped
      // word.
      if (!text || !word->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
      r.words.push_back({text.get(), cv::Rect(left, top, right - left, bottom - top),
                         word->Confidence(tesseract::RIL_WORD)});
    } while (word->Next(tesseract::RIL_WORD));
  }
  r.count = static_cast<int32_t>(r.words.size());
  engine.End();
  return r;
}
#endif

}  // namespace text_test
