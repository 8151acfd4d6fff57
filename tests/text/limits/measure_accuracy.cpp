// What readText reads of industrial-style labels, measured: the table of docs/reference.md
// (readText, "Measured accuracy"). Built with the tests, not run by the suite (about a minute):
//   build/tests/ocuvex_text_accuracy
// Each setting reads the same 24 labels of two lines (a lot number or serial and a date or part
// number, random digits and capitals with a fixed seed), rendered 4 times larger and reduced with
// area averaging to the x-height asked for, dark on light, 230 paper and 25 ink, then blurred
// (cv::GaussianBlur), given Gaussian noise (clipped to 0..255) or turned (cv::warpAffine, the
// paper's grey beyond) as the row says. Characters read is 1 - (Levenshtein distance of the words
// joined by spaces to the truth) / (characters of the truth); labels read is those read whole.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#if __has_include(<opencv2/freetype.hpp>) && defined(OCUVEX_TEXT_FREETYPE)
#include <opencv2/freetype.hpp>
// Needs both the freetype header and the build's own definition. Without it the program still
// compiles, prints no DejaVu rows, and takes OpenCV complex for the blur, noise, angle and O/0
// rows.
#define HAVE_DEJAVU 1
#endif

#include "host.h"

namespace {

constexpr int kLabels = 24;

std::vector<std::vector<std::string>> labels(bool confusable) {
  cv::RNG rng(20261104);
  const std::string capitals = confusable ? "ABCDEFGHJKLMNOPRSTUVWXYZ" : "ABCDEFGHJKLMNPRSTUVWXYZ";
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng.uniform(0, 10));
    return s;
  };
  auto capital = [&] { return std::string(1, capitals[rng.uniform(0, int(capitals.size()))]); };
  std::vector<std::vector<std::string>> all;
  for (int i = 0; i < kLabels; ++i) {
    // The three forms take turns, so 24 labels hold 8 of each. Every form is exactly two lines,
    // which measure() relies on when it joins lines[0] and lines[1].
    switch (i % 3) {
      case 0:
        all.push_back({"LOT " + digits(5) + capital(),
                       "EXP 20" + digits(2) + "-" + digits(2) + "-" + digits(2)});
        break;
      case 1:
        all.push_back({"SN " + digits(4) + "-" + digits(4) + "-" + capital(),
                       "P/N " + digits(2) + "-" + digits(4) + capital()});
        break;
      default:
        all.push_back({"ID " + capital() + digits(3) + capital() + digits(2),
                       "MFG " + digits(2) + "/" + digits(2) + "/20" + digits(2)});
    }
  }
  return all;
}

// Levenshtein distance with a single row: after step i, row[j] is the distance from the first i
// characters of a to the first j of b. For L0T against LOT the row goes 0 1 2 3, 1 0 1 2, 2 1 1 2,
// 3 2 2 1, and the answer is its last value, 1. If either string is empty the result is the length
// of the other.
size_t distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] is kept before it is overwritten, because the next column needs it as its
      // diagonal.
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = up;
    }
  }
  return row[b.size()];
}

enum Font { kSimplex, kDuplex, kComplex, kDejaVu };
const char* fontName(Font f) {
  switch (f) {
    case kSimplex: return "OpenCV simplex";
    case kDuplex: return "OpenCV duplex";
    case kComplex: return "OpenCV complex";
    default: return "DejaVu Sans";
  }
}

#if defined(HAVE_DEJAVU)
// The font file is loaded at the first call and the same object serves every later measurement and
// drawing.
cv::Ptr<cv::freetype::FreeType2> dejaVu() {
  static cv::Ptr<cv::freetype::FreeType2> font = [] {
    auto f = cv::freetype::createFreeType2();
    f->loadFontData(host::dataPath("text/tools/DejaVuSans.ttf"), 0);
    return f;
  }();
  return font;
}
#endif

// The label at 4 times the x-height, reduced with area averaging.
cv::Mat render(const std::vector<std::string>& lines, Font font, double xHeight) {
  const double big = 4 * xHeight;
  int lineStep, lineHeight;
  std::vector<int> widths;
  double scale = 0;
  int thickness = 1, height = 0;
  if (font == kDejaVu) {
    // The font height is chosen so that 1120/2048 of it equals the enlarged x-height: for 20 px,
    // big is 80 and the height 146.
    height = static_cast<int>(big / (1120.0 / 2048.0) + 0.5);
    lineHeight = height;
#if defined(HAVE_DEJAVU)
    for (const auto& line : lines) {
      int baseline = 0;
      widths.push_back(dejaVu()->getTextSize(line, height, -1, &baseline).width);
    }
#endif
  } else {
    const int face = font == kSimplex  ? cv::FONT_HERSHEY_SIMPLEX
                     : font == kDuplex ? cv::FONT_HERSHEY_DUPLEX
                                       : cv::FONT_HERSHEY_COMPLEX;
    int baseline = 0;
    const double capital = cv::getTextSize("X", face, 1.0, 1, &baseline).height;
    // The x-height is taken as 0.6 of the measured height of X. Were that height 20, an x-height
    // of 12 would give big 48, scale 4, thickness 4 and a lineHeight of 80. The stroke grows with
    // the scale, so large text does not turn spindly.
    scale = big / (0.6 * capital);
    thickness = std::max(1, static_cast<int>(scale + 0.5));
    lineHeight = static_cast<int>(capital * scale);
    for (const auto& line : lines)
      widths.push_back(cv::getTextSize(line, face, scale, thickness, &baseline).width);
  }
  lineStep = lineHeight * 3 / 2;
  // Two x-heights of paper on each side once the picture is reduced: for 20 px, 160 here and 40 in
  // the result.
  const int margin = static_cast<int>(2 * big);
  const int width = *std::max_element(widths.begin(), widths.end()) + 2 * margin;
  cv::Mat picture(2 * margin + lineStep * static_cast<int>(lines.size()), width, CV_8UC3,
                  cv::Scalar::all(230));
  for (size_t i = 0; i < lines.size(); ++i) {
    // Text is placed by its bottom left corner, so lineHeight is added to the top of the line's
    // band.
    const cv::Point at(margin, margin + lineStep * static_cast<int>(i) + lineHeight);
    if (font == kDejaVu) {
#if defined(HAVE_DEJAVU)
      dejaVu()->putText(picture, lines[i], at, height, cv::Scalar::all(25), -1, cv::LINE_AA, true);
#endif
    } else {
      const int face = font == kSimplex  ? cv::FONT_HERSHEY_SIMPLEX
                       : font == kDuplex ? cv::FONT_HERSHEY_DUPLEX
                                         : cv::FONT_HERSHEY_COMPLEX;
      cv::putText(picture, lines[i], at, face, scale, cv::Scalar::all(25), thickness, cv::LINE_AA);
    }
  }
  cv::Mat grey, small;
  cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
  // The factor undoes the 4 in big; change both together or the x-heights printed in the table no
  // longer hold.
  cv::resize(grey, small, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
  return small;
}

// The defaults describe an undisturbed picture: a blur, noise or angle of 0 skips that step in
// measure(), and a null allowed passes no list.
struct Setting {
  Font font = kDejaVu;
  double xHeight = 20, blur = 0, noise = 0, angle = 0;
  const char* allowed = nullptr;
  bool confusable = false;
};

// The first two are percentages from 0 to 100; the third is the median time of one readText call.
struct Score {
  double characters, labels, milliseconds;
};

// The confidences of the words read right (the truth's word at the same place) and wrong.
std::vector<double> rightConfidences, wrongConfidences;

// Takes its values by copy, so sorting leaves the caller's order alone. With an even number it
// returns the upper of the two middle values, and 0 when there are none.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Turns, blurs and adds noise in that order, so the noise is not smoothed by the blur. Besides
// returning the score, it appends each word's confidence to the two lists that main() sums up at
// the end.
Score measure(const Setting& s) {
  cv::RNG rng(7);
  size_t wrong = 0, total = 0;
  int whole = 0;
  std::vector<double> times;
  for (const auto& lines : labels(s.confusable)) {
    cv::Mat picture = render(lines, s.font, s.xHeight);
    if (s.angle != 0) {
      const cv::Mat turn =
          cv::getRotationMatrix2D(cv::Point2f(picture.cols / 2.f, picture.rows / 2.f), s.angle, 1);
      cv::warpAffine(picture, picture, turn, picture.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                     cv::Scalar(230));
    }
    if (s.blur > 0) cv::GaussianBlur(picture, picture, cv::Size(), s.blur);
    if (s.noise > 0) {
      cv::Mat noise(picture.size(), CV_32F), wide;
      rng.fill(noise, cv::RNG::NORMAL, 0, s.noise);
      // The sum is formed in floating point because 230 plus 40 passes 255 and 25 minus 40 falls
      // below 0; the conversion back clips them to 255 and 0.
      picture.convertTo(wide, CV_32F);
      wide += noise;
      wide.convertTo(picture, CV_8U);
    }
    std::string truth = lines[0] + " " + lines[1];
    host::Image image = host::Image::of(picture);
    // The 32 slots of 64 bytes must match the capacity and slot size given to readText; word i
    // starts at byte 64 * i.
    std::vector<char> texts(32 * 64);
    double boxes[4 * 32], confidences[32];
    int32_t count = 0;
    const auto start = std::chrono::steady_clock::now();
    readText(HOST_REF(image), nullptr, s.allowed, OCUVEX_LAYOUT_BLOCK, 32, 64, texts.data(), boxes,
             confidences, &count);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    std::string read;
    std::vector<std::string> truthWords;
    for (size_t start = 0; start < truth.size();) {
      // After the last space find() returns npos, which min() turns into the length, so the last
      // word is taken too and start then passes the end of the loop.
      const size_t end = std::min(truth.find(' ', start), truth.size());
      truthWords.push_back(truth.substr(start, end - start));
      start = end + 1;
    }
    // count can exceed the capacity, while only 32 slots were handed over.
    for (int i = 0; i < std::min(count, 32); ++i) {
      read += (i ? " " : "") + std::string(&texts[64 * i]);
      // The count is compared first, which also keeps truthWords[i] in range. One word split in
      // two therefore puts the whole label's confidences among the wrong ones.
      const bool right = count == int(truthWords.size()) && truthWords[i] == &texts[64 * i];
      (right ? rightConfidences : wrongConfidences).push_back(confidences[i]);
    }
    // Capped at the length of the truth, so a label read as a long run of extra characters costs
    // no more than one not read, and the percentage cannot fall below 0.
    wrong += std::min(distance(read, truth), truth.size());
    total += truth.size();
    whole += read == truth;
  }
  std::sort(times.begin(), times.end());
  return {100.0 * (1.0 - double(wrong) / double(total)), 100.0 * whole / kLabels,
          times[times.size() / 2]};
}

void row(const char* name, const Setting& s) {
  const Score score = measure(s);
  // The percentage is turned back into a number of labels; the 0.5 rounds it, so that 23 of 24 is
  // not cut to 22 by a floating-point remainder. The flush in this function shows each row as soon
  // as it is measured.
  std::printf("| %s | %.1f %% | %d of %d | %.0f |\n", name, score.characters,
              static_cast<int>(score.labels * kLabels / 100 + 0.5), kLabels, score.milliseconds);
  std::fflush(stdout);
}

}  // namespace

int main() {
  std::printf("| setting | characters read | labels read whole | median ms |\n|---|---|---|---|\n");
  std::vector<Font> fonts = {kSimplex, kDuplex, kComplex};
#if defined(HAVE_DEJAVU)
  // Must stay last: fonts.back() below picks the font of the remaining rows.
  fonts.push_back(kDejaVu);
#endif
  char name[160];
  for (Font f : fonts)
    for (double x : {8.0, 10.0, 12.0, 16.0, 24.0, 40.0}) {
      std::snprintf(name, sizeof name, "%s, x-height %.0f px", fontName(f), x);
      Setting s;
      s.font = f;
      s.xHeight = x;
      row(name, s);
    }
  const Font base = fonts.back();
  for (double x : {10.0, 20.0})
    for (double blur : {1.0, 1.5, 2.0}) {
      std::snprintf(name, sizeof name, "%s, x-height %.0f px, blur sigma %.1f px", fontName(base),
                    x, blur);
      Setting s;
      s.font = base;
      s.xHeight = x;
      s.blur = blur;
      row(name, s);
    }
  for (double noise : {10.0, 20.0, 40.0}) {
    // The 20 in the text is Setting's default xHeight, not set here; a new default needs a new
    // text.
    std::snprintf(name, sizeof name, "%s, x-height 20 px, noise sigma %.0f", fontName(base), noise);
    Setting s;
    s.font = base;
    s.noise = noise;
    row(name, s);
  }
  for (double x : {12.0, 20.0})
    for (double angle : {1.0, 2.0, 3.0, 5.0}) {
      std::snprintf(name, sizeof name, "%s, x-height %.0f px, turned %.0f degrees", fontName(base),
                    x, angle);
      Setting s;
      s.font = base;
      s.xHeight = x;
      s.angle = angle;
      row(name, s);
    }
  // O among the capitals beside 0 among the digits: the whole labels read, with and without a
  // list of the characters such labels hold.
  for (const char* allowed :
       {static_cast<const char*>(nullptr), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-/"}) {
    std::snprintf(name, sizeof name, "%s, x-height 12 px, O and 0 both, %s", fontName(base),
                  allowed ? "allowed: capitals, digits, - and /" : "all characters");
    Setting s;
    s.font = base;
    s.xHeight = 12;
    s.confusable = true;
    s.allowed = allowed;
    row(name, s);
  }
  // These medians pool the words of all rows above, so they can be printed only after the last
  // row.
  std::printf("\nmedian confidence: %.1f of %zu words read right, %.1f of %zu read wrong\n",
              median(rightConfidences), rightConfidences.size(), median(wrongConfidences),
              wrongConfidences.size());
  return 0;
}
