// Data Matrix through libdmtx: reading within a bounded time, and the modules of a new code.
#include <dmtx.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "codes/codes.h"

namespace ocuvex::codes {
namespace {

using Candidate = DataMatrixCandidate;

// A part of the picture that holds no code can still keep libdmtx busy long: each part's search
// has its own bound, besides the whole call's.
constexpr auto kPartTime = std::chrono::milliseconds(250);

struct ImageDeleter {
  void operator()(DmtxImage* image) const { dmtxImageDestroy(&image); }
};
struct DecodeDeleter {
  void operator()(DmtxDecode* decode) const { dmtxDecodeDestroy(&decode); }
};
struct RegionDeleter {
  void operator()(DmtxRegion* region) const { dmtxRegionDestroy(&region); }
};
struct MessageDeleter {
  void operator()(DmtxMessage* message) const { dmtxMessageDestroy(&message); }
};
struct EncodeDeleter {
  void operator()(DmtxEncode* encode) const { dmtxEncodeDestroy(&encode); }
};

// A point of the symbol's own square (0..1 each way, the finder's corner at the origin) in
// the searched picture's coordinates. libdmtx counts rows from the bottom of the (shrunk) picture
// up, and a shrunk pixel stands for the shrink x shrink pixels it was sampled from.
cv::Point2d cornerOf(const DmtxRegion& region, double u, double v, int rows, int shrink) {
  DmtxVector2 point{u, v};
  dmtxMatrix3VMultiplyBy(&point, const_cast<DmtxRegion&>(region).fit2raw);
  return {point.X * shrink + (shrink - 1) / 2.0,
          (rows / shrink - 1 - point.Y) * shrink + (shrink - 1) / 2.0};
}

// libdmtx's clock for a deadline of the steady clock.
DmtxTime dmtxDeadline(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return dmtxTimeAdd(dmtxTimeNow(), std::max<long>(0, static_cast<long>(left.count())));
}

// A code libdmtx finds in a candidate's part, with its centre in the candidate's box, by the
// deadline.
std::optional<Code> readCandidate(const cv::Mat& grey, const Candidate& candidate,
                                  Deadline deadline) {
  const cv::Mat pixels = grey(candidate.part).clone();
  // libdmtx only reads the pixels it is given (it caches its own marks apart).
  std::unique_ptr<DmtxImage, ImageDeleter> image(
      dmtxImageCreate(pixels.data, pixels.cols, pixels.rows, DmtxPack8bppK));
  if (!image) throw std::bad_alloc();
  std::unique_ptr<DmtxDecode, DecodeDeleter> decode(
      dmtxDecodeCreate(image.get(), candidate.shrink));
  if (!decode) throw std::bad_alloc();
  DmtxTime bound = dmtxDeadline(std::min(deadline, std::chrono::steady_clock::now() + kPartTime));
  for (;;) {
    std::unique_ptr<DmtxRegion, RegionDeleter> region(dmtxRegionFindNext(decode.get(), &bound));
    if (!region) return std::nullopt;
    std::unique_ptr<DmtxMessage, MessageDeleter> message(
        dmtxDecodeMatrixRegion(decode.get(), region.get(), DmtxUndefined));
    if (!message) continue;
    Code code;
    code.kind = OCUVEX_CODE_DATA_MATRIX;
    code.data.assign(reinterpret_cast<const char*>(message->output),
                     static_cast<size_t>(message->outputIdx));
    // Clockwise from the top left of the upright symbol, whose finder runs down its left side
    // and along its bottom.
    const double corners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    cv::Point2d centre(0, 0);
    for (int i = 0; i < 4; ++i) {
      const cv::Point2d p =
          cornerOf(*region, corners[i][0], corners[i][1], pixels.rows, candidate.shrink) +
          cv::Point2d(candidate.part.tl());
      code.corners[2 * i] = p.x;
      code.corners[2 * i + 1] = p.y;
      centre += p / 4;
    }
    // A neighbour reaching into the part is its own candidate's.
    if (candidate.centreBox.contains(centre)) return code;
  }
}

// How a side of a possible symbol looks just inside its outline (or, with a negative inset, just
// outside): the share of dark samples and how often they change between dark and light.
struct Side {
  double dark;
  int changes;
};

Side sideOf(const cv::Mat& dark, cv::Point2f from, cv::Point2f to, cv::Point2f centre,
            float inset = 1) {
  const cv::Point2f middle = (from + to) * 0.5f, inward = centre - middle;
  const float depth = std::sqrt(inward.dot(inward));
  const cv::Point2f in = depth > 0 ? inward * (1.0f / depth) : cv::Point2f(0, 0);
  const int samples = std::max(8, static_cast<int>(cv::norm(to - from)));
  int darkCount = 0, changes = 0, taken = 0;
  bool last = false;
  // The corners left out: there the other sides' modules begin.
  for (int k = samples / 10; k <= samples - samples / 10; ++k) {
    const cv::Point2f p = from + (to - from) * (static_cast<float>(k) / samples) + in * inset;
    const int x = cvRound(p.x), y = cvRound(p.y);
    if (x < 0 || y < 0 || x >= dark.cols || y >= dark.rows) continue;
    const bool isDark = dark.at<uint8_t>(y, x) != 0;
    if (taken > 0 && isDark != last) ++changes;
    last = isDark;
    darkCount += isDark;
    ++taken;
  }
  return {taken ? static_cast<double>(darkCount) / taken : 0.0, changes};
}

// The places in a picture reduced `level` times that show a Data Matrix's finder: on the
// outline of a dark patch, two straight sides at a right angle, dark all along just inside (the
// solid L), with the two sides opposite them changing between dark and light (the timing
// pattern). The dark pixels are those clearly darker than their surroundings (a window of some
// four modules of the largest size looked for at this level); the ground beside a narrow quiet
// zone may join the patch, so only the L's own sides are asked to be straight.
std::vector<Candidate> candidatesAt(const cv::Mat& grey, int level) {
  constexpr int kSmallest = 14;  // pixels of the reduced picture: 10 modules of 1.4 pixels
  cv::Mat reduced = grey;
  if (level > 1)
    cv::resize(grey, reduced, cv::Size(grey.cols / level, grey.rows / level), 0, 0, cv::INTER_AREA);
  cv::Mat dark;
  cv::adaptiveThreshold(reduced, dark, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 25,
                        10);
  // Every patch's outer outline, those inside another patch's holes too (a symbol whose quiet
  // zone a darker ground rings).
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  cv::findContours(dark, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
  std::vector<Candidate> found;
  const cv::Rect whole(cv::Point(0, 0), grey.size());
  std::vector<cv::Point> polygon;
  for (size_t c = 0; c < contours.size(); ++c) {
    if (hierarchy[c][3] >= 0) continue;  // a hole
    const std::vector<cv::Point>& contour = contours[c];
    const cv::Rect box = cv::boundingRect(contour);
    if (std::min(box.width, box.height) < kSmallest) continue;
    cv::approxPolyDP(contour, polygon, 1.5, true);
    const int n = static_cast<int>(polygon.size());
    if (n < 3) continue;
    // The outline's turning sense: the inside lies to the same side of every side.
    const double sense = cv::contourArea(polygon, true) > 0 ? 1 : -1;
    std::vector<cv::Point> hull;
    cv::convexHull(contour, hull);
    const auto at = [&](int k) { return cv::Point2f(polygon[((k % n) + n) % n]); };
    for (int k = 0; k < n; ++k) {
      // The L's corner: a vertex between two long sides, or a short side between them where
      // blur has cut the corner (the corner where their lines meet).
      const cv::Point2f from = at(k - 1), to = at(k + 1);
      cv::Point2f corner = at(k), before = from, after = to;
      if (cv::norm(to - corner) < std::max(6.0, 0.15 * cv::norm(from - corner))) {
        const cv::Point2f p = at(k - 1), r = at(k), q = at(k + 1), t = at(k + 2);
        const cv::Point2f d1 = r - p, d2 = t - q;
        const float cross = d1.x * d2.y - d1.y * d2.x;
        if (std::abs(cross) < 1e-3f) continue;
        const float along = ((q - p).x * d2.y - (q - p).y * d2.x) / cross;
        corner = p + d1 * along;
        after = t;
      }
      const cv::Point2f a = before - corner, b = after - corner;
      const double la = cv::norm(a), lb = cv::norm(b);
      if (la < kSmallest || lb < kSmallest) continue;
      // Oblong symbols are at most about four times as long as they are wide.
      if (std::max(la, lb) > 4.5 * std::min(la, lb)) continue;
      const double cosine = a.dot(b) / (la * lb);
      const double turn = a.x * b.y - a.y * b.x;
      // 70 to 110 degrees (a symbol seen at a slant too), convex.
      if (std::abs(cosine) > 0.34 || turn * sense > 0) continue;
      const cv::Point2f centre = corner + (a + b) * 0.5f;
      const Side armA = sideOf(dark, corner, corner + a, centre);
      const Side armB = sideOf(dark, corner, corner + b, centre);
      if (armA.dark < 0.8 || armB.dark < 0.8 || armA.changes > 3 || armB.changes > 3) continue;
      // The quiet zone: light just outside the L.
      if (sideOf(dark, corner, corner + a, centre, -2).dark > 0.3 ||
          sideOf(dark, corner, corner + b, centre, -2).dark > 0.3)
        continue;
      // The corner opposite: where the two arms would close a parallelogram, or, for a symbol
      // seen at a slant, the outline's point farthest out between the arms.
      const cv::Point2f diagonal =
          a * (1.0f / static_cast<float>(la)) + b * (1.0f / static_cast<float>(lb));
      cv::Point2f farthest = corner;
      for (const cv::Point& p : hull)
        if ((cv::Point2f(p) - corner).dot(diagonal) > (farthest - corner).dot(diagonal))
          farthest = p;
      for (const cv::Point2f& far : {corner + a + b, farthest}) {
        const Side timingA = sideOf(dark, corner + a, far, centre);
        const Side timingB = sideOf(dark, corner + b, far, centre);
        if (timingA.dark < 0.15 || timingA.dark >= 0.8 || timingB.dark < 0.15 ||
            timingB.dark >= 0.8 || timingA.changes < 5 || timingB.changes < 5)
          continue;
        // The timing pattern's modules alternate: its changes count them. The modules are
        // square, so both sides count about the same size (blur and slant miss some changes;
        // the side seen best is taken, as a change missed makes the modules look larger).
        const double moduleA = cv::norm(far - corner - a) / (timingA.changes + 1);
        const double moduleB = cv::norm(far - corner - b) / (timingB.changes + 1);
        if (std::max(moduleA, moduleB) > 2.5 * std::min(moduleA, moduleB)) continue;
        // The quiet zone is a module wide at least: light most of a module out from the L too
        // (not so inside another code, whose modules run on beside such an L).
        const float out = -std::max(2.0f, 0.8f * static_cast<float>(std::min(moduleA, moduleB)));
        if (sideOf(dark, corner, corner + a, centre, out).dark > 0.3 ||
            sideOf(dark, corner, corner + b, centre, out).dark > 0.3)
          continue;
        const double module = level * std::min(moduleA, moduleB);
        // The symbol's place takes in both guesses of its far corner.
        const std::vector<cv::Point2f> square = {corner, corner + a, far, corner + b,
                                                 corner + a + b};
        const cv::Rect2f place = cv::boundingRect(square);
        const cv::Rect2d symbol(place.x * level, place.y * level, place.width * level,
                                place.height * level);
        const int margin =
            static_cast<int>(std::ceil(2 * module + 0.1 * std::max(la, lb) * level)) + 2;
        Candidate candidate;
        candidate.part =
            cv::Rect(static_cast<int>(symbol.x) - margin, static_cast<int>(symbol.y) - margin,
                     static_cast<int>(symbol.width) + 2 * margin,
                     static_cast<int>(symbol.height) + 2 * margin) &
            whole;
        // libdmtx reads modules of three pixels and more well.
        candidate.shrink = std::max(1, static_cast<int>(module / 4));
        candidate.centreBox = symbol;
        candidate.side = std::max(la, lb) * level;
        if (!candidate.part.empty()) found.push_back(candidate);
        break;
      }
    }
  }
  return found;
}

// The same symbol seen at two reductions: the one found in the finer picture is kept.
bool sameSymbol(const Candidate& a, const Candidate& b) {
  const cv::Point2d centre(b.centreBox.x + b.centreBox.width / 2,
                           b.centreBox.y + b.centreBox.height / 2);
  const double ratio = a.side / b.side;
  return a.centreBox.contains(centre) && ratio > 0.6 && ratio < 1.6;
}

}  // namespace

std::vector<DataMatrixCandidate> dataMatrixCandidates(const cv::Mat& grey) {
  // The finder is looked for at reductions of 1, 3, 9 and 27, so that modules of 2 to 64 pixels
  // are 1.5 to 6 pixels at one of them.
  std::vector<int> levels;
  for (int level = 1; std::min(grey.cols, grey.rows) / level >= 20 && level <= 27; level *= 3)
    levels.push_back(level);
  std::vector<std::vector<Candidate>> perLevel(levels.size());
  cv::parallel_for_(cv::Range(0, static_cast<int>(levels.size())), [&](const cv::Range& range) {
    for (int i = range.start; i < range.end; ++i) perLevel[i] = candidatesAt(grey, levels[i]);
  });
  std::vector<Candidate> candidates;
  for (const auto& level : perLevel)
    for (const Candidate& c : level)
      if (std::none_of(candidates.begin(), candidates.end(),
                       [&](const Candidate& known) { return sameSymbol(known, c); }))
        candidates.push_back(c);
  return candidates;
}

std::vector<Code> readDataMatrix(const cv::Mat& grey, const std::vector<DataMatrixCandidate>& all,
                                 const std::vector<Code>& otherCodes, Deadline deadline) {
  const auto centreOf = [](const cv::Rect2d& box) {
    return cv::Point2d(box.x + box.width / 2, box.y + box.height / 2);
  };
  // True where a code already found covers a candidate's centre.
  const auto taken = [&](const Candidate& c, const std::vector<Code>& codes) {
    Code place;
    const cv::Point2d centre = centreOf(c.centreBox);
    place.corners = {centre.x, centre.y, centre.x, centre.y,
                     centre.x, centre.y, centre.x, centre.y};
    return std::any_of(codes.begin(), codes.end(),
                       [&](const Code& code) { return overlap(code, place); });
  };
  // A QR code's or a barcode's modules can look like an L: no Data Matrix lies inside them.
  std::vector<Candidate> candidates;
  for (const Candidate& c : all)
    if (!taken(c, otherCodes)) candidates.push_back(c);
  // Candidates inside a larger one's place (a corner of its modules that looks like an L) are
  // searched after it, and only where no code was found: mostly they are part of that symbol.
  std::vector<Candidate> outer, inner;
  for (const Candidate& c : candidates)
    (std::any_of(candidates.begin(), candidates.end(),
                 [&](const Candidate& other) {
                   return other.side > c.side && other.centreBox.contains(centreOf(c.centreBox));
                 })
         ? inner
         : outer)
        .push_back(c);
  std::vector<Code> found;
  const auto search = [&](const std::vector<Candidate>& some) {
    std::vector<std::optional<Code>> read(some.size());
    cv::parallel_for_(cv::Range(0, static_cast<int>(some.size())), [&](const cv::Range& range) {
      for (int i = range.start; i < range.end; ++i)
        if (std::chrono::steady_clock::now() < deadline)
          read[i] = readCandidate(grey, some[i], deadline);
    });
    for (std::optional<Code>& code : read)
      if (code && std::none_of(found.begin(), found.end(), [&](const Code& known) {
            return known.data == code->data && overlap(known, *code);
          }))
        found.push_back(std::move(*code));
  };
  search(outer);
  inner.erase(std::remove_if(inner.begin(), inner.end(),
                             [&](const Candidate& c) { return taken(c, found); }),
              inner.end());
  search(inner);
  return found;
}

// Two convex outlines overlap unless a side of one parts them (they may touch).
bool overlap(const Code& a, const Code& b) {
  const auto parted = [](const Code& p, const Code& q) {
    for (int i = 0; i < 4; ++i) {
      const cv::Vec2d from(p.corners[2 * i], p.corners[2 * i + 1]);
      const cv::Vec2d to(p.corners[2 * ((i + 1) % 4)], p.corners[2 * ((i + 1) % 4) + 1]);
      const cv::Vec2d normal(to[1] - from[1], from[0] - to[0]);
      if (cv::norm(normal) == 0) continue;
      double lowP = 1e300, highP = -1e300, lowQ = 1e300, highQ = -1e300;
      for (int k = 0; k < 4; ++k) {
        const double sp = normal.dot(cv::Vec2d(p.corners[2 * k], p.corners[2 * k + 1]));
        const double sq = normal.dot(cv::Vec2d(q.corners[2 * k], q.corners[2 * k + 1]));
        lowP = std::min(lowP, sp);
        highP = std::max(highP, sp);
        lowQ = std::min(lowQ, sq);
        highQ = std::max(highQ, sq);
      }
      if (highP < lowQ || highQ < lowP) return true;
    }
    return false;
  };
  // Outlines that are single points or lines have no sides of their own to part them: their
  // upright boxes are compared too.
  const auto box = [](const Code& c) {
    double left = c.corners[0], right = left, top = c.corners[1], bottom = top;
    for (int i = 1; i < 4; ++i) {
      left = std::min(left, c.corners[2 * i]);
      right = std::max(right, c.corners[2 * i]);
      top = std::min(top, c.corners[2 * i + 1]);
      bottom = std::max(bottom, c.corners[2 * i + 1]);
    }
    return std::array<double, 4>{left, top, right, bottom};
  };
  const auto ba = box(a), bb = box(b);
  if (ba[2] < bb[0] || bb[2] < ba[0] || ba[3] < bb[1] || bb[3] < ba[1]) return false;
  return !parted(a, b) && !parted(b, a);
}

std::optional<cv::Mat> dataMatrixModules(const std::string& text) {
  std::unique_ptr<DmtxEncode, EncodeDeleter> encode(dmtxEncodeCreate());
  if (!encode) throw std::bad_alloc();
  // One pixel per module, no margin: the caller scales and frames the symbol.
  dmtxEncodeSetProp(encode.get(), DmtxPropPixelPacking, DmtxPack8bppK);
  dmtxEncodeSetProp(encode.get(), DmtxPropModuleSize, 1);
  dmtxEncodeSetProp(encode.get(), DmtxPropMarginSize, 0);
  dmtxEncodeSetProp(encode.get(), DmtxPropSizeRequest, DmtxSymbolSquareAuto);
  std::string bytes = text;
  if (dmtxEncodeDataMatrix(encode.get(), static_cast<int>(bytes.size()),
                           reinterpret_cast<unsigned char*>(bytes.data())) != DmtxPass)
    return std::nullopt;
  const DmtxImage* symbol = encode->image;
  const int width = dmtxImageGetProp(const_cast<DmtxImage*>(symbol), DmtxPropWidth);
  const int height = dmtxImageGetProp(const_cast<DmtxImage*>(symbol), DmtxPropHeight);
  cv::Mat modules(height, width, CV_8UC1);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      int value = 0;
      // libdmtx counts rows from the bottom up.
      dmtxImageGetPixelValue(const_cast<DmtxImage*>(symbol), c, height - 1 - r, 0, &value);
      modules.at<uint8_t>(r, c) = value < 128 ? 1 : 0;
    }
  return modules;
}

}  // namespace ocuvex::codes
