// Pattern search: the peaks of OpenCV's normalised score map, strongest first, kept apart by a
// least distance and refined to a fraction of a pixel.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <unordered_map>
#include <vector>

#include "frame/frame.h"
#include "frame/results.h"

using namespace ocuvex;

namespace {

struct Candidate {
  float value;    // the map's value, the larger the better
  int32_t index;  // row-major position in the score map
};

bool knownMethod(int32_t method) {
  return method == cv::TM_CCOEFF_NORMED || method == cv::TM_CCORR_NORMED ||
         method == cv::TM_SQDIFF_NORMED;
}

// The score of a map value: the value itself, or 1 - R for a map turned round (-R), taken in
// double precision: in float, 1 - R would lose the low digits of a small R.
double scoreOf(float value, bool turned) { return turned ? 1.0 + double{value} : value; }

// The positions whose score reaches minScore and is not below any of its eight neighbours.
std::vector<Candidate> peaks(const cv::Mat& scores, bool turned, double minScore) {
  std::vector<Candidate> found;
  for (int r = 0; r < scores.rows; ++r) {
    const float* line = scores.ptr<float>(r);
    for (int c = 0; c < scores.cols; ++c) {
      const float s = line[c];
      if (!(scoreOf(s, turned) >= minScore)) continue;
      bool peak = true;
      for (int dr = -1; dr <= 1 && peak; ++dr) {
        const int rr = r + dr;
        if (rr < 0 || rr >= scores.rows) continue;
        const float* neighbours = scores.ptr<float>(rr);
        for (int dc = -1; dc <= 1; ++dc) {
          const int cc = c + dc;
          if (cc < 0 || cc >= scores.cols || (dr == 0 && dc == 0)) continue;
          if (s < neighbours[cc]) {
            peak = false;
            break;
          }
        }
      }
      if (peak) found.push_back({s, r * scores.cols + c});
    }
  }
  // Highest first; equal scores keep their row order.
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return a.value != b.value ? a.value > b.value : a.index < b.index;
  });
  return found;
}

// Keeps each candidate that lies at least minDistance from every one kept before it. Kept
// positions are filed in square cells of that side, so only the 3 x 3 cells around a candidate
// can hold one too near. Distinct map positions are at least a pixel apart: up to 1, all stay.
std::vector<Candidate> keepApart(const std::vector<Candidate>& candidates, int cols,
                                 double minDistance) {
  if (minDistance <= 1) return candidates;
  std::vector<Candidate> kept;
  std::unordered_map<int64_t, std::vector<int32_t>> cells;
  const double least = minDistance * minDistance;
  const auto cellOf = [&](int64_t cellX, int64_t cellY) {
    return cellY * (int64_t{1} << 32) + cellX;
  };
  for (const Candidate& candidate : candidates) {
    const int32_t c = candidate.index % cols, r = candidate.index / cols;
    const int64_t cellX = static_cast<int64_t>(c / minDistance);
    const int64_t cellY = static_cast<int64_t>(r / minDistance);
    bool apart = true;
    for (int64_t dy = -1; dy <= 1 && apart; ++dy) {
      for (int64_t dx = -1; dx <= 1 && apart; ++dx) {
        const auto cell = cells.find(cellOf(cellX + dx, cellY + dy));
        if (cell == cells.end()) continue;
        for (int32_t other : cell->second) {
          const double ddx = c - other % cols, ddy = r - other / cols;
          if (ddx * ddx + ddy * ddy < least) {
            apart = false;
            break;
          }
        }
      }
    }
    if (!apart) continue;
    kept.push_back(candidate);
    cells[cellOf(cellX, cellY)].push_back(candidate.index);
  }
  return kept;
}

// The vertex of the parabola through three neighbouring scores, relative to the middle one: none
// at the map's border or where the three make no parabola, at most half a pixel.
double vertexShift(const cv::Mat& scores, int r, int c, int dr, int dc) {
  const int r0 = r - dr, c0 = c - dc, r1 = r + dr, c1 = c + dc;
  if (r0 < 0 || c0 < 0 || r1 >= scores.rows || c1 >= scores.cols) return 0;
  const double before = scores.at<float>(r0, c0), middle = scores.at<float>(r, c),
               after = scores.at<float>(r1, c1);
  const double curvature = before - 2 * middle + after;
  if (curvature == 0) return 0;
  const double shift = 0.5 * (before - after) / curvature;
  if (!std::isfinite(shift)) return 0;
  return std::clamp(shift, -0.5, 0.5);
}

}  // namespace

extern "C" {

int32_t matchTemplate(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                      ImageHandle* patternHandle, int32_t* patternWidth, int32_t* patternHeight,
                      PixelType* patternType, int32_t method, double minScore, double minDistance,
                      int32_t capacity, double* x, double* y, double* score, int32_t* count) {
  const ImageRef image{handle, width, height, type};
  const ImageRef pattern{patternHandle, patternWidth, patternHeight, patternType};
  if (!image.complete() || !pattern.complete() || !count ||
      !resultArraysGiven(capacity, {x, y, score}))
    return kNoData;
  if (!checkReadable("matchTemplate", image) || !checkReadable("matchTemplate", pattern))
    return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    const cv::Mat model = wrapImage(pattern);
    if (view.empty() || model.empty()) return int32_t{kNoData};
    if (!isBufferType(*type) || !isBufferType(*patternType)) return int32_t{kBadPixelType};
    if (*type != *patternType) return int32_t{kTypeMismatch};
    if (*type != CV_8UC1 && *type != CV_32FC1 && *type != CV_8UC3) return int32_t{kUnsupportedType};
    if (model.cols > view.cols || model.rows > view.rows || !knownMethod(method) ||
        !(minDistance >= 0) || capacity < 0)
      return int32_t{kBadParameter};

    cv::Mat scores;
    cv::matchTemplate(view, model, scores, method);
    // A distance map: the smaller the better; turned round so that the larger is the better for
    // every method. The negation is exact, so the peaks and their order are R's own.
    const bool turned = method == cv::TM_SQDIFF_NORMED;
    if (turned) scores = -scores;
    const std::vector<Candidate> kept =
        keepApart(peaks(scores, turned, minScore), scores.cols, minDistance);

    const double centreX = (model.cols - 1) / 2.0, centreY = (model.rows - 1) / 2.0;
    writeResults(kept.size(), capacity, count, [&](size_t i) {
      const int c = kept[i].index % scores.cols, r = kept[i].index / scores.cols;
      x[i] = c + vertexShift(scores, r, c, 0, 1) + centreX;
      y[i] = r + vertexShift(scores, r, c, 1, 0) + centreY;
      score[i] = scoreOf(kept[i].value, turned);
    });
    return int32_t{kOk};
  });
}

}  // extern "C"
