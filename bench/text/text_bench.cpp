// Reading text against Tesseract called directly on the same picture: a label of three lines
// (DejaVu Sans, x-height 20, the tests' stored picture), the same label light on dark, and a
// 640x480 picture with a two-line label in OpenCV's duplex font. The baseline keeps one engine
// made once (as the library keeps one per thread), gives it the same grey picture (inverted
// first where the library inverts it) with the same settings, and copies the words into a host's
// arrays.
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "pair.h"

namespace {

// Both sides get the same limits, so each has the same room for its results.
constexpr int kCapacity = 32;
// One slot holds at most 63 bytes of text and the terminating zero.
constexpr int kSlotBytes = 64;

// Flat arrays as a host would pass them: word i has its text at texts[64 * i], its box at boxes[4
// * i] and its confidence at confidences[i].
struct Results {
  std::vector<char> texts = std::vector<char>(kCapacity * kSlotBytes);
  std::vector<double> boxes = std::vector<double>(4 * kCapacity);
  std::vector<double> confidences = std::vector<double>(kCapacity);
  int32_t count = 0;
};

// Decodes to one 8-bit channel; imread reports a missing file by an empty matrix, not by an
// exception.
cv::Mat stored(const char* name) {
  return cv::imread(std::string(OCUVEX_TEST_DATA) + "/text/" + name, cv::IMREAD_GRAYSCALE);
}

cv::Mat cameraPicture() {
  cv::Mat picture(480, 640, CV_8UC1, cv::Scalar(200));
  cv::rectangle(picture, cv::Rect(120, 170, 400, 140), cv::Scalar(235), cv::FILLED);
  cv::putText(picture, "LOT 24117A", cv::Point(150, 225), cv::FONT_HERSHEY_DUPLEX, 1.1,
              cv::Scalar(25), 2, cv::LINE_AA);
  cv::putText(picture, "EXP 2027-03-15", cv::Point(150, 280), cv::FONT_HERSHEY_DUPLEX, 1.1,
              cv::Scalar(25), 2, cv::LINE_AA);
  return picture;
}

// Overwrites the results of the previous call, so one Results serves a whole run.
void bareRead(tesseract::TessBaseAPI& engine, const cv::Mat& grey, Results& out) {
  cv::Mat binary, page = grey;
  // Otsu's method picks the threshold from the histogram, so the 0 passed here is ignored. The
  // binary picture is only counted; the engine gets grey levels.
  cv::threshold(grey, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  if (2 * cv::countNonZero(binary) < static_cast<int>(grey.total())) cv::bitwise_not(grey, page);
  engine.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
  engine.SetVariable("tessedit_char_whitelist", "");
  engine.SetImage(page.data, page.cols, page.rows, 1, static_cast<int>(page.step));
  // Raw pixels carry no resolution, and Tesseract accepts this setting only once an image is set.
  engine.SetSourceResolution(300);
  engine.Recognize(nullptr);
  // The iterator reads results the engine holds, so the engine is cleared only after the loop.
  std::unique_ptr<tesseract::ResultIterator> word(engine.GetIterator());
  out.count = 0;
  if (word) {
    do {
      // Tesseract allocates the text with new[] and leaves freeing it to the caller.
      const std::unique_ptr<char[]> text(word->GetUTF8Text(tesseract::RIL_WORD));
      int left, top, right, bottom;
      // In a do-while loop, continue jumps to the condition, so Next still advances and the
      // skipped word is not counted.
      if (!text || !word->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
      if (out.count < kCapacity) {
        // A word of 70 bytes is cut to 63, which leaves room for the zero.
        const size_t length = std::min(std::strlen(text.get()), size_t{kSlotBytes - 1});
        std::memcpy(&out.texts[out.count * kSlotBytes], text.get(), length);
        out.texts[out.count * kSlotBytes + length] = '\0';
        // From corners to x, y, width, height: left 150 and right 210 give a width of 60.
        const double box[4] = {double(left), double(top), double(right - left),
                               double(bottom - top)};
        std::copy(box, box + 4, &out.boxes[4 * out.count]);
        out.confidences[out.count] = word->Confidence(tesseract::RIL_WORD);
      }
      // Counts words beyond the capacity too: with 40 words, 32 are stored and count is 40.
      ++out.count;
    } while (word->Next(tesseract::RIL_WORD));
  }
  // Drops the image and the results but keeps the loaded model, so the next call needs no Init.
  engine.Clear();
}

// Calls make once here for the size in the name, and again in each benchmark, outside the timed
// loop.
void registerPicture(const std::string& name, cv::Mat (*make)()) {
  const std::string size = [&] {
    const cv::Mat picture = make();
    return std::to_string(picture.cols) + "x" + std::to_string(picture.rows);
  }();
  benchmark::RegisterBenchmark(("readText/export/" + size + "/" + name).c_str(),
                               [make](benchmark::State& state) {
                                 host::Image image = host::Image::of(make());
                                 Results r;
                                 for (auto _ : state)
                                   readText(HOST_REF(image), nullptr, nullptr, OCUVEX_LAYOUT_BLOCK,
                                            kCapacity, kSlotBytes, r.texts.data(), r.boxes.data(),
                                            r.confidences.data(), &r.count);
                                 state.counters["words"] = r.count;
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("readText/baseline/" + size + "/" + name).c_str(),
                               [make](benchmark::State& state) {
                                 const cv::Mat grey = make();
                                 tesseract::TessBaseAPI engine;
                                 // Switches off Tesseract's own attempt at inverted text, since
                                 // bareRead settles the polarity beforehand.
                                 const std::vector<std::string> names = {"tessedit_do_invert"},
                                                                values = {"0"};
                                 engine.Init(OCUVEX_BENCH_TESSDATA, "eng", tesseract::OEM_LSTM_ONLY,
                                             nullptr, 0, &names, &values, false);
                                 Results r;
                                 for (auto _ : state) bareRead(engine, grey, r);
                                 state.counters["words"] = r.count;
                                 engine.End();
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

// Runs during static initialisation, so the benchmarks are registered before main starts. The
// lambdas capture nothing, which lets them convert to the plain function pointer registerPicture
// takes.
const bool registered = [] {
  registerPicture("label 3 lines", [] { return stored("dejavu_serial_x20.png"); });
  registerPicture("label light on dark", [] { return stored("dejavu_lot_x20_inverse.png"); });
  registerPicture("camera label", cameraPicture);
  return true;
}();

}  // namespace
