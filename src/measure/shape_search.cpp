// The search for a shape model: every angle and scale scanned on the top level of the picture's
// pyramid, each candidate followed down level by level, and its pose refined at full size by
// least squares over the model's edge points.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <utility>
#include <vector>

#include "frame/frame.h"
#include "measure/shape.h"

namespace ocuvex::shape {

namespace {

constexpr double kDegrees = 180 / CV_PI;
// The gradient is worked out in tiles of this side, only where candidates need it.
constexpr int kTile = 64;
// How many candidates each angle and scale of the top level gives at most, and how many are
// followed down.
constexpr size_t kMostPerMap = 64;
constexpr size_t kMostCandidates = 128;
// The largest angle step of a scan, in degrees.
constexpr double kLargestAngleStep = 10;
// The top level's steps move the farthest point by this many pixels: the climb on the level below
// finds the pose between them.
constexpr double kTopStride = 2;

// One level of the picture's pyramid and its gradient: gx, gy (Sobel 3 x 3 / 8) where the pose
// is refined, and the gradient's unit direction ux, uy (0 where the gradient is below
// kLeastGradient) where it is searched. The planes lie in memory the caller gives.
class SceneLevel {
 public:
  // The planes needed, from `planes` on; gradient and direction kept or not.
  SceneLevel(const cv::Mat& grey, bool gradient, bool direction, float* planes)
      : grey_(grey),
        tilesX_((grey.cols + kTile - 1) / kTile),
        tilesY_((grey.rows + kTile - 1) / kTile),
        done_(static_cast<size_t>(tilesX_) * tilesY_, 0) {
    const size_t area = grey.total();
    for (auto [kept, plane] : {std::pair{gradient, &gx_}, std::pair{gradient, &gy_},
                               std::pair{direction, &ux_}, std::pair{direction, &uy_}}) {
      if (!kept) continue;
      *plane = cv::Mat(grey.rows, grey.cols, CV_32F, planes);
      planes += area;
    }
  }

  // How many floats the planes of a level take.
  static size_t floatsFor(cv::Size size, bool gradient, bool direction) {
    return static_cast<size_t>(size.width) * static_cast<size_t>(size.height) *
           (2 * gradient + 2 * direction);
  }

  // Works out the gradient over the areas (level pixels) where it is not known yet.
  void prepare(const std::vector<cv::Rect>& areas) {
    std::vector<cv::Rect> tiles;
    const cv::Rect whole(0, 0, grey_.cols, grey_.rows);
    for (const cv::Rect& area : areas) {
      const cv::Rect inside = area & whole;
      if (inside.empty()) continue;
      for (int ty = inside.y / kTile; ty <= (inside.br().y - 1) / kTile; ++ty)
        for (int tx = inside.x / kTile; tx <= (inside.br().x - 1) / kTile; ++tx) {
          uint8_t& done = done_[static_cast<size_t>(ty) * tilesX_ + tx];
          if (done) continue;
          done = 1;
          tiles.push_back(cv::Rect(tx * kTile, ty * kTile, kTile, kTile) & whole);
        }
    }
    cv::parallel_for_(cv::Range(0, static_cast<int>(tiles.size())), [&](const cv::Range& range) {
      for (int i = range.start; i < range.end; ++i) computeTile(tiles[i]);
    });
  }

  int cols() const { return grey_.cols; }
  int rows() const { return grey_.rows; }
  const cv::Mat& gx() const { return gx_; }
  const cv::Mat& gy() const { return gy_; }
  const cv::Mat& ux() const { return ux_; }
  const cv::Mat& uy() const { return uy_; }

 private:
  // On a tile inside the picture, OpenCV's filter reads the pixels around it: the tiles join
  // without seams.
  void computeTile(const cv::Rect& tile) {
    cv::Mat gx, gy;
    cv::Sobel(grey_(tile), gx, CV_32F, 1, 0, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    cv::Sobel(grey_(tile), gy, CV_32F, 0, 1, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    if (!gx_.empty()) {
      gx.copyTo(gx_(tile));
      gy.copyTo(gy_(tile));
    }
    if (ux_.empty()) return;
    const float least = kLeastGradient * kLeastGradient;
    for (int r = 0; r < tile.height; ++r) {
      const float* x = gx.ptr<float>(r);
      const float* y = gy.ptr<float>(r);
      float* u = ux_.ptr<float>(tile.y + r) + tile.x;
      float* v = uy_.ptr<float>(tile.y + r) + tile.x;
      for (int c = 0; c < tile.width; ++c) {
        const float m2 = x[c] * x[c] + y[c] * y[c];
        const float inverse = m2 >= least ? 1 / std::sqrt(m2) : 0.0f;
        u[c] = x[c] * inverse;
        v[c] = y[c] * inverse;
      }
    }
  }

  cv::Mat grey_, gx_, gy_, ux_, uy_;
  int tilesX_, tilesY_;
  std::vector<uint8_t> done_;
};

// The angles a search covers: a whole turn wraps round, a part of one is held to its ends.
struct AngleRange {
  double start, extent;
  bool whole() const { return extent >= 360; }
  double fit(double angle) const {
    if (whole()) {
      const double turned = std::fmod(angle - start, 360.0);
      return start + (turned < 0 ? turned + 360 : turned);
    }
    return std::clamp(angle, start, start + extent);
  }
  double difference(double a, double b) const {
    double d = a - b;
    if (whole()) d = std::remainder(d, 360.0);
    return std::abs(d);
  }
};

struct Candidate {
  double x, y, angle, scale;  // at the level the candidate is on
  double score;
  int sign;  // the contrast's sign under polarity 1: -1 where the model's is reversed
};

// The model's points turned and scaled by one angle and scale, their directions turned.
struct Turned {
  std::vector<float> x, y, dx, dy;
  void turn(const std::vector<EdgePoint>& points, double angle, double scale) {
    const double a = angle / kDegrees;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    const float k = static_cast<float>(scale);
    const size_t n = points.size();
    x.resize(n), y.resize(n), dx.resize(n), dy.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const EdgePoint& p = points[i];
      x[i] = k * (c * p.x + s * p.y);
      y[i] = k * (-s * p.x + c * p.y);
      dx[i] = c * p.dx + s * p.dy;
      dy[i] = -s * p.dx + c * p.dy;
    }
  }
};

// The score at (px, py) of turned points with each point's direction read at its nearest pixel.
double scoreNearest(const SceneLevel& level, const Turned& t, double px, double py, int polarity,
                    int* sign) {
  const float cx = static_cast<float>(px) + 0.5f, cy = static_cast<float>(py) + 0.5f;
  const int cols = level.cols(), rows = level.rows();
  const float* ux = level.ux().ptr<float>();
  const float* uy = level.uy().ptr<float>();
  const size_t step = level.ux().step1();
  float sum = 0;
  const size_t n = t.x.size();
  for (size_t i = 0; i < n; ++i) {
    // Half a pixel added, so that the truncation of a place inside rounds it.
    const float fx = cx + t.x[i], fy = cy + t.y[i];
    if (!(fx >= 0 && fy >= 0 && fx < cols && fy < rows)) continue;
    const size_t at = static_cast<size_t>(fy) * step + static_cast<size_t>(fx);
    const float cosine = t.dx[i] * ux[at] + t.dy[i] * uy[at];
    sum += polarity == 2 ? std::abs(cosine) : cosine;
  }
  const double mean = n ? sum / n : 0;
  if (sign) *sign = mean < 0 ? -1 : 1;
  return polarity == 1 ? std::abs(mean) : mean;
}

float bilinear(const cv::Mat& image, double x, double y) {
  const int c = std::min(static_cast<int>(x), image.cols - 2);
  const int r = std::min(static_cast<int>(y), image.rows - 2);
  const float fx = static_cast<float>(x - c), fy = static_cast<float>(y - r);
  const float* top = image.ptr<float>(r) + c;
  const float* bottom = image.ptr<float>(r + 1) + c;
  return (1 - fy) * ((1 - fx) * top[0] + fx * top[1]) +
         fy * ((1 - fx) * bottom[0] + fx * bottom[1]);
}

bool insideFor(const SceneLevel& level, double x, double y) {
  return x >= 0 && y >= 0 && x <= level.cols() - 1 && y <= level.rows() - 1 && level.cols() > 1 &&
         level.rows() > 1;
}

// The score of a pose with the gradient interpolated at each point's place: the score reported.
void scoreExact(const SceneLevel& level, const std::vector<EdgePoint>& points, int polarity,
                Candidate& pose) {
  const double a = pose.angle / kDegrees, c = std::cos(a), s = std::sin(a);
  const double least = double{kLeastGradient} * kLeastGradient;
  double sum = 0;
  for (const EdgePoint& p : points) {
    const double x = pose.x + pose.scale * (c * p.x + s * p.y);
    const double y = pose.y + pose.scale * (-s * p.x + c * p.y);
    if (!insideFor(level, x, y)) continue;
    const double gx = bilinear(level.gx(), x, y), gy = bilinear(level.gy(), x, y);
    const double m2 = gx * gx + gy * gy;
    if (m2 < least) continue;
    const double cosine =
        ((c * p.dx + s * p.dy) * gx + (-s * p.dx + c * p.dy) * gy) / std::sqrt(m2);
    sum += polarity == 2 ? std::abs(cosine) : cosine;
  }
  const double mean = points.empty() ? 0 : sum / points.size();
  pose.score = polarity == 1 ? std::abs(mean) : mean;
}

// The steps of a level: the angle (degrees) and scale that move the farthest point by a pixel.
double angleStep(double radius, double scale) {
  return std::min(kLargestAngleStep, kDegrees / std::max(radius * scale, 1.0));
}
double scaleStep(double radius) { return 1 / std::max(radius, 1.0); }

// Keeps, strongest first, the candidates that do not repeat a stronger one: one within two level
// pixels, an angle step and a scale step of it.
std::vector<Candidate> distinct(std::vector<Candidate> candidates, double radius,
                                const AngleRange& angles, size_t most) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  std::vector<Candidate> kept;
  const double ds = 1.5 * scaleStep(radius);
  for (const Candidate& c : candidates) {
    if (kept.size() == most) break;
    const double da = 1.5 * angleStep(radius, c.scale);
    const bool repeats = std::any_of(kept.begin(), kept.end(), [&](const Candidate& k) {
      return std::hypot(c.x - k.x, c.y - k.y) <= 2 && angles.difference(c.angle, k.angle) <= da &&
             std::abs(c.scale - k.scale) <= ds;
    });
    if (!repeats) kept.push_back(c);
  }
  return kept;
}

struct Scan {
  double angle, scale;
};

// Every angle and scale the top level scans, each angle step fitted to its scale.
std::vector<Scan> scansOf(const Search& search, const AngleRange& angles, double radius) {
  std::vector<double> scales{search.scaleMin};
  if (search.scaleMax > search.scaleMin) {
    const int n =
        static_cast<int>(std::ceil((search.scaleMax - search.scaleMin) / scaleStep(radius))) + 1;
    scales.clear();
    for (int j = 0; j < n; ++j)
      scales.push_back(search.scaleMin + j * (search.scaleMax - search.scaleMin) / (n - 1));
  }
  std::vector<Scan> scans;
  for (double s : scales) {
    const double step = angleStep(radius, s);
    if (angles.whole()) {
      const int n = static_cast<int>(std::ceil(360 / step));
      for (int k = 0; k < n; ++k) scans.push_back({angles.start + k * 360.0 / n, s});
    } else if (angles.extent == 0) {
      scans.push_back({angles.start, s});
    } else {
      const int n = static_cast<int>(std::ceil(angles.extent / step)) + 1;
      for (int k = 0; k < n; ++k) scans.push_back({angles.start + k * angles.extent / (n - 1), s});
    }
  }
  return scans;
}

// The local maxima of one scan's score map at least `least`, the strongest kMostPerMap of them.
std::vector<Candidate> peaksOf(const cv::Mat& map, double least, const Scan& scan) {
  std::vector<Candidate> found;
  for (int r = 0; r < map.rows; ++r) {
    const float* line = map.ptr<float>(r);
    for (int c = 0; c < map.cols; ++c) {
      const float s = std::abs(line[c]);
      if (!(s >= least)) continue;
      bool peak = true;
      for (int dr = -1; dr <= 1 && peak; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int rr = r + dr, cc = c + dc;
          if (rr < 0 || cc < 0 || rr >= map.rows || cc >= map.cols) continue;
          if (std::abs(map.at<float>(rr, cc)) > s) {
            peak = false;
            break;
          }
        }
      if (peak)
        found.push_back({double(c), double(r), scan.angle, scan.scale, s, line[c] < 0 ? -1 : 1});
    }
  }
  if (found.size() > kMostPerMap) {
    std::partial_sort(found.begin(), found.begin() + kMostPerMap, found.end(),
                      [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    found.resize(kMostPerMap);
  }
  return found;
}

// The top level: the score of every position for every scan, each point's direction read at its
// nearest pixel. Sums of shifted rows of the unit directions, which the compiler vectorises.
std::vector<Candidate> scanTop(const SceneLevel& level, const ModelLevel& model,
                               const Search& search, const AngleRange& angles, double least) {
  const double stepRadius = model.radius / kTopStride;
  const std::vector<Scan> scans = scansOf(search, angles, stepRadius);
  const int pad = static_cast<int>(std::ceil(model.radius * search.scaleMax)) + 2;
  cv::Mat ux, uy;
  cv::copyMakeBorder(level.ux(), ux, pad, pad, pad, pad, cv::BORDER_CONSTANT, 0);
  cv::copyMakeBorder(level.uy(), uy, pad, pad, pad, pad, cv::BORDER_CONSTANT, 0);
  const std::vector<EdgePoint>& points = model.search;
  const float n = static_cast<float>(points.size());
  std::vector<std::vector<Candidate>> found(scans.size());

  cv::parallel_for_(cv::Range(0, static_cast<int>(scans.size())), [&](const cv::Range& range) {
    cv::Mat map(level.rows(), level.cols(), CV_32F);
    std::vector<int> offsetX(points.size()), offsetY(points.size());
    std::vector<float> dirX(points.size()), dirY(points.size());
    for (int k = range.start; k < range.end; ++k) {
      const Scan& scan = scans[k];
      const double a = scan.angle / kDegrees, c = std::cos(a), s = std::sin(a);
      for (size_t i = 0; i < points.size(); ++i) {
        const EdgePoint& p = points[i];
        offsetX[i] = static_cast<int>(std::lround(scan.scale * (c * p.x + s * p.y))) + pad;
        offsetY[i] = static_cast<int>(std::lround(scan.scale * (-s * p.x + c * p.y))) + pad;
        dirX[i] = static_cast<float>(c * p.dx + s * p.dy) / n;
        dirY[i] = static_cast<float>(-s * p.dx + c * p.dy) / n;
      }
      const int cols = level.cols();
      for (int r = 0; r < level.rows(); ++r) {
        float* sum = map.ptr<float>(r);
        std::fill(sum, sum + cols, 0.0f);
        for (size_t i = 0; i < points.size(); ++i) {
          const float* u = ux.ptr<float>(r + offsetY[i]) + offsetX[i];
          const float* v = uy.ptr<float>(r + offsetY[i]) + offsetX[i];
          const float wx = dirX[i], wy = dirY[i];
          if (search.polarity == 2) {
            for (int x = 0; x < cols; ++x) sum[x] += std::abs(wx * u[x] + wy * v[x]);
          } else {
            for (int x = 0; x < cols; ++x) sum[x] += wx * u[x] + wy * v[x];
          }
        }
        // Under polarity 0 a reversed contrast scores below 0 and is no peak.
        if (search.polarity == 0)
          for (int x = 0; x < cols; ++x) sum[x] = std::max(sum[x], 0.0f);
      }
      found[k] = peaksOf(map, least, scan);
    }
  });
  std::vector<Candidate> all;
  for (const auto& f : found) all.insert(all.end(), f.begin(), f.end());
  return distinct(std::move(all), stepRadius, angles, kMostCandidates);
}

// The area of a level a pose's points (and `margin` around them) fall in.
cv::Rect areaOf(const Candidate& pose, double radius, int margin) {
  const int reach = static_cast<int>(std::ceil(radius * pose.scale)) + margin;
  return cv::Rect(static_cast<int>(std::floor(pose.x)) - reach,
                  static_cast<int>(std::floor(pose.y)) - reach, 2 * reach + 2, 2 * reach + 2);
}

// A candidate carried one level down: it climbs to the best neighbouring position, angle and
// scale at that level's steps. `least` is the score it must reach to go on: one far below after
// a first step gives up.
void climb(const SceneLevel& level, const ModelLevel& model, const Search& search,
           const AngleRange& angles, double least, Candidate& pose) {
  const bool scaled = search.scaleMax > search.scaleMin, turned = angles.extent > 0;
  Turned t;
  t.turn(model.search, pose.angle, pose.scale);
  pose.score = scoreNearest(level, t, pose.x, pose.y, search.polarity, &pose.sign);
  for (int round = 0; round < 4; ++round) {
    const double da = angleStep(model.radius, pose.scale), ds = scaleStep(model.radius);
    Candidate best = pose;
    // The 3 x 3 positions around the pose at one angle and scale.
    const auto tryAt = [&](double angle, double scale) {
      t.turn(model.search, angle, scale);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if (angle == pose.angle && scale == pose.scale && dx == 0 && dy == 0) continue;
          Candidate trial{pose.x + dx, pose.y + dy, angle, scale, 0, 1};
          trial.score = scoreNearest(level, t, trial.x, trial.y, search.polarity, &trial.sign);
          if (trial.score > best.score) best = trial;
        }
    };
    tryAt(pose.angle, pose.scale);
    if (turned) {
      tryAt(angles.fit(pose.angle - da), pose.scale);
      tryAt(angles.fit(pose.angle + da), pose.scale);
    }
    if (scaled) {
      tryAt(pose.angle, std::max(search.scaleMin, pose.scale - ds));
      tryAt(pose.angle, std::min(search.scaleMax, pose.scale + ds));
    }
    const bool moved = best.x != pose.x || best.y != pose.y || best.angle != pose.angle ||
                       best.scale != pose.scale;
    pose = best;
    if (!moved || pose.score < 0.8 * least) break;
  }
}

// The pose at full size by least squares: each model point looks along its direction for the
// picture's edge (the peak of the gradient across it, to a fraction of a pixel), and position,
// angle and scale move to bring the points onto those edges; far points weigh less and less.
void refine(const SceneLevel& level, const ModelLevel& model, const Search& search,
            const AngleRange& angles, Candidate& pose) {
  const bool scaled = search.scaleMax > search.scaleMin, turned = angles.extent > 0;
  const double least = kLeastGradient;
  for (int iteration = 0; iteration < 10; ++iteration) {
    const int reach = iteration < 2 ? 3 : 2;
    const double cutoff = iteration < 2 ? 10 : 1.5;
    const double a = pose.angle / kDegrees, c = std::cos(a), s = std::sin(a);
    cv::Matx44d normal = cv::Matx44d::zeros();
    cv::Vec4d right(0, 0, 0, 0);
    for (const EdgePoint& p : model.points) {
      const double vx = c * p.x + s * p.y, vy = -s * p.x + c * p.y;
      const double qx = pose.x + pose.scale * vx, qy = pose.y + pose.scale * vy;
      const double nx = c * p.dx + s * p.dy, ny = -s * p.dx + c * p.dy;
      // Both ends inside: the samples between them are too.
      if (!insideFor(level, qx - reach * nx, qy - reach * ny) ||
          !insideFor(level, qx + reach * nx, qy + reach * ny))
        continue;
      double across[7];
      for (int t = -reach; t <= reach; ++t) {
        const double x = qx + t * nx, y = qy + t * ny;
        double d = bilinear(level.gx(), x, y) * nx + bilinear(level.gy(), x, y) * ny;
        if (search.polarity == 1) d *= pose.sign;
        if (search.polarity == 2) d = std::abs(d);
        across[t + reach] = d;
      }
      int peak = -1;
      for (int t = 1; t < 2 * reach; ++t) {
        const double d = across[t];
        if (d >= least && d >= across[t - 1] && d > across[t + 1] && (peak < 0 || d > across[peak]))
          peak = t;
      }
      if (peak < 0) continue;
      double offset = peak - reach;
      {
        const double b = across[peak - 1], m = across[peak], f = across[peak + 1];
        double shift = 0;
        if (b > 0 && f > 0) {
          const double lb = std::log(b), lm = std::log(m), lf = std::log(f);
          const double curvature = lb - 2 * lm + lf;
          if (curvature < 0) shift = 0.5 * (lb - lf) / curvature;
        } else {
          const double curvature = b - 2 * m + f;
          if (curvature < 0) shift = 0.5 * (b - f) / curvature;
        }
        offset += std::clamp(shift, -0.5, 0.5);
      }
      if (std::abs(offset) >= cutoff) continue;
      const double ratio = offset / cutoff;
      const double weight = iteration < 2 ? 1 : (1 - ratio * ratio) * (1 - ratio * ratio);
      const cv::Vec4d j(nx, ny,
                        pose.scale * (nx * (-s * p.x + c * p.y) + ny * (-c * p.x - s * p.y)),
                        nx * vx + ny * vy);
      for (int u = 0; u < 4; ++u) {
        right[u] += weight * j[u] * offset;
        for (int v = 0; v < 4; ++v) normal(u, v) += weight * j[u] * j[v];
      }
    }
    // A range of one angle or one scale holds it.
    for (int fixed : {turned ? -1 : 2, scaled ? -1 : 3}) {
      if (fixed < 0) continue;
      for (int u = 0; u < 4; ++u) normal(fixed, u) = normal(u, fixed) = 0;
      normal(fixed, fixed) = 1;
      right[fixed] = 0;
    }
    cv::Vec4d step;
    if (!cv::solve(normal, right, step, cv::DECOMP_CHOLESKY)) break;
    pose.x += step[0];
    pose.y += step[1];
    pose.angle = angles.fit(pose.angle + step[2] * kDegrees);
    pose.scale = std::clamp(pose.scale + step[3], search.scaleMin, search.scaleMax);
    const double moved = std::abs(step[0]) + std::abs(step[1]) +
                         model.radius * (std::abs(step[2]) + std::abs(step[3]));
    if (!(moved > 1e-3) && iteration >= 2) break;
    if (!std::isfinite(moved)) break;
  }
}

std::vector<cv::Rect> areasOf(const std::vector<Candidate>& candidates, double radius, int margin) {
  std::vector<cv::Rect> areas;
  for (const Candidate& c : candidates) areas.push_back(areaOf(c, radius, margin));
  return areas;
}

// Strongest first; one whose centre lies within half the model's smaller side (at its scale) of
// a stronger one kept is the same part found twice.
std::vector<Candidate> apart(std::vector<Candidate> candidates, const Model& model) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  std::vector<Candidate> kept;
  const double half = std::min(model.width, model.height) / 2.0;
  for (const Candidate& c : candidates) {
    const bool repeats = std::any_of(kept.begin(), kept.end(), [&](const Candidate& k) {
      return std::hypot(c.x - k.x, c.y - k.y) <= half * c.scale;
    });
    if (!repeats) kept.push_back(c);
  }
  return kept;
}

template <class Work>
void eachCandidate(std::vector<Candidate>& candidates, Work&& work) {
  cv::parallel_for_(cv::Range(0, static_cast<int>(candidates.size())), [&](const cv::Range& range) {
    for (int i = range.start; i < range.end; ++i) work(candidates[i]);
  });
}

}  // namespace

std::vector<Pose> findPoses(const cv::Mat& grey, const Model& model, const Search& search) {
  const AngleRange angles{search.angleStart, search.angleExtent};
  const int top = static_cast<int>(model.levels.size()) - 1;
  std::vector<cv::Mat> pictures{grey};
  for (int l = 1; l <= top; ++l) {
    cv::Mat reduced;
    cv::pyrDown(pictures.back(), reduced);
    pictures.push_back(reduced);
  }
  // Full size is refined on (and searched too when it is the top); the levels above are searched.
  // All their planes in one buffer, which the calling thread keeps for its next picture of the
  // same size: a new one would fault in its pages anew on every call.
  const auto gradient = [&](int l) { return l == 0; };
  const auto direction = [&](int l) { return l > 0 || top == 0; };
  size_t floats = 0;
  for (int l = 0; l <= top; ++l)
    floats += SceneLevel::floatsFor(pictures[l].size(), gradient(l), direction(l));
  constexpr int kRow = 1024;
  ScratchImage planes(static_cast<int>((floats + kRow - 1) / kRow), kRow, CV_32F);
  float* next = planes.matrix().ptr<float>();
  std::vector<SceneLevel> levels;
  for (int l = 0; l <= top; ++l) {
    levels.emplace_back(pictures[l], gradient(l), direction(l), next);
    next += SceneLevel::floatsFor(pictures[l].size(), gradient(l), direction(l));
  }
  // The share of minScore a candidate keeps at each level: the coarse levels see less.
  const auto least = [&](int l) {
    return search.minScore * (top == 0 ? 0.6 : 0.5 + 0.3 * (top - l) / top);
  };

  levels[top].prepare({cv::Rect(0, 0, levels[top].cols(), levels[top].rows())});
  std::vector<Candidate> candidates =
      scanTop(levels[top], model.levels[top], search, angles, least(top));

  for (int l = top - 1; l >= 1; --l) {
    for (Candidate& c : candidates) c.x *= 2, c.y *= 2;
    const ModelLevel& m = model.levels[l];
    levels[l].prepare(areasOf(candidates, m.radius, 6));
    eachCandidate(candidates,
                  [&](Candidate& c) { climb(levels[l], m, search, angles, least(l), c); });
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const Candidate& c) { return !(c.score >= least(l)); }),
                     candidates.end());
    candidates = distinct(std::move(candidates), m.radius, angles, kMostCandidates);
  }

  if (top > 0)
    for (Candidate& c : candidates) c.x *= 2, c.y *= 2;
  candidates = apart(std::move(candidates), model);
  const ModelLevel& full = model.levels[0];
  levels[0].prepare(areasOf(candidates, full.radius, 8));
  eachCandidate(candidates, [&](Candidate& c) {
    refine(levels[0], full, search, angles, c);
    scoreExact(levels[0], full.points, search.polarity, c);
  });

  candidates.erase(
      std::remove_if(candidates.begin(), candidates.end(),
                     [&](const Candidate& c) { return !(c.score >= search.minScore); }),
      candidates.end());
  std::vector<Pose> poses;
  for (const Candidate& c : apart(std::move(candidates), model))
    poses.push_back({c.x, c.y, c.angle, c.scale, c.score});
  return poses;
}

}  // namespace ocuvex::shape
