// Writes the text tests' stored pictures: industrial-style labels in DejaVu Sans (the font file
// beside this program, from Debian's fonts-dejavu-core), rendered with OpenCV's FreeType module,
// which the Windows DLL's OpenCV has not. Build and run with make.sh.
#include <cstdio>
#include <opencv2/freetype.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace {

// DejaVu Sans' x-height is 1120 of its 2048 units per em.
constexpr double kXHeightPerEm = 1120.0 / 2048.0;

struct Label {
  const char* name;
  std::vector<std::string> lines;
  int xHeight;
  bool lightOnDark;
};

void render(cv::freetype::FreeType2& font, const Label& label, const std::string& folder) {
  const int em = static_cast<int>(label.xHeight / kXHeightPerEm + 0.5);
  const int lineStep = em * 3 / 2, margin = em;
  int widest = 0;
  for (const std::string& line : label.lines) {
    int baseline = 0;
    widest = std::max(widest, font.getTextSize(line, em, -1, &baseline).width);
  }
  const int ink = label.lightOnDark ? 235 : 25, paper = label.lightOnDark ? 30 : 230;
  // FreeType2 draws on colour images only; the stored picture is its grey.
  cv::Mat picture(margin * 2 + lineStep * static_cast<int>(label.lines.size()), widest + 2 * margin,
                  CV_8UC3, cv::Scalar::all(paper));
  for (size_t i = 0; i < label.lines.size(); ++i)
    font.putText(picture, label.lines[i],
                 cv::Point(margin, margin + lineStep * static_cast<int>(i) + em), em,
                 cv::Scalar::all(ink), -1, cv::LINE_AA, true);
  cv::cvtColor(picture, picture, cv::COLOR_BGR2GRAY);
  cv::imwrite(folder + "/" + label.name + ".png", picture);
  std::printf("%s.png %dx%d\n", label.name, picture.cols, picture.rows);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: render FONT.ttf FOLDER\n");
    return 2;
  }
  cv::Ptr<cv::freetype::FreeType2> font = cv::freetype::createFreeType2();
  font->loadFontData(argv[1], 0);
  const std::vector<Label> labels = {
      {"dejavu_lot_x12", {"LOT 24117A", "EXP 2027-03-15"}, 12, false},
      {"dejavu_serial_x20", {"SN 4471-0932-K", "P/N 88-1320-B", "QTY 250"}, 20, false},
      {"dejavu_date_x32", {"MFG 2026/11/04"}, 32, false},
      {"dejavu_lot_x20_inverse", {"LOT 58C2291", "BEST BEFORE 09/2028"}, 20, true},
  };
  for (const Label& label : labels) render(*font, label, argv[2]);
  return 0;
}
