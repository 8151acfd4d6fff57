// QR and the one-dimensional formats through ZBar's C interface.
#include <zbar.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "codes/codes.h"

namespace ocuvex::codes {
namespace {

// zbar.h puts its C interface in namespace zbar when C++ includes it.
using namespace zbar;

struct Symbology {
  int32_t format;
  zbar_symbol_type_t type;
};

// DataBar stands for both GS1 DataBar kinds ZBar reads: omnidirectional and expanded.
constexpr Symbology kSymbologies[] = {
    {OCUVEX_CODE_QR, ZBAR_QRCODE},
    {OCUVEX_CODE_EAN_13, ZBAR_EAN13},
    {OCUVEX_CODE_EAN_8, ZBAR_EAN8},
    {OCUVEX_CODE_UPC_A, ZBAR_UPCA},
    {OCUVEX_CODE_UPC_E, ZBAR_UPCE},
    {OCUVEX_CODE_CODE_128, ZBAR_CODE128},
    {OCUVEX_CODE_CODE_39, ZBAR_CODE39},
    {OCUVEX_CODE_CODE_93, ZBAR_CODE93},
    {OCUVEX_CODE_INTERLEAVED_2_OF_5, ZBAR_I25},
    {OCUVEX_CODE_CODABAR, ZBAR_CODABAR},
    {OCUVEX_CODE_DATABAR, ZBAR_DATABAR},
    {OCUVEX_CODE_DATABAR, ZBAR_DATABAR_EXP},
};

int32_t formatOf(zbar_symbol_type_t type) {
  for (const Symbology& s : kSymbologies)
    if (s.type == type) return s.format;
  return 0;
}

struct ScannerDeleter {
  void operator()(zbar_image_scanner_t* scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct ImageDeleter {
  void operator()(zbar_image_t* image) const { zbar_image_destroy(image); }
};

// A QR code's corners as ZBar gives them run from the finder pattern at the top left down the
// left side, along the bottom and up the right side; the library gives them clockwise from the
// top left (top right, bottom right, bottom left) of the upright code.
constexpr int kQrCorner[4] = {0, 3, 2, 1};

// A point of the scanned picture in the caller's image.
using PlaceBack = cv::Matx23d;

cv::Point2d placed(const PlaceBack& back, double x, double y) {
  return {back(0, 0) * x + back(0, 1) * y + back(0, 2),
          back(1, 0) * x + back(1, 1) * y + back(1, 2)};
}

struct DecoderDeleter {
  void operator()(zbar_decoder_t* decoder) const { zbar_decoder_destroy(decoder); }
};
struct LineScannerDeleter {
  void operator()(zbar_scanner_t* scanner) const { zbar_scanner_destroy(scanner); }
};

// The formats enabled in a scanner, the same way for the whole picture and for single lines.
void enableFormats(int32_t formats, const std::function<void(zbar_symbol_type_t)>& enable) {
  for (const Symbology& s : kSymbologies)
    if (formats & s.format) enable(s.type);
  // ZBar reads UPC-A with its EAN-13 decoder.
  if (formats & OCUVEX_CODE_UPC_A) enable(ZBAR_EAN13);
}

// Single lines of the scanned picture read again by ZBar's line decoder, to find where along
// each line a one-dimensional code is. ZBar places the point it gives for a line near the last
// bar read, a module or two in: the line's pixels then give the bars themselves.
class LineReader {
 public:
  LineReader(int32_t formats, const zbar_symbol_t* symbol)
      : decoder_(zbar_decoder_create()), type_(zbar_symbol_get_type(symbol)) {
    if (!decoder_) throw std::bad_alloc();
    scanner_.reset(zbar_scanner_create(decoder_.get()));
    if (!scanner_) throw std::bad_alloc();
    zbar_decoder_set_config(decoder_.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    enableFormats(formats, [&](zbar_symbol_type_t type) {
      zbar_decoder_set_config(decoder_.get(), type, ZBAR_CFG_ENABLE, 1);
    });
    data_.assign(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
  }

  // Where ZBar reads the code on a line of `count` pixels (`step` apart in memory), scanning it
  // one way (+1) or the other (-1): near the end of each copy of the code that way.
  std::vector<int> endsRead(const uint8_t* line, int count, int step, int direction) {
    zbar_scanner_t* scanner = scanner_.get();
    zbar_scanner_new_scan(scanner);
    std::vector<int> ends;
    const auto found = [&](zbar_symbol_type_t type) {
      if (type <= ZBAR_PARTIAL || zbar_decoder_get_type(decoder_.get()) != type_) return;
      const std::string data(zbar_decoder_get_data(decoder_.get()),
                             zbar_decoder_get_data_length(decoder_.get()));
      if (data != data_) return;
      const int edge =
          static_cast<int>(zbar_scanner_get_edge(scanner, zbar_scanner_get_width(scanner), 0));
      ends.push_back(std::clamp(direction > 0 ? edge : count - 1 - edge, 0, count - 1));
    };
    for (int k = 0; k < count; ++k) {
      const int i = direction > 0 ? k : count - 1 - k;
      found(zbar_scan_y(scanner, line[i * step]));
    }
    // Beyond the picture's edge lies light ground: a code that reaches the edge ends there (the
    // image scanner reads it so, at the start of its next line).
    for (int k = 0; k < 4; ++k) found(zbar_scan_y(scanner, 255));
    found(zbar_scanner_flush(scanner));
    found(zbar_scanner_flush(scanner));
    zbar_scanner_new_scan(scanner);
    std::sort(ends.begin(), ends.end());
    return ends;
  }

 private:
  std::unique_ptr<zbar_decoder_t, DecoderDeleter> decoder_;
  std::unique_ptr<zbar_scanner_t, LineScannerDeleter> scanner_;
  zbar_symbol_type_t type_;
  std::string data_;
};

// The bounding box of ZBar's points, clockwise from its top left: where the bars cannot be
// measured along a line.
std::array<double, 8> boxOfPoints(const zbar_symbol_t* symbol, const PlaceBack& back) {
  const unsigned points = zbar_symbol_get_loc_size(symbol);
  double left = 0, top = 0, right = 0, bottom = 0;
  for (unsigned i = 0; i < points; ++i) {
    const cv::Point2d p =
        placed(back, zbar_symbol_get_loc_x(symbol, i), zbar_symbol_get_loc_y(symbol, i));
    left = i == 0 ? p.x : std::min(left, p.x);
    right = i == 0 ? p.x : std::max(right, p.x);
    top = i == 0 ? p.y : std::min(top, p.y);
    bottom = i == 0 ? p.y : std::max(bottom, p.y);
  }
  return {left, top, right, top, right, bottom, left, bottom};
}

// A one-dimensional code on one line of the scanned picture: its first and last bar.
struct Span {
  int v, first, last;
  bool both;  // read both ways (else first == last, the one place read)
};

// The codes one ZBar symbol stands for, measured in the scanned picture. ZBar gives a text once
// per picture, with the points of every copy of the code: the lines through its points are read
// again, every copy on a line is a span, and spans with the same bars running between them are
// one code.
class BarMeasure {
 public:
  BarMeasure(const cv::Mat& picture, bool rows)
      : picture_(picture),
        rows_(rows),
        lines_(rows ? picture.rows : picture.cols),
        length_(rows ? picture.cols : picture.rows),
        step_(rows ? 1 : static_cast<int>(picture.step[0])) {}

  const uint8_t* line(int v) const {
    return rows_ ? picture_.ptr<uint8_t>(v) : picture_.ptr<uint8_t>(0) + v;
  }
  int lines() const { return lines_; }
  int length() const { return length_; }

  // The copies of the code on line v, from the places read scanning forwards (far ends) and
  // backwards (near ends).
  std::vector<Span> spansOn(LineReader& reader, int v) const {
    const std::vector<int> far = reader.endsRead(line(v), length_, step_, +1);
    std::vector<int> near = reader.endsRead(line(v), length_, step_, -1);
    std::vector<Span> spans;
    int after = -1;
    for (int f : far) {
      // The last near end before this far end and after the one before.
      int best = -1;
      for (int n : near)
        if (n > after && n <= f) best = n;
      if (best >= 0) {
        spans.push_back({v, best, f, true});
        near.erase(std::find(near.begin(), near.end(), best));
      } else {
        spans.push_back({v, f, f, false});
      }
      after = f;
    }
    for (int n : near) spans.push_back({v, n, n, false});
    return spans;
  }

  // The level halfway between the darkest and the lightest pixel of the spans.
  void setThreshold(const std::vector<Span>& spans) {
    int dark = 255, light = 0;
    for (const Span& span : spans) {
      const uint8_t* pixels = line(span.v);
      for (int i = std::max(0, span.first - 4); i <= std::min(length_ - 1, span.last + 4); ++i) {
        dark = std::min<int>(dark, pixels[i * step_]);
        light = std::max<int>(light, pixels[i * step_]);
      }
    }
    threshold_ = (dark + light) / 2;
  }

  bool dark(int v, int u) const {
    return u >= 0 && u < length_ && v >= 0 && v < lines_ && line(v)[u * step_] < threshold_;
  }

  // The mean width of the dark and light runs between the first and the last place read on a
  // line (some 1.6 to 1.8 modules in every format, blurred or not) sets the widest light gap
  // still inside a code: some five and a half modules, wider than any space of the formats
  // (four), narrower than their quiet zones (seven and more).
  void setGap(const std::vector<Span>& spans) {
    std::map<int, std::pair<int, int>> reach;  // per line: the first and last place read
    for (const Span& span : spans) {
      auto [it, added] = reach.emplace(span.v, std::make_pair(span.first, span.last));
      if (!added) {
        it->second.first = std::min(it->second.first, span.first);
        it->second.second = std::max(it->second.second, span.last);
      }
    }
    long length = 0, runs = 0;
    for (const auto& [v, range] : reach)
      if (range.second - range.first >= 16) {
        length += range.second - range.first;
        for (int i = range.first + 1; i <= range.second; ++i) runs += dark(v, i) != dark(v, i - 1);
      }
    if (runs > 0) gap_ = std::max(3, static_cast<int>(std::lround(3.2 * length / runs)));
  }

  // From ZBar's places out to the first and the last bar (a span read one way only has one
  // place: the walks both ways from it find both ends).
  void reachBars(Span& span) const {
    const auto outward = [&](int at, int direction) {
      int end = at, light = 0;
      for (int i = at; i >= 0 && i < length_ && light <= gap_; i += direction) {
        if (dark(span.v, i)) {
          end = i;
          light = 0;
        } else {
          ++light;
        }
      }
      return end;
    };
    span.first = outward(span.first, -1);
    span.last = outward(span.last, +1);
    // A place read may lie just beside the bars, on the quiet zone.
    while (span.first < span.last && !dark(span.v, span.first)) ++span.first;
    while (span.last > span.first && !dark(span.v, span.last)) --span.last;
  }

  // True when the bars of span a run on to span b: every line between shows a's bars, moved
  // along as b's are.
  bool joined(const Span& a, const Span& b) const {
    const int lines = b.v - a.v;
    for (int w = a.v + 1; w < b.v; w += std::max(1, lines / 16)) {
      const double t = static_cast<double>(w - a.v) / lines;
      const int by =
          static_cast<int>(std::lround(t * ((b.first + b.last) - (a.first + a.last)) / 2));
      int same = 0, count = 0;
      for (int i = a.first; i <= a.last; ++i) {
        same += dark(w, i + by) == dark(a.v, i);
        ++count;
      }
      if (same < 0.8 * count) return false;
    }
    return true;
  }

 private:
  const cv::Mat& picture_;
  bool rows_;
  int lines_, length_, step_;
  int threshold_ = 128, gap_ = 8;
};

// The smallest turned rectangle around a code's bars, from the first bar to the last over its
// spans and their full height, clockwise from the top left of the code as it reads (read from
// left to right, y down), in the caller's image.
std::array<double, 8> rectangleOf(const BarMeasure& measure, const std::vector<Span>& spans,
                                  bool rows, const cv::Vec2d& readScan, const PlaceBack& back,
                                  double& skew) {
  // The bars' direction: the code's middle moves along the lines as far as the code is turned
  // against them.
  double slope = 0;
  if (spans.size() > 1) {
    double sv = 0, sm = 0, svv = 0, svm = 0;
    for (const Span& span : spans) {
      const double middle = (span.first + span.last) / 2.0;
      sv += span.v;
      sm += middle;
      svv += double(span.v) * span.v;
      svm += span.v * middle;
    }
    const double n = static_cast<double>(spans.size()), spread = svv - sv * sv / n;
    if (spread > 0) slope = (svm - sv * sm / n) / spread;
  }
  // A lean measured over a few close lines is no lean known: such a measure comes last.
  const bool spread = spans.size() >= 3 && spans.back().v - spans.front().v >= 8;
  skew = spread ? std::abs(slope) : 1e6;
  // In the scanned picture's (u, v): b along the bars, a across them, along the code.
  const double norm = std::sqrt(1 + slope * slope);
  const cv::Vec2d b(slope / norm, 1 / norm), a(1 / norm, -slope / norm);
  double lowA = 1e300, highA = -1e300;
  for (const Span& span : spans) {
    lowA = std::min(lowA, cv::Vec2d(span.first - 0.5, span.v).dot(a));
    highA = std::max(highA, cv::Vec2d(span.last + 0.5, span.v).dot(a));
  }
  // The bars' full height: from the span in the middle along its widest bars, both ways, as far
  // as they stay dark (a light pixel or two of noise let through).
  const Span& middle = spans[spans.size() / 2];
  std::vector<std::pair<int, double>> bars;  // width, centre
  for (int i = middle.first; i <= middle.last;) {
    if (!measure.dark(middle.v, i)) {
      ++i;
      continue;
    }
    int j = i;
    while (j <= middle.last && measure.dark(middle.v, j)) ++j;
    bars.emplace_back(j - i, (i + j - 1) / 2.0);
    i = j;
  }
  std::sort(bars.begin(), bars.end(),
            [](const auto& x, const auto& y) { return x.first > y.first; });
  double lowB = cv::Vec2d((middle.first + middle.last) / 2.0, middle.v).dot(b) - 0.5;
  double highB = lowB + 1;
  for (size_t k = 0; k < std::min<size_t>(3, bars.size()); ++k) {
    const cv::Vec2d centre(bars[k].second, middle.v);
    for (int direction : {-1, 1}) {
      int reached = 0, light = 0;
      for (int t = 1; light <= 2; ++t) {
        const cv::Vec2d p = centre + b * (direction * t);
        if (p[1] < -1 || p[1] > measure.lines()) break;
        if (measure.dark(static_cast<int>(std::lround(p[1])),
                         static_cast<int>(std::lround(p[0])))) {
          reached = t;
          light = 0;
        } else {
          ++light;
        }
      }
      const double end = centre.dot(b) + direction * (reached + 0.5);
      lowB = std::min(lowB, end);
      highB = std::max(highB, end);
    }
  }
  const auto image = [&](const cv::Vec2d& scanned) {
    const cv::Point2d p =
        rows ? placed(back, scanned[0], scanned[1]) : placed(back, scanned[1], scanned[0]);
    return cv::Vec2d(p.x, p.y);
  };
  const cv::Vec2d origin = image(cv::Vec2d(0, 0));
  const cv::Vec2d reading = image(readScan) - origin;
  const cv::Vec2d c[4] = {image(a * lowA + b * lowB), image(a * highA + b * lowB),
                          image(a * highA + b * highB), image(a * lowA + b * highB)};
  const cv::Vec2d centre = (c[0] + c[1] + c[2] + c[3]) * 0.25;
  const cv::Vec2d ahead = image(a) - origin;
  const cv::Vec2d along = ahead.dot(reading) >= 0 ? ahead : -ahead;
  const cv::Vec2d up(along[1], -along[0]);
  std::array<double, 8> corners{};
  for (const cv::Vec2d& corner : c) {
    const bool right = (corner - centre).dot(along) > 0, top = (corner - centre).dot(up) > 0;
    const int i = top ? (right ? 1 : 0) : (right ? 2 : 3);
    corners[2 * i] = corner[0];
    corners[2 * i + 1] = corner[1];
  }
  return corners;
}

// The outlines of the copies of a one-dimensional code that one ZBar symbol stands for.
std::vector<Code> barOutlines(const cv::Mat& picture, int32_t formats, const zbar_symbol_t* symbol,
                              const PlaceBack& back) {
  const auto unmeasured = [&] {
    Code code;
    code.corners = boxOfPoints(symbol, back);
    code.skew = std::numeric_limits<double>::infinity();
    return std::vector<Code>{code};
  };
  const zbar_orientation_t orientation = zbar_symbol_get_orientation(symbol);
  const unsigned points = zbar_symbol_get_loc_size(symbol);
  if (orientation == ZBAR_ORIENT_UNKNOWN || points == 0) return unmeasured();
  // Along rows for a code read left to right or back, else along columns: u runs along the
  // line, v across the lines.
  const bool rows = orientation == ZBAR_ORIENT_UP || orientation == ZBAR_ORIENT_DOWN;
  BarMeasure measure(picture, rows);
  std::vector<int> across;
  for (unsigned i = 0; i < points; ++i)
    across.push_back(
        std::clamp(rows ? zbar_symbol_get_loc_y(symbol, i) : zbar_symbol_get_loc_x(symbol, i), 0,
                   measure.lines() - 1));
  std::sort(across.begin(), across.end());
  across.erase(std::unique(across.begin(), across.end()), across.end());
  // Some of the lines ZBar read it on, the first and the last among them.
  constexpr size_t kLines = 24;
  std::vector<int> chosen;
  for (size_t k = 0; k < std::min(kLines, across.size()); ++k)
    chosen.push_back(
        across[k * (across.size() - 1) / std::max<size_t>(1, std::min(kLines, across.size()) - 1)]);
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  LineReader reader(formats, symbol);
  std::vector<Span> spans;
  for (int v : chosen)
    for (const Span& span : measure.spansOn(reader, v)) spans.push_back(span);
  // ZBar's places on each line, to keep only the copies that hold one.
  std::multimap<int, int> placesOn;
  for (unsigned i = 0; i < points; ++i) {
    const int x = zbar_symbol_get_loc_x(symbol, i), y = zbar_symbol_get_loc_y(symbol, i);
    placesOn.emplace(rows ? y : x, rows ? x : y);
  }
  if (spans.empty()) return unmeasured();
  measure.setThreshold(spans);
  measure.setGap(spans);
  for (Span& span : spans) measure.reachBars(span);
  // The places ZBar's decoders give on a line may lie inside the code too (EAN and UPC read
  // half by half): spans of one line that meet are one.
  std::vector<Span> joinedSpans;
  for (const Span& span : spans) {
    auto same = std::find_if(joinedSpans.begin(), joinedSpans.end(), [&](const Span& known) {
      return known.v == span.v && span.first <= known.last + 1 && known.first <= span.last + 1;
    });
    if (same == joinedSpans.end()) {
      joinedSpans.push_back(span);
    } else {
      same->first = std::min(same->first, span.first);
      same->last = std::max(same->last, span.last);
    }
  }
  spans = joinedSpans;
  // Spans on the same line are copies apart; spans on other lines are the same copy where its
  // bars run between them (a span that meets two copies makes them one).
  std::vector<std::vector<Span>> copies;
  for (const Span& span : spans) {
    std::vector<size_t> meeting;
    for (size_t c = 0; c < copies.size(); ++c) {
      const Span& last = copies[c].back();
      const bool overlapping = span.first <= last.last && last.first <= span.last;
      if (overlapping && (last.v == span.v || measure.joined(last, span))) meeting.push_back(c);
    }
    if (meeting.empty()) {
      copies.push_back({span});
      continue;
    }
    std::vector<Span>& into = copies[meeting[0]];
    for (size_t k = meeting.size(); k-- > 1;) {
      into.insert(into.end(), copies[meeting[k]].begin(), copies[meeting[k]].end());
      copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(meeting[k]));
    }
    std::sort(into.begin(), into.end(), [](const Span& a, const Span& b) { return a.v < b.v; });
    into.push_back(span);
  }
  // A line that crosses only part of the bars (their blurred ends, a corner of a turned code)
  // gives a short span: the copy is measured on its long ones.
  for (std::vector<Span>& copy : copies) {
    std::vector<int> lengths;
    for (const Span& span : copy) lengths.push_back(span.last - span.first);
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    const int typical = lengths[lengths.size() / 2];
    copy.erase(
        std::remove_if(copy.begin(), copy.end(),
                       [&](const Span& span) { return span.last - span.first < 0.75 * typical; }),
        copy.end());
  }
  const cv::Vec2d readScan = orientation == ZBAR_ORIENT_UP      ? cv::Vec2d(1, 0)
                             : orientation == ZBAR_ORIENT_DOWN  ? cv::Vec2d(-1, 0)
                             : orientation == ZBAR_ORIENT_RIGHT ? cv::Vec2d(1, 0)
                                                                : cv::Vec2d(-1, 0);
  // A copy is one of ZBar's: a stray read of a line elsewhere holds none of its places, and a
  // place of ZBar's on a line that crosses no bars is not one (a code spans 20 modules and more).
  copies.erase(
      std::remove_if(copies.begin(), copies.end(),
                     [&](const std::vector<Span>& copy) {
                       if (copy.front().last - copy.front().first < 16) return true;
                       return std::none_of(copy.begin(), copy.end(), [&](const Span& span) {
                         const auto [from, to] = placesOn.equal_range(span.v);
                         return std::any_of(from, to, [&](const auto& place) {
                           return place.second >= span.first - 8 && place.second <= span.last + 8;
                         });
                       });
                     }),
      copies.end());
  if (copies.empty()) return unmeasured();
  // A copy of a few stray lines that another copy's outline takes in is part of that one.
  std::sort(copies.begin(), copies.end(),
            [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::vector<Code> outlines;
  for (const auto& copy : copies) {
    Code outline;
    outline.corners = rectangleOf(measure, copy, rows, readScan, back, outline.skew);
    if (std::none_of(outlines.begin(), outlines.end(),
                     [&](const Code& kept) { return overlap(outline, kept); }))
      outlines.push_back(outline);
  }
  return outlines;
}

// The codes a ZBar symbol stands for: a QR code, or every copy of a one-dimensional code.
std::vector<Code> codesOf(const cv::Mat& picture, int32_t formats, const zbar_symbol_t* symbol,
                          int32_t format, const PlaceBack& back) {
  Code code;
  code.kind = format;
  code.data.assign(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
  const unsigned points = zbar_symbol_get_loc_size(symbol);
  if (format == OCUVEX_CODE_QR && points == 4) {
    // ZBar places the corners on pixel edges: the library's pixel centres lie half a pixel in.
    for (int i = 0; i < 4; ++i) {
      const cv::Point2d p = placed(back, zbar_symbol_get_loc_x(symbol, kQrCorner[i]) - 0.5,
                                   zbar_symbol_get_loc_y(symbol, kQrCorner[i]) - 0.5);
      code.corners[2 * i] = p.x;
      code.corners[2 * i + 1] = p.y;
    }
    return {code};
  }
  std::vector<Code> codes;
  for (const Code& outline : barOutlines(picture, formats, symbol, back)) {
    code.corners = outline.corners;
    code.skew = outline.skew;
    codes.push_back(code);
  }
  return codes;
}

// The formats a scan for `formats` enables: a UPC-A code is an EAN-13 code whose first digit is
// 0, so with EAN-13 asked for it is given as EAN-13 (13 digits, as makeCode's EAN-13 codes read
// back), as UPC-A only without.
int32_t scannedFormats(int32_t formats) {
  return (formats & OCUVEX_CODE_EAN_13) ? formats & ~OCUVEX_CODE_UPC_A : formats;
}

// One scan of a grey picture by ZBar, every `density`-th row and/or column, for the formats
// among `formats`.
std::vector<Code> scan(const cv::Mat& picture, int32_t formats, int density, bool rows,
                       bool columns, const PlaceBack& back) {
  std::unique_ptr<zbar_image_scanner_t, ScannerDeleter> scanner(zbar_image_scanner_create());
  std::unique_ptr<zbar_image_t, ImageDeleter> image(zbar_image_create());
  if (!scanner || !image) throw std::bad_alloc();
  // Only the formats asked for: every other decoder off, so none reports a code that is not
  // wanted (an EAN-13 as ISBN, say) and none spends time on the image.
  formats = scannedFormats(formats);
  zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  enableFormats(formats, [&](zbar_symbol_type_t type) {
    zbar_image_scanner_set_config(scanner.get(), type, ZBAR_CFG_ENABLE, 1);
  });
  // A one-dimensional code holds at least one character: an empty read is noise (ZBar's own
  // least lengths, where it has them, are kept).
  enableFormats(formats & ~OCUVEX_CODE_QR, [&](zbar_symbol_type_t type) {
    int least = 0;
    if (zbar_image_scanner_get_config(scanner.get(), type, ZBAR_CFG_MIN_LEN, &least) == 0 &&
        least < 1)
      zbar_image_scanner_set_config(scanner.get(), type, ZBAR_CFG_MIN_LEN, 1);
  });
  zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_X_DENSITY,
                                columns ? density : 0);
  zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_Y_DENSITY, rows ? density : 0);

  // ZBar reads one byte per pixel, lines without gaps.
  const cv::Mat pixels = picture.isContinuous() ? picture : picture.clone();
  zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image.get(), static_cast<unsigned>(pixels.cols),
                      static_cast<unsigned>(pixels.rows));
  zbar_image_set_data(image.get(), pixels.data, pixels.total(), nullptr);
  if (zbar_scan_image(scanner.get(), image.get()) < 0) throw std::runtime_error("ZBar failed");
  std::vector<Code> found;
  for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol;
       symbol = zbar_symbol_next(symbol)) {
    const int32_t format = formatOf(zbar_symbol_get_type(symbol));
    if (format & formats)
      for (Code& code : codesOf(pixels, formats, symbol, format, back))
        found.push_back(std::move(code));
  }
  return found;
}

// A turned picture's ground grows with the picture's longer side squared: a long thin strip
// (one line of a million pixels) would need terabytes. Past four times the picture and 4 Mpx
// more, the turned scan is left out; a code in such a strip lies along it.
bool turnAffordable(const cv::Mat& grey, double width, double height) {
  return width * height <= 4.0 * static_cast<double>(grey.total()) + 4.0 * 1024 * 1024;
}

// The picture turned by `angle` degrees about its centre onto a white ground large enough to
// hold all of it, and the map from the turned picture back to the picture; empty where that
// ground would be too large.
cv::Mat turnedPicture(const cv::Mat& grey, double angle, PlaceBack& back) {
  const double a = angle * CV_PI / 180;
  const double width = std::ceil(grey.cols * std::cos(a) + grey.rows * std::sin(a)) + 2,
               height = std::ceil(grey.cols * std::sin(a) + grey.rows * std::cos(a)) + 2;
  if (!turnAffordable(grey, width, height)) return {};
  cv::Mat turn = cv::getRotationMatrix2D(
      cv::Point2f((grey.cols - 1) / 2.0f, (grey.rows - 1) / 2.0f), angle, 1);
  const cv::Size size(static_cast<int>(width), static_cast<int>(height));
  turn.at<double>(0, 2) += (size.width - grey.cols) / 2.0;
  turn.at<double>(1, 2) += (size.height - grey.rows) / 2.0;
  cv::Mat turned, inverse;
  cv::warpAffine(grey, turned, turn, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
  cv::invertAffineTransform(turn, inverse);
  back = PlaceBack(inverse);
  return turned;
}

}  // namespace

std::vector<ZbarScan> zbarScans(int32_t formats) {
  formats &= kAllFormats & ~OCUVEX_CODE_DATA_MATRIX;
  if (!formats) return {};
  // The picture as it is, rows and columns; then turned by 22.5, 45 and 67.5 degrees for the
  // one-dimensional formats, which are read (most of them) and measured (all, EAN and UPC too,
  // which ZBar reads half by half at any angle) only along lines that cross the whole code: with
  // the rows and columns every 22.5 degrees a code at most five times as long as it is tall is
  // crossed whole at any angle. Every second line of a turned picture still crosses a code of any
  // height many times. Each turned picture's rows and its columns are two scans, so that the
  // threads share the work.
  std::vector<ZbarScan> scans{{formats, 0, true, true}};
  const int32_t slanted = formats & ~OCUVEX_CODE_QR;
  if (slanted)
    for (double angle : {22.5, 45.0, 67.5}) {
      scans.push_back({slanted, angle, true, false});
      scans.push_back({slanted, angle, false, true});
    }
  return scans;
}

std::vector<Code> readWithZbar(const cv::Mat& grey, const ZbarScan& what) {
  if (what.angle == 0)
    return scan(grey, what.formats, 1, what.rows, what.columns, PlaceBack(1, 0, 0, 0, 1, 0));
  PlaceBack back;
  const cv::Mat turned = turnedPicture(grey, what.angle, back);
  if (turned.empty()) return {};
  return scan(turned, what.formats, 2, what.rows, what.columns, back);
}

}  // namespace ocuvex::codes
