// Template matching, caliper edges, blobs, Hough segments and circles and shape fits against the
// same work done directly: OpenCV's calls and, where the library refines their results, the same
// refinement written out here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "pair.h"

namespace {

using bench::Size;

// Times library calls against baselines that do the same work with OpenCV, one pair per operation.
// The initialiser of the last constant registers the benchmarks while the program starts, and
// their bodies run later. Each body builds its input and result room before the timed loop, and
// the two sides of a pair use the same generator and the same numeric settings, so the difference
// in time comes from the searches or fits. Where OpenCV alone would not give the library's result,
// the baseline goes through a bare function that adds the refinement; blobs and Hough call OpenCV
// inside the loop.
constexpr int kCapacity = 1024;

// Room for every result of a search, as a host gives it.
struct Results {
  // The columns change meaning with the search: edges fill a to d with x, y, position and slope,
  // while blobs put area and centroid in a to c and the bounding box in e to h.
  std::vector<double> a, b, c, d;
  std::vector<int32_t> e, f, g, h;
  // In the baselines this is the number found, which may exceed kCapacity; the entries past the
  // capacity are counted but not stored, so a reader must bound its index by both.
  int32_t count = 0;
  // The room is allocated here, ahead of the timed loop, so storing results costs no allocation
  // while the clock runs.
  Results() : a(kCapacity), b(kCapacity), c(kCapacity), d(kCapacity) {
    e.resize(kCapacity), f.resize(kCapacity), g.resize(kCapacity), h.resize(kCapacity);
  }
};

// ---- matchTemplate ---------------------------------------------------------------------------

// The vertex of the parabola through (-1, a), (0, b), (1, c), within +-0.5; none where it is flat.
double vertex(double a, double b, double c) {
  // At a peak this is negative. For a = 1, b = 3, c = 2 it is -3, and the vertex lies at 0.5 * (1
  // - 2) / -3 = 0.17, towards the higher neighbour c.
  const double bend = a - 2 * b + c;
  if (bend == 0) return 0;
  return std::clamp(0.5 * (a - c) / bend, -0.5, 0.5);
}

// The row and column are cells of the score map, that is the place of the pattern's top left pixel
// in the image, not yet its centre.
struct Peak {
  float score;
  int row, col;
};

// The matches as the library defines them, written out: OpenCV's score map, its local maxima of at
// least minScore by score, the suppression by distance, the parabola in x and in y.
void bareMatches(const cv::Mat& image, const cv::Mat& pattern, double minScore, double minDistance,
                 Results& out) {
  cv::Mat map;
  // The map holds one 32-bit float per placement of the pattern that lies fully inside the image,
  // so it is smaller than the image by the pattern's size less one: a pattern 48 wide takes off 47
  // columns.
  cv::matchTemplate(image, pattern, map, cv::TM_CCOEFF_NORMED);
  std::vector<Peak> peaks;
  for (int r = 0; r < map.rows; ++r)
    for (int c = 0; c < map.cols; ++c) {
      const float v = map.at<float>(r, c);
      // Written as a negated >= so that a NaN score is dropped as well; v < minScore would let it
      // through.
      if (!(v >= minScore)) continue;
      // A cell stays a peak when a neighbour is equal, so both cells of a level top are collected
      // here, and the distance test further down drops the second if they are closer than
      // minDistance. Cells on the map's border are compared with the neighbours they have.
      bool top = true;
      for (int dr = -1; dr <= 1 && top; ++dr)
        for (int dc = -1; dc <= 1 && top; ++dc) {
          const int rr = r + dr, cc = c + dc;
          if ((dr || dc) && rr >= 0 && cc >= 0 && rr < map.rows && cc < map.cols)
            top = map.at<float>(rr, cc) <= v;
        }
      if (top) peaks.push_back({v, r, c});
    }
  // Stable, so peaks of equal score stay in row and column order and the suppression gives the
  // same result in each run.
  std::stable_sort(peaks.begin(), peaks.end(),
                   [](const Peak& p, const Peak& q) { return p.score > q.score; });
  std::vector<Peak> kept;
  // Greedy from the best score down: a peak is held only against those already kept, so a
  // suppressed one suppresses nothing. With a distance of 10 and falling scores at columns 0, 8
  // and 16 of one row, 8 falls to 0, and 16 stays because it is 16 away from 0.
  for (const Peak& p : peaks) {
    bool apart = true;
    for (const Peak& k : kept)
      apart = apart && std::hypot(p.col - k.col, p.row - k.row) >= minDistance;
    if (apart) kept.push_back(p);
  }
  // Set before the copy and not cut to the capacity; the loop below stops at the room there is.
  out.count = static_cast<int32_t>(kept.size());
  for (size_t i = 0; i < kept.size() && i < out.a.size(); ++i) {
    const int r = kept[i].row, c = kept[i].col;
    const auto at = [&](int rr, int cc) { return static_cast<double>(map.at<float>(rr, cc)); };
    // The parabola needs a neighbour on both sides, so a peak in the first or last column of the
    // map keeps its whole-pixel x; the same holds for rows and y.
    const double dx =
        c > 0 && c + 1 < map.cols ? vertex(at(r, c - 1), at(r, c), at(r, c + 1)) : 0.0;
    const double dy =
        r > 0 && r + 1 < map.rows ? vertex(at(r - 1, c), at(r, c), at(r + 1, c)) : 0.0;
    // Moves from the pattern's top left pixel to its centre, with pixel centres at whole
    // coordinates. For a pattern 48 wide the offset is 23.5, so a match at column 100 with dx =
    // 0.2 is reported at 123.7.
    out.a[i] = c + dx + (pattern.cols - 1) / 2.0;
    out.b[i] = r + dy + (pattern.rows - 1) / 2.0;
    // The score is that of the map cell itself, not the height of the parabola at its vertex.
    out.c[i] = kept[i].score;
  }
}

// A pattern cut from the picture's middle.
cv::Mat patternOf(const cv::Mat& picture) {
  // The cut must lie inside the picture, which takes at least 96 columns and 64 rows. The clone
  // gives the pattern its own memory, with rows that follow one another without the picture's
  // stride.
  return picture(cv::Rect(picture.cols / 2, picture.rows / 2, 48, 32)).clone();
}

// ---- findEdges --------------------------------------------------------------------------------

// Soft vertical bars: a caliper across them meets a few dozen edges.
cv::Mat bars(Size s, int type) {
  cv::Mat grey(s.height, s.width, CV_8UC1, cv::Scalar(40));
  // At a width of 1920 the bars are 48 wide and start at 48, 144 and so on to 1872. That makes 20
  // bars and 39 edges, as the last bar runs to the border. The width must be at least 20, or the
  // step would be zero.
  for (int x = s.width / 40; x < s.width; x += s.width / 20)
    grey.colRange(x, std::min(s.width, x + s.width / 40)).setTo(200);
  // With an empty kernel size OpenCV derives the size from the sigma of 1.5.
  cv::GaussianBlur(grey, grey, cv::Size(0, 0), 1.5);
  cv::Mat out;
  // Float pictures are scaled to 0..1, so the same bar has a slope 255 times smaller than in 8
  // bits. The shared minimum strength of 0.01 is low enough for both.
  grey.convertTo(out, type, type == CV_32FC1 ? 1.0 / 255 : 1.0);
  return out;
}

// T must be the element type of the image, since at<T> reads the memory as that type. The point
// must lie inside the picture: only the right and lower neighbours are held back at the border,
// where the last pixel is used twice. At x = 10.25 the weights are 0.75 for column 10 and 0.25 for
// column 11.
template <class T>
double bilinear(const cv::Mat& image, double x, double y) {
  const int c = static_cast<int>(std::floor(x)), r = static_cast<int>(std::floor(y));
  const int c1 = std::min(c + 1, image.cols - 1), r1 = std::min(r + 1, image.rows - 1);
  const double fx = x - c, fy = y - r;
  const auto v = [&](int rr, int cc) { return static_cast<double>(image.at<T>(rr, cc)); };
  return (1 - fy) * ((1 - fx) * v(r, c) + fx * v(r, c1)) +
         fy * ((1 - fx) * v(r1, c) + fx * v(r1, c1));
}

// The caliper as the library defines it, written out: bilinear samples, the normalised slope
// kernel with the end samples repeated, the peaks and their parabola.
void bareEdges(const cv::Mat& image, double x0, double y0, double x1, double y1, double sigma,
               double minStrength, Results& out) {
  // The two ends must differ, as the direction is divided by the length.
  const double length = std::hypot(x1 - x0, y1 - y0), ux = (x1 - x0) / length,
               uy = (y1 - y0) / length;
  // Samples lie one pixel apart from the start, so a length of 80.6 gives 81 samples at 0 to 80
  // and the last 0.6 pixel is not sampled.
  const int n = static_cast<int>(std::floor(length)) + 1;
  std::vector<double> samples(n);
  for (int i = 0; i < n; ++i)
    samples[i] = image.depth() == CV_8U ? bilinear<uint8_t>(image, x0 + i * ux, y0 + i * uy)
                                        : bilinear<float>(image, x0 + i * ux, y0 + i * uy);
  // The kernel is cut at three sigma, where the Gaussian has fallen to about 0.011 of its top;
  // sigma 2 gives a reach of 6 and 13 coefficients.
  const int reach = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * reach + 1);
  double norm = 0;
  for (int k = -reach; k <= reach; ++k) {
    const double w = std::exp(-k * k / (2 * sigma * sigma));
    kernel[k + reach] = k * w;
    // The sum of k * k * w is what the kernel answers to a ramp rising by 1 per pixel. Dividing by
    // it turns the result into grey values per pixel, independent of sigma.
    norm += k * k * w;
  }
  std::vector<double> slope(n);
  for (int i = 0; i < n; ++i) {
    double g = 0;
    // Clamping the index repeats the end samples, so the slope has a value at all n places and no
    // false edge arises at the ends.
    for (int k = -reach; k <= reach; ++k)
      g += kernel[k + reach] * samples[std::clamp(i + k, 0, n - 1)];
    slope[i] = g / norm;
  }
  out.count = 0;
  for (int i = 1; i + 1 < n; ++i) {
    const double a = std::abs(slope[i - 1]), b = std::abs(slope[i]), c = std::abs(slope[i + 1]);
    // The comparison is strict on one side only, so a level top is reported once. For 1, 3, 3, 1
    // the first 3 fails against its equal successor and the second passes; its parabola shifts by
    // -0.5, to the middle of the two.
    if (b < minStrength || b < a || b <= c) continue;
    if (out.count < kCapacity) {
      const double position = i + vertex(a, b, c);
      out.a[out.count] = x0 + position * ux;
      out.b[out.count] = y0 + position * uy;
      out.c[out.count] = position;
      // The sign is kept although the search used absolute values: positive means from dark to
      // light along the caliper.
      out.d[out.count] = slope[i];
    }
    // Counted outside the capacity test, so the count tells how many edges there were even when
    // some found no room.
    ++out.count;
  }
}

// ---- blobs, Hough ----------------------------------------------------------------------------

// Discs of a few sizes on a grid, as a thresholded picture of parts has them.
cv::Mat discs(Size s) {
  cv::Mat image = cv::Mat::zeros(s.height, s.width, CV_8UC1);
  // At a width of 1920 the step is 120 and the radii run through 20, 25, 30 and 35. The largest
  // disc is about 70 across, so neighbours never touch and each disc stays a blob of its own.
  const int step = s.width / 16;
  int i = 0;
  for (int y = step / 2; y < s.height; y += step)
    for (int x = step / 2; x < s.width; x += step)
      cv::circle(image, cv::Point(x, y), step / 6 + (i++ % 4) * step / 24, cv::Scalar(255),
                 cv::FILLED);
  return image;
}

// A frame of straight edges: a grid of lines and two diagonals.
cv::Mat lines(Size s) {
  // The lines are one pixel wide on black, so the picture can serve directly as the edge map that
  // the Hough transform votes on. At 1920 x 1080 there are 7 upright lines, 5 level ones and the 2
  // diagonals.
  cv::Mat image = cv::Mat::zeros(s.height, s.width, CV_8UC1);
  for (int x = s.width / 8; x < s.width; x += s.width / 8)
    cv::line(image, cv::Point(x, 10), cv::Point(x, s.height - 10), cv::Scalar(255));
  for (int y = s.height / 6; y < s.height; y += s.height / 6)
    cv::line(image, cv::Point(10, y), cv::Point(s.width - 10, y), cv::Scalar(255));
  cv::line(image, cv::Point(0, 0), cv::Point(s.width - 1, s.height - 1), cv::Scalar(255));
  cv::line(image, cv::Point(0, s.height - 1), cv::Point(s.width - 1, 0), cv::Scalar(255));
  return image;
}

// Soft discs on a grey ground, as a picture of holes or pins has them.
cv::Mat rounds(Size s) {
  cv::Mat image(s.height, s.width, CV_8UC1, cv::Scalar(40));
  // Discs have a radius of a quarter step, and the row test leaves a third of a step below the
  // centre, so no disc is cut off at the bottom. At 1920 x 1080 the step is 320 and the rows lie
  // at 160, 480 and 800.
  const int step = s.width / 6;
  for (int y = step / 2; y + step / 3 < s.height; y += step)
    for (int x = step / 2; x < s.width; x += step)
      cv::circle(image, cv::Point(x, y), step / 4, cv::Scalar(210), cv::FILLED);
  cv::GaussianBlur(image, image, cv::Size(5, 5), 1.5);
  return image;
}

// The radius that rounds draws, a quarter of a sixth of the width: 80 at 1920. The two must change
// together, as the search limits are derived from it.
int radiusOf(Size s) { return s.width / 24; }

// ---- fitShape -----------------------------------------------------------------------------------

struct Points {
  // Two arrays of equal length rather than an array of pairs, because fitShape takes x and y
  // through separate pointers.
  std::vector<double> x, y;
};

// Points on a circle of radius 200 about (500, 400) with noise of 0.5 pixel.
Points noisyCircle(int n) {
  Points p;
  // A fixed seed gives the same points in each run, so timings that depend on the number of
  // iterations stay comparable.
  cv::RNG rng(7);
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * CV_PI * i / n, r = 200 + rng.gaussian(0.5);
    p.x.push_back(500 + r * std::cos(angle));
    p.y.push_back(400 + r * std::sin(angle));
  }
  return p;
}

// The least-squares circle as the library defines it, written out: the algebraic fit, then
// Gauss-Newton steps until one moves less than 1e-12 relative, at most 100; the RMS distance.
void bareCircle(const Points& p, double* result, double* rms) {
  const int n = static_cast<int>(p.x.size());
  // The circle is written as x² + y² + Ax + By + C = 0, which is linear in A, B and C. For radius
  // 200 about (500, 400) these are -1000, -800 and 370000, and the lines below turn them back into
  // 500, 400 and sqrt(410000 - 370000) = 200.
  cv::Mat a(n, 3, CV_64F), b(n, 1, CV_64F), abc;
  for (int i = 0; i < n; ++i) {
    a.at<double>(i, 0) = p.x[i];
    a.at<double>(i, 1) = p.y[i];
    a.at<double>(i, 2) = 1;
    b.at<double>(i) = -(p.x[i] * p.x[i] + p.y[i] * p.y[i]);
  }
  // There are more rows than unknowns, and SVD solves such a system in the least-squares sense.
  cv::solve(a, b, abc, cv::DECOMP_SVD);
  double cx = -abc.at<double>(0) / 2, cy = -abc.at<double>(1) / 2;
  double r = std::sqrt(std::max(0.0, cx * cx + cy * cy - abc.at<double>(2)));
  for (int step = 0; step < 100; ++step) {
    cv::Matx33d jtj = cv::Matx33d::zeros();
    cv::Vec3d jtd(0, 0, 0);
    for (int i = 0; i < n; ++i) {
      const double dx = p.x[i] - cx, dy = p.y[i] - cy, d = std::hypot(dx, dy);
      // A point exactly on the centre has no direction to differentiate along, so it is left out
      // of this step instead of dividing by zero.
      if (d == 0) continue;
      // The derivatives of the residual d - r by cx, cy and r. Summing their products gives the
      // normal equations that are solved for the move.
      const cv::Vec3d j(-dx / d, -dy / d, -1);
      const double residual = d - r;
      for (int u = 0; u < 3; ++u) {
        jtd[u] += j[u] * residual;
        for (int v = 0; v < 3; ++v) jtj(u, v) += j[u] * j[v];
      }
    }
    cv::Vec3d move;
    cv::solve(jtj, -jtd, move, cv::DECOMP_CHOLESKY);
    cx += move[0], cy += move[1], r += move[2];
    // Relative to the size of centre and radius together: for (500, 400, 200) the norm is about
    // 671, so the loop ends once a move is below about 7e-10 pixel.
    if (cv::norm(move) < 1e-12 * cv::norm(cv::Vec3d(cx, cy, r))) break;
  }
  double sum = 0;
  // The distances are taken afresh, as the residuals in the loop belong to the circle before its
  // last move.
  for (int i = 0; i < n; ++i) sum += std::pow(std::hypot(p.x[i] - cx, p.y[i] - cy) - r, 2);
  result[0] = cx, result[1] = cy, result[2] = r;
  *rms = std::sqrt(sum / n);
}

// OpenCV's fits as the library hands them the points (32-bit floats), with the line's RMS
// distance.
void bareOpenCVFit(const Points& p, int shape, double* result, double* rms) {
  std::vector<cv::Point2f> points(p.x.size());
  for (size_t i = 0; i < points.size(); ++i)
    points[i] = cv::Point2f(static_cast<float>(p.x[i]), static_cast<float>(p.y[i]));
  *rms = -1;
  // The RMS stays at -1 for the other shapes. fitLine returns a unit direction followed by a point
  // on the line, so the product with the normal (-line[1], line[0]) is the signed distance; it is
  // taken from the 64-bit points, not from the floats.
  if (shape == OCUVEX_SHAPE_LINE) {
    cv::Vec4f line;
    cv::fitLine(points, line, cv::DIST_L2, 0, 0.01, 0.01);
    double sum = 0;
    for (size_t i = 0; i < points.size(); ++i)
      sum += std::pow((p.x[i] - line[2]) * -line[1] + (p.y[i] - line[3]) * line[0], 2);
    for (int i = 0; i < 4; ++i) result[i] = line[i];
    *rms = std::sqrt(sum / static_cast<double>(points.size()));
    return;
  }
  // Any shape other than line and ellipse ends in minAreaRect, so the caller has to send circles
  // to bareCircle. The rectangle is the smallest that encloses the points, not a least-squares
  // fit.
  const cv::RotatedRect box =
      shape == OCUVEX_SHAPE_ELLIPSE ? cv::fitEllipse(points) : cv::minAreaRect(points);
  result[0] = box.center.x, result[1] = box.center.y, result[2] = box.size.width;
  result[3] = box.size.height, result[4] = box.angle;
}

// The value itself carries nothing; initialising it is what runs the registrations.
const bool registered = [] {
  // The searches only read their image: every call does the same work.
  bench::registerPair(
      "matchTemplate", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
        const cv::Mat input = bench::picture(s, t);
        host::Image image = host::Image::of(input);
        host::Image pattern = host::Image::of(patternOf(input));
        Results r;
        for (auto _ : state)
          matchTemplate(HOST_REF(image), HOST_REF(pattern), OCUVEX_MATCH_CCOEFF_NORMED, 0.5, 10,
                        kCapacity, r.a.data(), r.b.data(), r.c.data(), &r.count);
      });
  bench::registerPair("matchTemplate", "baseline", {CV_8UC1, CV_32FC1},
                      [](auto& state, Size s, int t) {
                        const cv::Mat input = bench::picture(s, t), pattern = patternOf(input);
                        Results r;
                        for (auto _ : state) bareMatches(input, pattern, 0.5, 10, r);
                      });

  // Across the bars from the left end to the right, a little slanted.
  bench::registerPair("findEdges", "export", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    // The caliper starts at x = 0.5 and ends at width - 1.5, which keeps the samples and their
    // right neighbours inside the picture.
    host::Image image = host::Image::of(bars(s, t));
    Results r;
    for (auto _ : state)
      findEdges(HOST_REF(image), 0.5, s.height * 0.4, s.width - 1.5, s.height * 0.6, 2.0, 0.01,
                OCUVEX_POLARITY_ANY, kCapacity, r.a.data(), r.b.data(), r.c.data(), r.d.data(),
                &r.count);
  });
  bench::registerPair("findEdges", "baseline", {CV_8UC1, CV_32FC1}, [](auto& state, Size s, int t) {
    const cv::Mat image = bars(s, t);
    Results r;
    for (auto _ : state)
      bareEdges(image, 0.5, s.height * 0.4, s.width - 1.5, s.height * 0.6, 2.0, 0.01, r);
  });

  bench::registerPair("analyzeBlobs", "export", {CV_8UC1}, [](auto& state, Size s, int) {
    host::Image image = host::Image::of(discs(s));
    Results r;
    for (auto _ : state)
      analyzeBlobs(HOST_REF(image), 8, 10, 1e9, kCapacity, r.a.data(), r.b.data(), r.c.data(),
                   r.e.data(), r.f.data(), r.g.data(), r.h.data(), &r.count);
  });
  bench::registerPair("analyzeBlobs", "baseline", {CV_8UC1}, [](auto& state, Size s, int) {
    const cv::Mat image = discs(s);
    Results r;
    for (auto _ : state) {
      cv::Mat labels, stats, centroids;
      // Label 0 is the background, so the loop starts at 1. The matrices are declared inside the
      // timed loop, and their allocation counts as part of the direct work.
      const int n = cv::connectedComponentsWithStats(image, labels, stats, centroids, 8, CV_32S);
      r.count = 0;
      for (int i = 1; i < n; ++i) {
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (area < 10 || area > 1e9) continue;
        if (r.count < kCapacity) {
          r.a[r.count] = area;
          r.b[r.count] = centroids.at<double>(i, 0);
          r.c[r.count] = centroids.at<double>(i, 1);
          r.e[r.count] = stats.at<int>(i, cv::CC_STAT_LEFT);
          r.f[r.count] = stats.at<int>(i, cv::CC_STAT_TOP);
          r.g[r.count] = stats.at<int>(i, cv::CC_STAT_WIDTH);
          r.h[r.count] = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        }
        ++r.count;
      }
    }
  });

  bench::registerPair("houghLines", "export", {CV_8UC1}, [](auto& state, Size s, int) {
    host::Image image = host::Image::of(lines(s));
    Results r;
    for (auto _ : state)
      houghLines(HOST_REF(image), 1, CV_PI / 180, 80, 30, 5, kCapacity, r.a.data(), r.b.data(),
                 r.c.data(), r.d.data(), &r.count);
  });
  bench::registerPair("houghLines", "baseline", {CV_8UC1}, [](auto& state, Size s, int) {
    const cv::Mat image = lines(s);
    Results r;
    for (auto _ : state) {
      std::vector<cv::Vec4i> segments;
      // Steps of 1 pixel and 1 degree, at least 80 votes, segments of 30 pixels or more and gaps
      // of up to 5 bridged; the export side passes the same numbers.
      cv::HoughLinesP(image, segments, 1, CV_PI / 180, 80, 30, 5);
      r.count = static_cast<int32_t>(segments.size());
      for (int i = 0; i < r.count && i < kCapacity; ++i)
        r.a[i] = segments[i][0], r.b[i] = segments[i][1], r.c[i] = segments[i][2],
        r.d[i] = segments[i][3];
    }
  });

  bench::registerPair("houghCircles", "export", {CV_8UC1}, [](auto& state, Size s, int) {
    host::Image image = host::Image::of(rounds(s));
    // At a width of 1920 the drawn radius is 80, so the search covers radii 40 to 160 with centres
    // at least 160 apart, well below the 320 between the discs.
    const int radius = radiusOf(s);
    Results r;
    for (auto _ : state)
      houghCircles(HOST_REF(image), 1, 2.0 * radius, 100, 30, radius / 2, 2 * radius, kCapacity,
                   r.a.data(), r.b.data(), r.c.data(), &r.count);
  });
  bench::registerPair("houghCircles", "baseline", {CV_8UC1}, [](auto& state, Size s, int) {
    const cv::Mat image = rounds(s);
    const int radius = radiusOf(s);
    Results r;
    for (auto _ : state) {
      std::vector<cv::Vec3f> circles;
      cv::HoughCircles(image, circles, cv::HOUGH_GRADIENT, 1, 2.0 * radius, 100, 30, radius / 2,
                       2 * radius);
      r.count = static_cast<int32_t>(circles.size());
      for (int i = 0; i < r.count && i < kCapacity; ++i)
        r.a[i] = circles[i][0], r.b[i] = circles[i][1], r.c[i] = circles[i][2];
    }
  });

  // Fits take no image: one case per shape, 1000 points on a noisy circle.
  const Points points = noisyCircle(1000);
  const int n = static_cast<int>(points.x.size());
  // The shapes share the same circle points, so the line and rectangle cases measure time on such
  // points, not how well the shape suits them.
  const struct {
    const char* name;
    int shape;
  } shapes[] = {{"line", OCUVEX_SHAPE_LINE},
                {"circle", OCUVEX_SHAPE_CIRCLE},
                {"ellipse", OCUVEX_SHAPE_ELLIPSE},
                {"rectangle", OCUVEX_SHAPE_RECTANGLE}};
  for (const auto& shape : shapes) {
    const std::string suffix = std::string("/") + shape.name + "/1000 points";
    const int code = shape.shape;
    // The lambda captures by value because it runs after this initialiser has returned, when the
    // points and the loop variables no longer exist.
    benchmark::RegisterBenchmark(("fitShape/export" + suffix).c_str(),
                                 [=](benchmark::State& state) {
                                   bench::clearVectorState();
                                   double result[5], rms;
                                   for (auto _ : state)
                                     fitShape(points.x.data(), points.y.data(), n, code, result,
                                              &rms);
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("fitShape/baseline" + suffix).c_str(),
                                 [=](benchmark::State& state) {
                                   bench::clearVectorState();
                                   // Five values are the most a fit writes here: centre, width,
                                   // height and angle of an ellipse or rectangle.
                                   double result[5], rms;
                                   for (auto _ : state) {
                                     if (code == OCUVEX_SHAPE_CIRCLE)
                                       bareCircle(points, result, &rms);
                                     else
                                       bareOpenCVFit(points, code, result, &rms);
                                     benchmark::DoNotOptimize(result);
                                   }
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
