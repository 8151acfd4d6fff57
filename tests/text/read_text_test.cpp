// readText: printed text read back to what was written, in OpenCV's fonts and in DejaVu Sans,
// dark on light and light on dark, with and without a list of allowed characters, in each
// layout, and as Tesseract itself reads the same picture.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "text.h"

namespace {

using text_test::Reading;

// ---- pictures rendered with OpenCV's fonts -------------------------------------------------

struct Rendered {
  // The instantiation below uses this as the test's name, so it must be unique and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  int font;
  double xHeight;
  bool lightOnDark;
};

// GoogleTest finds this through the argument's namespace and prints the name in a failure instead
// of the struct's raw bytes.
void PrintTo(const Rendered& c, std::ostream* os) { *os << c.name; }

class RenderedText : public ::testing::TestWithParam<Rendered> {};

// Two lines of two words: tests that use it expect a count of 4, with words 0 and 1 from the first
// line and 2 and 3 from the second.
const std::vector<std::string> kLabel = {"LOT 24117A", "EXP 2027-03-15"};

TEST_P(RenderedText, IsReadToItsWords) {
  const Rendered& c = GetParam();
  const cv::Mat picture = text_test::rendered(kLabel, c.font, c.xHeight, c.lightOnDark);
  const Reading r = text_test::read(picture);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.joined(), "LOT 24117A EXP 2027-03-15");
  // An assertion rather than an expectation, because the lines below index the words and must not
  // run with fewer.
  ASSERT_EQ(r.count, 4);
  // Each box holds its word: inside the picture, the second line's below the first's.
  for (const text_test::Word& word : r.words) {
    EXPECT_GT(word.box.area(), 0) << word.text;
    // Clipping to the picture changes a box that reaches outside it, so equality means the box
    // lies wholly inside.
    EXPECT_EQ(word.box & cv::Rect(0, 0, picture.cols, picture.rows), word.box) << word.text;
    EXPECT_GE(word.confidence, 0);
    EXPECT_LE(word.confidence, 100);
  }
  // EXP must start below the bottom of LOT, and the next line wants 24117A to start right of LOT's
  // right edge. Together they show that words come in reading order and that boxes use the
  // picture's own coordinates.
  EXPECT_GT(r.words[2].box.y, r.words[0].box.y + r.words[0].box.height);
  EXPECT_GT(r.words[1].box.x, r.words[0].box.x + r.words[0].box.width);
}

INSTANTIATE_TEST_SUITE_P(
    OpenCvFonts, RenderedText,
    ::testing::Values(Rendered{"simplex_x12", cv::FONT_HERSHEY_SIMPLEX, 12, false},
                      Rendered{"simplex_x24", cv::FONT_HERSHEY_SIMPLEX, 24, false},
                      Rendered{"simplex_x24_light_on_dark", cv::FONT_HERSHEY_SIMPLEX, 24, true},
                      Rendered{"duplex_x16", cv::FONT_HERSHEY_DUPLEX, 16, false},
                      Rendered{"duplex_x40_light_on_dark", cv::FONT_HERSHEY_DUPLEX, 40, true},
                      Rendered{"complex_x20", cv::FONT_HERSHEY_COMPLEX, 20, false},
                      Rendered{"triplex_x20", cv::FONT_HERSHEY_TRIPLEX, 20, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Recolours only the paper and compares the reading with that of the picture OpenCV converts to
// grey. Text, box and confidence must be equal, not merely close, which holds only if both
// readings see the same grey values.
TEST(ReadText, ReadsTheGreyOfAColourPicture) {
  const cv::Mat grey = text_test::rendered(kLabel, cv::FONT_HERSHEY_SIMPLEX, 20);
  cv::Mat colour;
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  // This blue, green and red give a grey of about 233 (22.8 + 135.0 + 74.8), still far above the
  // ink, so the text stays dark on light.
  colour.setTo(cv::Scalar(200, 230, 250), grey > 128);  // a coloured paper of the same grey order
  cv::Mat itsGrey;
  // Converted again after the recolouring: the paper's grey has moved from its first value, so the
  // original grey would not be a fair comparison.
  cv::cvtColor(colour, itsGrey, cv::COLOR_BGR2GRAY);
  const Reading fromColour = text_test::read(colour), fromGrey = text_test::read(itsGrey);
  ASSERT_EQ(fromColour.status, 0);
  EXPECT_EQ(fromColour.joined(), "LOT 24117A EXP 2027-03-15");
  ASSERT_EQ(fromColour.count, fromGrey.count);
  for (int i = 0; i < fromColour.count; ++i) {
    EXPECT_EQ(fromColour.words[i].text, fromGrey.words[i].text);
    EXPECT_EQ(fromColour.words[i].box, fromGrey.words[i].box);
    EXPECT_EQ(fromColour.words[i].confidence, fromGrey.words[i].confidence);
  }
}

// ---- stored pictures in DejaVu Sans (tests/data/text, written by tools/make.sh) ------------

struct Stored {
  const char* file;
  // The words expected over all lines of the picture, joined by single spaces as joined() gives
  // them.
  const char* words;
};

void PrintTo(const Stored& c, std::ostream* os) { *os << c.file; }

class StoredText : public ::testing::TestWithParam<Stored> {};

TEST_P(StoredText, IsReadToItsWords) {
  const cv::Mat picture = text_test::stored(GetParam().file);
  // Stops at a picture that did not load, so a missing file is not reported as a misreading.
  ASSERT_FALSE(picture.empty());
  const Reading r = text_test::read(picture);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.joined(), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    DejaVuSans, StoredText,
    ::testing::Values(Stored{"dejavu_lot_x12.png", "LOT 24117A EXP 2027-03-15"},
                      Stored{"dejavu_serial_x20.png", "SN 4471-0932-K P/N 88-1320-B QTY 250"},
                      Stored{"dejavu_date_x32.png", "MFG 2026/11/04"},
                      Stored{"dejavu_lot_x20_inverse.png", "LOT 58C2291 BEST BEFORE 09/2028"}));

#if defined(OCUVEX_TEST_TESSERACT)
// Tesseract called directly on the same grey picture (dark on light) gives the same words,
// boxes and confidences, in every layout.
struct Direct {
  const char* file;
  // The same number goes to readText and to the direct call, so both are asked for the same
  // layout.
  int32_t layout;
};

void PrintTo(const Direct& c, std::ostream* os) { *os << c.file << " layout " << c.layout; }

class AsTesseractReads : public ::testing::TestWithParam<Direct> {};

TEST_P(AsTesseractReads, TheSamePicture) {
  const cv::Mat picture = text_test::stored(GetParam().file);
  const Reading r = text_test::read(picture, "eng", nullptr, GetParam().layout);
  const Reading direct = text_test::readDirectly(picture, GetParam().layout);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(direct.status, 0);
  // Must hold before the loop, which indexes both lists by one count.
  ASSERT_EQ(r.count, direct.count);
  for (int i = 0; i < r.count; ++i) {
    EXPECT_EQ(r.words[i].text, direct.words[i].text);
    EXPECT_EQ(r.words[i].box, direct.words[i].box);
    EXPECT_EQ(r.words[i].confidence, direct.words[i].confidence);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, AsTesseractReads,
                         ::testing::Values(Direct{"dejavu_serial_x20.png", OCUVEX_LAYOUT_BLOCK},
                                           Direct{"dejavu_serial_x20.png", OCUVEX_LAYOUT_SPARSE},
                                           Direct{"dejavu_date_x32.png", OCUVEX_LAYOUT_LINE},
                                           Direct{"dejavu_date_x32.png", OCUVEX_LAYOUT_WORD},
                                           Direct{"dejavu_lot_x12.png", OCUVEX_LAYOUT_BLOCK}));

TEST(ReadText, GivesTesseractLightTextOnDarkInverted) {
  const cv::Mat picture = text_test::stored("dejavu_lot_x20_inverse.png");
  cv::Mat inverted;
  // Each grey v becomes 255 - v while every pixel stays in place, so the boxes of the two readings
  // can be compared directly.
  cv::bitwise_not(picture, inverted);
  const Reading r = text_test::read(picture), direct = text_test::readDirectly(inverted, 6);
  ASSERT_EQ(r.count, direct.count);
  for (int i = 0; i < r.count; ++i) {
    EXPECT_EQ(r.words[i].text, direct.words[i].text);
    EXPECT_EQ(r.words[i].box, direct.words[i].box);
  }
}
#endif

// ---- layouts -------------------------------------------------------------------------------

// The line and word layouts take the whole picture as the line or the word: a line or a word cut
// out with a margin of about its x-height.
TEST(ReadText, ReadsOneLineAndOneWordCutOut) {
  const Reading line =
      text_test::read(text_test::rendered({"SN 4471-0932"}, cv::FONT_HERSHEY_SIMPLEX, 20, false, 1),
                      nullptr, nullptr, OCUVEX_LAYOUT_LINE);
  ASSERT_EQ(line.status, 0);
  EXPECT_EQ(line.joined(), "SN 4471-0932");
  // The line layout still splits the line at its space into two words.
  EXPECT_EQ(line.count, 2);
  // The list holds the hyphen because the word does; with digits alone the expected text could not
  // come back.
  const Reading word =
      text_test::read(text_test::rendered({"4471-0932"}, cv::FONT_HERSHEY_SIMPLEX, 20, false, 1),
                      nullptr, "0123456789-", OCUVEX_LAYOUT_WORD);
  ASSERT_EQ(word.status, 0);
  EXPECT_EQ(word.joined(), "4471-0932");
}

TEST(ReadText, FindsScatteredWordsInTheSparseLayout) {
  // Three words at places no block layout holds: the sparse layout finds each.
  cv::Mat picture(300, 500, CV_8UC1, cv::Scalar(230));
  const std::vector<std::pair<std::string, cv::Point>> words = {
      {"LOT", {30, 60}}, {"2291", {300, 150}}, {"OK", {120, 260}}};
  for (const auto& [word, at] : words)
    cv::putText(picture, word, at, cv::FONT_HERSHEY_DUPLEX, 1.2, cv::Scalar(25), 2, cv::LINE_AA);
  const Reading r = text_test::read(picture, nullptr, nullptr, OCUVEX_LAYOUT_SPARSE);
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> found;
  for (const text_test::Word& w : r.words) found.push_back(w.text);
  // The test asks which words are found, not in what order. Sorted by character code, digits come
  // before capitals, hence 2291 first in the expected list.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"2291", "LOT", "OK"}));
}

// Blank paper is a successful reading with a count of 0, not an error.
TEST(ReadText, AnEmptyPictureHasNoWords) {
  const Reading r = text_test::read(cv::Mat(120, 200, CV_8UC1, cv::Scalar(230)), nullptr, nullptr,
                                    OCUVEX_LAYOUT_SPARSE);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.count, 0);
}

// Tesseract's own diagnoses (statistics of odd blobs in the line and word layouts, Leptonica's
// warnings on tiny pictures) stay off the console: a picture of specks in every layout.
TEST(ReadText, WritesNothingOfTesseractsOwnToTheConsole) {
  // Captures descriptor 2 itself, so lines that a C library writes to stderr are caught along with
  // those from C++ streams.
  host::Capture errors(2);
  for (const cv::Size size : {cv::Size(3, 1), cv::Size(2, 5), cv::Size(9, 7), cv::Size(200, 40)}) {
    cv::Mat specks(size, CV_8UC1, cv::Scalar(230));
    // Row 0, column 1: each size in the list needs a width of at least 2, and the narrowest here
    // has exactly that.
    specks.at<uint8_t>(0, 1) = 20;
    for (int32_t layout :
         {OCUVEX_LAYOUT_BLOCK, OCUVEX_LAYOUT_LINE, OCUVEX_LAYOUT_WORD, OCUVEX_LAYOUT_SPARSE})
      EXPECT_EQ(text_test::read(specks, nullptr, nullptr, layout).status, 0);
  }
  EXPECT_EQ(errors.text(), "");
}

// ---- allowed characters --------------------------------------------------------------------

TEST(ReadText, ReadsOnlyTheAllowedCharacters) {
  // Letters where only digits are allowed come out as digits (or not at all): never a letter.
  const cv::Mat picture = text_test::rendered({"LOT 24117A"}, cv::FONT_HERSHEY_SIMPLEX, 20);
  const Reading r = text_test::read(picture, nullptr, "0123456789");
  ASSERT_EQ(r.status, 0);
  // Only the characters are checked, not the words: what LOT turns into is left open, and the loop
  // also passes when no word comes back.
  for (const text_test::Word& word : r.words)
    EXPECT_EQ(word.text.find_first_not_of("0123456789"), std::string::npos) << word.text;
}

TEST(ReadText, KeepsTheSpaceInAListWithoutIt) {
  const cv::Mat picture = text_test::rendered({"4471 0932 250"}, cv::FONT_HERSHEY_SIMPLEX, 20);
  const Reading r = text_test::read(picture, nullptr, "0123456789");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.joined(), "4471 0932 250");
  // The list names no space, yet the three groups must stay three words instead of running
  // together into one.
  EXPECT_EQ(r.count, 3);
}

TEST(ReadText, TellsZeroFromOWhenOnlyOneIsAllowed) {
  // O and 0 are the commonest confusion of codes: a list that holds only one settles it.
  const cv::Mat picture = text_test::rendered({"SN 0O00O"}, cv::FONT_HERSHEY_SIMPLEX, 20);
  // The picture mixes 0 and O, but O is not in the list, so both must come out as 0. S and N are
  // listed so that the prefix can still be read.
  const Reading digits = text_test::read(picture, nullptr, "SN0123456789");
  ASSERT_EQ(digits.status, 0);
  EXPECT_EQ(digits.joined(), "SN 00000");
}

// ---- results into the host's arrays ---------------------------------------------------------

TEST(ReadText, CountsBeyondTheCapacityAndCutsTextsToTheirSlots) {
  const cv::Mat picture = text_test::rendered(kLabel, cv::FONT_HERSHEY_SIMPLEX, 20);
  // Room for 2 words of 4 bytes each. count still tells the 4 words found, while only 2 are
  // written. LOT fills its slot exactly with its NUL; 24117A loses its last three characters.
  const Reading r = text_test::read(picture, nullptr, nullptr, OCUVEX_LAYOUT_BLOCK, 2, 4);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.count, 4);
  ASSERT_EQ(r.words.size(), 2u);
  EXPECT_EQ(r.words[0].text, "LOT");
  EXPECT_EQ(r.words[1].text, "241");  // 3 bytes and the terminating NUL
  // A capacity of 0 only counts, so a host can ask first and then size its arrays.
  const Reading counted = text_test::read(picture, nullptr, nullptr, OCUVEX_LAYOUT_BLOCK, 0, 1);
  EXPECT_EQ(counted.count, 4);
}

// ---- language data ---------------------------------------------------------------------------

TEST(ReadText, RefusesALanguageWithoutDataWithOneLine) {
  const cv::Mat picture = text_test::rendered(kLabel, cv::FONT_HERSHEY_SIMPLEX, 20);
  host::Image image = host::Image::of(picture);
  // A value no reading of this label would give, so the check at the end shows that a refused call
  // leaves the host's count untouched.
  int32_t count = 77;
  char texts[16];
  double boxes[4], confidences[1];
  host::Capture errors(2), output(1);
  EXPECT_EQ(readText(HOST_REF(image), "xyz", nullptr, OCUVEX_LAYOUT_BLOCK, 1, 16, texts, boxes,
                     confidences, &count),
            21);
  const std::vector<std::string> lines = errors.lines();
  // Exactly one line on standard error: Tesseract's own messages about the language file must not
  // appear beside the library's line, which names the file.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("xyz.traineddata"), std::string::npos) << lines[0];
  EXPECT_EQ(count, 77);
  output.text();
}

// A folder of the host's own, named outside any ANSI code page (Chinese), that OCUVEX_TESSDATA
// names: its language is read from there, by a name the system's folder has not.
TEST(ReadText, ReadsLanguagesFromTheFolderOcuvexTessdataNames) {
  const std::string folder = ::testing::TempDir() + "tessdata-\xe6\xb5\x8b\xe8\xaf\x95";
  // The language is asked for by the file's name without .traineddata, so this copy becomes the
  // language copied.
  ASSERT_TRUE(text_test::copyInto(OCUVEX_TEST_ENGLISH_DATA, folder, "copied.traineddata"));
  text_test::setEnvironment("OCUVEX_TESSDATA", folder);
  const Reading r = text_test::read(text_test::stored("dejavu_date_x32.png"), "copied");
  // The variable belongs to the whole process. It is overwritten and the folder removed before the
  // results are checked, so a failed check leaves neither behind for the tests that follow.
  text_test::setEnvironment("OCUVEX_TESSDATA", "");
  text_test::removeFolder(folder);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.joined(), "MFG 2026/11/04");
}

// ---- threads -------------------------------------------------------------------------------

TEST(ReadText, FourThreadsReadAtOnceAsOneDoes) {
  const std::vector<cv::Mat> pictures = {text_test::stored("dejavu_serial_x20.png"),
                                         text_test::stored("dejavu_lot_x12.png"),
                                         text_test::stored("dejavu_lot_x20_inverse.png"),
                                         text_test::rendered(kLabel, cv::FONT_HERSHEY_DUPLEX, 16)};
  std::vector<std::string> alone;
  // The reference readings are made one after another on this thread, before the others start.
  for (const cv::Mat& picture : pictures) alone.push_back(text_test::read(picture).joined());
  // Each thread its own host images of the four pictures, made here.
  std::vector<std::vector<host::Image>> images(4);
  // Made before the threads start, because Image::of redirects the standard output of the whole
  // process while it runs. Two at once could each save the other's redirection as the stream to
  // restore.
  for (auto& own : images)
    for (const cv::Mat& picture : pictures) own.push_back(host::Image::of(picture));
  // The threads only count mismatches; the check itself runs on the main thread after the joins.
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (size_t round = 0; round < 3; ++round) {
        // Starts each thread at a different picture: thread 0 reads 0, 1, 2 and thread 3 reads 3,
        // 0, 1. Each thread's engine thus meets a new picture every round, and an effect left over
        // from the one before would show.
        const size_t i = (t + round) % pictures.size();
        if (text_test::read(images[t][i]).joined() != alone[i]) ++mismatches;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// ---- refusals --------------------------------------------------------------------------------

struct Refusal {
  // One row of the table below: the arguments that vary and the status they must give. The image
  // and the arrays stay valid, so the refusal can come only from the varied value.
  const char* name;
  PixelType type;
  int32_t layout, capacity, slotBytes;
  int32_t status;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class ReadTextRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(ReadTextRefuses, BeforeReading) {
  const Refusal& c = GetParam();
  // Builds a matrix whose OpenCV type equals the row's number: 2, 5 and 6 are the 16-bit unsigned,
  // 32-bit and 64-bit floating-point depths. The other rows use type 0, 8-bit with one channel.
  const int depth = c.type == 2 ? CV_16U : c.type == 5 ? CV_32F : c.type == 6 ? CV_64F : CV_8U;
  host::Image image = host::Image::of(cv::Mat(40, 60, CV_MAKETYPE(depth, 1), cv::Scalar(200)));
  int32_t count = 77;
  char texts[64];
  double boxes[8], confidences[2];
  host::Capture output(1);
  EXPECT_EQ(readText(HOST_REF(image), nullptr, nullptr, c.layout, c.capacity, c.slotBytes, texts,
                     boxes, confidences, &count),
            c.status);
  EXPECT_EQ(count, 77);
  output.text();
}

// Each row departs in one value from type 0, layout 6, capacity 1 and 8 bytes a slot: a wrong
// pixel type gives 22, a wrong argument 21. Layouts 3 and 12 are page segmentation modes that
// Tesseract itself has, but readText does not take them.
INSTANTIATE_TEST_SUITE_P(Checks, ReadTextRefuses,
                         ::testing::Values(Refusal{"type2", 2, 6, 1, 8, 22},
                                           Refusal{"type5", 5, 6, 1, 8, 22},
                                           Refusal{"type6", 6, 6, 1, 8, 22},
                                           Refusal{"layout3", 0, 3, 1, 8, 21},
                                           Refusal{"layout12", 0, 12, 1, 8, 21},
                                           Refusal{"layoutMinus1", 0, -1, 1, 8, 21},
                                           Refusal{"capacityNegative", 0, 6, -1, 8, 21},
                                           Refusal{"slotBytes0", 0, 6, 1, 0, 21}),
                         [](const auto& info) { return std::string(info.param.name); });

// Passes one null at a time with the rest valid, so each pointer is shown to be checked by itself.
// The language and the list are null in these calls too, but those are optional and other tests
// read with them so.
TEST(ReadText, RefusesNullPointersAndForeignHandles) {
  host::Image image = host::Image::of(cv::Mat(40, 60, CV_8UC1, cv::Scalar(200)));
  int32_t count = 0;
  char texts[8];
  double boxes[4], confidences[1];
  host::Capture output(1), errors(2);
  EXPECT_EQ(readText(nullptr, &image.width, &image.height, &image.type, nullptr, nullptr, 6, 1, 8,
                     texts, boxes, confidences, &count),
            2);
  EXPECT_EQ(
      readText(HOST_REF(image), nullptr, nullptr, 6, 1, 8, texts, boxes, confidences, nullptr), 2);
  EXPECT_EQ(
      readText(HOST_REF(image), nullptr, nullptr, 6, 1, 8, nullptr, boxes, confidences, &count), 2);
  EXPECT_EQ(
      readText(HOST_REF(image), nullptr, nullptr, 6, 1, 8, texts, nullptr, confidences, &count), 2);
  EXPECT_EQ(readText(HOST_REF(image), nullptr, nullptr, 6, 1, 8, texts, boxes, nullptr, &count), 2);
  // A handle that did not come from the library gives 20, apart from the 2 for nulls. It sits in a
  // variable of its own, so image keeps its real handle and can still free it.
  ImageHandle foreign = 12345;
  EXPECT_EQ(readText(&foreign, &image.width, &image.height, &image.type, nullptr, nullptr, 6, 1, 8,
                     texts, boxes, confidences, &count),
            20);
  // A default host image: the four pointers are valid but the handle is 0, which is answered with
  // the same 2 as a null pointer.
  host::Image none;
  EXPECT_EQ(readText(HOST_REF(none), nullptr, nullptr, 6, 1, 8, texts, boxes, confidences, &count),
            2);
  output.text();
  errors.text();
}

// This export takes no arguments and must keep answering 1; reading text goes through readText.
TEST(ReadText, OpticalCharacterRecognitionStaysReserved) {
  EXPECT_EQ(opticalCharacterRecognition(), 1);
}

}  // namespace
