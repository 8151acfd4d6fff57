// The measuring tools against the same work done directly with OpenCV: caliper pairs from a band
// sampled by cv::remap and averaged by cv::reduce, rakes and spokes of such calipers with
// OpenCV's robust line fit (cv::fitLine, DIST_HUBER) and an algebraic-then-geometric circle, and
// blob features from cv::connectedComponentsWithStats, cv::findContours, cv::arcLength and
// cv::moments.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "pair.h"

namespace {

using bench::Size;

// Times the library's caliper pairs, line and circle finders and blob features beside equivalents
// built from OpenCV calls. The direct calipers share one path: slopeAlong samples a band and
// differentiates its profile, edgesOf picks the peaks, and strongest reduces them to one point.
// Pairs are formed from the edges in order, while line and circle collect one point per caliper
// and fit them. Blob features are computed per connected component, from its mask. Registration
// happens in the initialiser of the last variable, and pictures are made before the timed loops.
constexpr int kCapacity = 1024;

// Soft vertical bars, a few dozen across the picture.
cv::Mat bars(Size s, int type) {
  cv::Mat grey(s.height, s.width, CV_8UC1, cv::Scalar(40));
  for (int x = s.width / 40; x < s.width; x += s.width / 20)
    grey.colRange(x, std::min(s.width, x + s.width / 40)).setTo(200);
  cv::GaussianBlur(grey, grey, cv::Size(0, 0), 1.5);
  cv::Mat out;
  // Float pictures are scaled to 0..1 and 8-bit ones keep their values, so slopes differ by a
  // factor of 255 between the types.
  grey.convertTo(out, type, type == CV_32FC1 ? 1.0 / 255 : 1.0);
  return out;
}

// A dark plate edge across the picture, slightly slanted, with a hole in the middle.
cv::Mat part(Size s) {
  cv::Mat grey(s.height, s.width, CV_8UC1, cv::Scalar(200));
  // The edge drops by a fortieth of the height from left to right: at 1080 rows it runs from 810
  // to 837. Plate and hole are both darker than the ground, so one inverted threshold later
  // selects both.
  const std::vector<cv::Point> below = {{0, s.height * 3 / 4},
                                        {s.width - 1, s.height * 3 / 4 + s.height / 40},
                                        {s.width - 1, s.height - 1},
                                        {0, s.height - 1}};
  cv::fillConvexPoly(grey, below, cv::Scalar(60));
  cv::circle(grey, {s.width / 2, s.height / 3}, s.height / 6, cv::Scalar(50), cv::FILLED);
  cv::GaussianBlur(grey, grey, cv::Size(0, 0), 1.2);
  return grey;
}

// ---- the caliper, directly with OpenCV -------------------------------------------------------

// The band of samples p0 + i u + j n (i = 0..floor(length), j across the band) by cv::remap
// (bilinear), averaged across by cv::reduce; the slope by cv::filter2D with the normalised
// derivative of a Gaussian, the end samples repeated.
cv::Mat slopeAlong(const cv::Mat& image, cv::Point2d p0, cv::Point2d u, double length, int band,
                   double sigma) {
  // The band must be odd, so that the rows -reach to reach fill the maps completely: 15 gives a
  // reach of 7 and 15 rows.
  const int n = static_cast<int>(std::floor(length)) + 1, reach = (band - 1) / 2;
  cv::Mat mapX(band, n, CV_32FC1), mapY(band, n, CV_32FC1);
  for (int j = -reach; j <= reach; ++j)
    for (int i = 0; i < n; ++i) {
      // The offset j runs along (-u.y, u.x), at right angles to the caliper; for u = (1, 0), row j
      // samples j pixels further down.
      mapX.at<float>(j + reach, i) = static_cast<float>(p0.x + i * u.x - j * u.y);
      mapY.at<float>(j + reach, i) = static_cast<float>(p0.y + i * u.y + j * u.x);
    }
  cv::Mat samples, profile, slope;
  // The samples keep the image's depth, so those of an 8-bit picture are rounded before they are
  // averaged. Places outside the picture take the nearest border pixel.
  cv::remap(image, samples, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  // Dimension 0 collapses the rows, leaving one row of n averages. Averaging across the band
  // lowers noise without blurring along the caliper.
  cv::reduce(samples, profile, 0, cv::REDUCE_AVG, CV_64F);
  const int k = static_cast<int>(std::ceil(3 * sigma));
  cv::Mat kernel(1, 2 * k + 1, CV_64F);
  double norm = 0;
  for (int i = -k; i <= k; ++i) {
    const double w = std::exp(-i * i / (2 * sigma * sigma));
    kernel.at<double>(i + k) = i * w;
    // The kernel's answer to a ramp of 1 per pixel; dividing by it makes the slope a number of
    // grey values per pixel.
    norm += i * i * w;
  }
  // filter2D correlates: the kernel reversed gives sum D(k) s_(i+k).
  cv::flip(kernel / norm, kernel, 1);
  cv::filter2D(profile, slope, CV_64F, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
  // The kernel is odd, so reversing it changed its sign. Negating the result restores it: a ramp
  // rising by 1 per pixel leaves the filter as -1 and is returned as 1, and dark to light counts
  // as positive.
  return -slope;
}

// The position is in pixels from the caliper's start, with a fraction; the strength is the signed
// slope at the nearest sample below the peak.
struct Edge {
  double position, strength;
};

std::vector<Edge> edgesOf(const cv::Mat& slope, double minStrength) {
  std::vector<Edge> edges;
  const double* g = slope.ptr<double>();
  for (int i = 1; i + 1 < slope.cols; ++i) {
    const double a = std::abs(g[i - 1]), b = std::abs(g[i]), c = std::abs(g[i + 1]);
    // Equality is allowed on the left and refused on the right, so a level top yields one edge
    // rather than two or none.
    if (b < minStrength || b < a || b <= c) continue;
    const double bend = a - 2 * b + c;
    // Strengths of 2, 5 and 4 around sample 10 give a bend of -4 and a shift of 0.5 * (2 - 4) / -4
    // = 0.25, hence position 10.25.
    edges.push_back({i + (bend == 0 ? 0 : std::clamp(0.5 * (a - c) / bend, -0.5, 0.5)), g[i]});
  }
  return edges;
}

// The strongest edge of a caliper from p0 along u.
bool strongest(const cv::Mat& image, cv::Point2d p0, cv::Point2d u, double length, double sigma,
               double minStrength, cv::Point2f& point) {
  // A band of 1 samples a single row. When no edge reaches minStrength the result is false and
  // point is left as it was, so callers must test it first.
  const std::vector<Edge> edges = edgesOf(slopeAlong(image, p0, u, length, 1, sigma), minStrength);
  if (edges.empty()) return false;
  // Compares absolute slopes, so an edge of either direction can win; of equal ones the first
  // along the caliper is taken.
  const Edge best = *std::max_element(edges.begin(), edges.end(), [](auto& a, auto& b) {
    return std::abs(a.strength) < std::abs(b.strength);
  });
  point = cv::Point2f(p0 + best.position * u);
  return true;
}

// The circle of least squared distances: the algebraic fit, then Gauss-Newton.
cv::Vec3d circleOf(const std::vector<cv::Point2f>& p) {
  const int n = static_cast<int>(p.size());
  // Solves x² + y² + Ax + By + C = 0 for A, B and C as the starting circle. Radius 5 about (3, 4)
  // has -6, -8 and 0, which gives back the centre (3, 4) and sqrt(25 - 0) = 5.
  cv::Mat a(n, 3, CV_64F), b(n, 1, CV_64F), abc;
  for (int i = 0; i < n; ++i) {
    a.at<double>(i, 0) = p[i].x, a.at<double>(i, 1) = p[i].y, a.at<double>(i, 2) = 1;
    b.at<double>(i) = -(p[i].x * p[i].x + p[i].y * p[i].y);
  }
  cv::solve(a, b, abc, cv::DECOMP_SVD);
  cv::Vec3d c(-abc.at<double>(0) / 2, -abc.at<double>(1) / 2, 0);
  // The limit at zero keeps the root defined if the algebraic solution gives a negative square.
  c[2] = std::sqrt(std::max(0.0, c[0] * c[0] + c[1] * c[1] - abc.at<double>(2)));
  for (int step = 0; step < 100; ++step) {
    cv::Matx33d jtj = cv::Matx33d::zeros();
    cv::Vec3d jtd(0, 0, 0);
    for (const cv::Point2f& q : p) {
      const double dx = q.x - c[0], dy = q.y - c[1], d = std::hypot(dx, dy);
      if (d == 0) continue;
      const cv::Vec3d j(-dx / d, -dy / d, -1);
      // The outer product of the residual's derivatives; summed over the points it forms the
      // matrix of the normal equations.
      jtj += j * j.t();
      jtd += j * (d - c[2]);
    }
    cv::Vec3d move;
    // If the matrix cannot be factorised, the circle reached so far is returned instead of
    // applying a meaningless move.
    if (!cv::solve(jtj, -jtd, move, cv::DECOMP_CHOLESKY)) break;
    c += move;
    if (cv::norm(move) < 1e-12 * cv::norm(c)) break;
  }
  return c;
}

// Registers fn(state, size, type) as registerPair does, the band's width after the type.
template <class Fn>
void registerBand(const char* side, int band, Fn fn) {
  // The band goes into the name because the same size and type are registered once per band, and
  // the two must be told apart in the results.
  for (Size size : bench::kSizes)
    for (int type : {CV_8UC1, CV_32FC1})
      benchmark::RegisterBenchmark(
          (bench::name("measurePairs", side, size, type) + "/band " + std::to_string(band)).c_str(),
          [=](benchmark::State& state) { fn(state, size, type); })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
}

bool registered = [] {
  // Across the bars, a little slanted, band 1 and band 15.
  for (int band : {1, 15}) {
    // The band is captured by value, as the loop variable is gone by the time the benchmark runs.
    registerBand("export", band, [band](auto& state, Size s, int t) {
      host::Image image = host::Image::of(bars(s, t));
      std::vector<double> a(kCapacity), b(kCapacity), c(kCapacity);
      int32_t count;
      for (auto _ : state)
        measurePairs(HOST_REF(image), 10, s.height * 0.4, s.width - 11, s.height * 0.6, band, 2.0,
                     0.01, OCUVEX_PAIRS_LIGHT, kCapacity, a.data(), b.data(), c.data(), &count);
    });
    registerBand("baseline", band, [band](auto& state, Size s, int t) {
      const cv::Mat image = bars(s, t);
      const cv::Point2d p0(10, s.height * 0.4), p1(s.width - 11, s.height * 0.6);
      const double length = cv::norm(p1 - p0);
      std::vector<double> widths;
      for (auto _ : state) {
        const std::vector<Edge> edges =
            edgesOf(slopeAlong(image, p0, (p1 - p0) / length, length, band, 2.0), 0.01);
        // Clearing keeps the memory, so later passes do not allocate for the widths again.
        widths.clear();
        // Points into edges, which is not changed while the pairs are formed. A rising edge opens
        // a pair and the next falling one closes it; further rising edges in between are skipped,
        // as are falling ones with none open. Rising at 10 and 12, then falling at 20 and 30,
        // gives the single width 10.
        const Edge* open = nullptr;
        for (const Edge& e : edges)
          if (!open) {
            if (e.strength > 0) open = &e;
          } else if (e.strength < 0) {
            widths.push_back(e.position - open->position);
            open = nullptr;
          }
        benchmark::DoNotOptimize(widths.data());
      }
    });
  }

  // 40 calipers of 80 pixels across the plate's edge.
  bench::registerPair("findLine", "export", {CV_8UC1}, [](auto& state, Size s, int) {
    host::Image image = host::Image::of(part(s));
    double line[4], rms;
    int32_t used;
    for (auto _ : state)
      findLine(HOST_REF(image), 20, s.height * 0.76, s.width - 21, s.height * 0.76, 80, 40, 1.5, 10,
               OCUVEX_POLARITY_ANY, line, &rms, &used);
  });
  bench::registerPair("findLine", "baseline", {CV_8UC1}, [](auto& state, Size s, int) {
    const cv::Mat image = part(s);
    const cv::Point2d p0(20, s.height * 0.76), p1(s.width - 21, s.height * 0.76);
    // u runs along the expected line and n across it; for u = (1, 0), n is (0, 1), which points
    // down the picture.
    const cv::Point2d u = (p1 - p0) / cv::norm(p1 - p0), n(-u.y, u.x);
    for (auto _ : state) {
      std::vector<cv::Point2f> points;
      // The calipers sit at the middles of 40 equal parts and start 40 pixels before the line, so
      // it crosses them halfway. At 1080 rows the line lies at 820.8 and the plate's edge between
      // 810 and 837, well within that reach.
      for (int k = 0; k < 40; ++k) {
        cv::Point2f point;
        if (strongest(image, p0 + (k + 0.5) / 40 * (p1 - p0) - 40 * n, n, 80, 1.5, 10, point))
          points.push_back(point);
      }
      cv::Vec4f line;
      // The Huber distance gives far points less weight, so a caliper that caught a wrong edge
      // pulls the line less than under least squares.
      cv::fitLine(points, line, cv::DIST_HUBER, 0, 0.01, 0.01);
      benchmark::DoNotOptimize(line);
    }
  });

  // 72 spokes from radius 0.6 r to 1.4 r round the hole.
  bench::registerPair("findCircle", "export", {CV_8UC1}, [](auto& state, Size s, int) {
    host::Image image = host::Image::of(part(s));
    const double r = s.height / 6.0;
    double circle[3], rms;
    int32_t used;
    for (auto _ : state)
      findCircle(HOST_REF(image), s.width / 2 + 1.5, s.height / 3 - 1.0, 0.6 * r, 1.4 * r, 72, 1.5,
                 10, OCUVEX_POLARITY_RISING, circle, &rms, &used);
  });
  bench::registerPair("findCircle", "baseline", {CV_8UC1}, [](auto& state, Size s, int) {
    const cv::Mat image = part(s);
    const double r = s.height / 6.0;
    // Deliberately beside the drawn centre by (1.5, -1), so the edge lies at a different distance
    // on the different spokes and the fit has to recover the centre.
    const cv::Point2d centre(s.width / 2 + 1.5, s.height / 3 - 1.0);
    for (auto _ : state) {
      std::vector<cv::Point2f> points;
      for (int k = 0; k < 72; ++k) {
        // Spokes 5 degrees apart. Each starts at 0.6 r and is 0.8 r long, so it ends at 1.4 r:
        // from 108 to 252 pixels when r is 180.
        const cv::Point2d u(std::cos(2 * CV_PI * k / 72), std::sin(2 * CV_PI * k / 72));
        cv::Point2f point;
        if (strongest(image, centre + 0.6 * r * u, u, 0.8 * r, 1.5, 10, point))
          points.push_back(point);
      }
      benchmark::DoNotOptimize(circleOf(points));
    }
  });

  // The discs of a thresholded picture of parts, each with its features.
  bench::registerPair("measureBlobs", "export", {CV_8UC1}, [](auto& state, Size s, int) {
    cv::Mat binary;
    // Inverted, so that the dark hole and plate become the foreground at 255.
    cv::threshold(part(s), binary, 120, 255, cv::THRESH_BINARY_INV);
    cv::Mat grid = binary.clone();
    // Discs are added in the upper half only, which keeps them off the plate; those that meet the
    // hole merge with it into one blob. At 1920 x 1080 this draws 4 rows of 16 with radius 24.
    const int step = s.width / 16;
    for (int y = step / 2; y < s.height / 2; y += step)
      for (int x = step / 2; x < s.width; x += step)
        cv::circle(grid, {x, y}, step / 5, cv::Scalar(255), cv::FILLED);
    host::Image image = host::Image::of(grid);
    std::vector<double> features(kCapacity * OCUVEX_BLOB_FEATURES);
    int32_t count;
    for (auto _ : state)
      measureBlobs(HOST_REF(image), 8, 10, 1e9, kCapacity, features.data(), &count);
  });
  bench::registerPair("measureBlobs", "baseline", {CV_8UC1}, [](auto& state, Size s, int) {
    cv::Mat binary;
    cv::threshold(part(s), binary, 120, 255, cv::THRESH_BINARY_INV);
    cv::Mat grid = binary.clone();
    const int step = s.width / 16;
    for (int y = step / 2; y < s.height / 2; y += step)
      for (int x = step / 2; x < s.width; x += step)
        cv::circle(grid, {x, y}, step / 5, cv::Scalar(255), cv::FILLED);
    std::vector<double> features(kCapacity * OCUVEX_BLOB_FEATURES);
    for (auto _ : state) {
      cv::Mat labels, stats, centroids;
      const int n = cv::connectedComponentsWithStats(grid, labels, stats, centroids, 8, CV_32S);
      // kept counts the blobs that pass the area test, so the feature rows stay dense although
      // labels are skipped.
      for (int label = 1, kept = 0; label < n; ++label) {
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        if (area < 10) continue;
        const cv::Rect box(stats.at<int>(label, 0), stats.at<int>(label, 1),
                           stats.at<int>(label, 2), stats.at<int>(label, 3));
        // The box may hold pixels of other blobs, and the comparison masks them out. Working
        // within the box ties the cost to the blob's size rather than the picture's.
        const cv::Mat mask = labels(box) == label;
        std::vector<std::vector<cv::Point>> contours;
        std::vector<cv::Vec4i> hierarchy;
        // RETR_CCOMP gives two levels: a contour without a parent is an outer border and adds to
        // the perimeter, one with a parent is a hole and is counted.
        cv::findContours(mask, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
        double perimeter = 0, holes = 0;
        for (size_t i = 0; i < contours.size(); ++i)
          if (hierarchy[i][3] < 0)
            perimeter += cv::arcLength(contours[i], true);
          else
            holes += 1;
        // With the binary flag each set pixel weighs 1, so the moments match the pixel area. The
        // central ones used below do not depend on where the box lies.
        const cv::Moments m = cv::moments(mask, true);
        // Past the capacity, further blobs overwrite the last row, so the work is still done but
        // nothing is written beyond the array.
        double* f = features.data() + OCUVEX_BLOB_FEATURES * std::min(kept++, kCapacity - 1);
        f[0] = area, f[1] = centroids.at<double>(label, 0), f[2] = centroids.at<double>(label, 1);
        // The ratio 4πA/P² compares the area with that of a circle of the same perimeter. A square
        // of 10 x 10 pixels has a contour of 36 through its pixel centres, which gives 4π * 100 /
        // 1296 = 0.97.
        f[7] = perimeter, f[8] = perimeter > 0 ? 4 * CV_PI * area / (perimeter * perimeter) : 0;
        f[9] = 0.5 * std::atan2(2 * m.mu11, m.mu20 - m.mu02) * 180 / CV_PI;
        const double a = m.mu20 / area, b = m.mu11 / area, d = m.mu02 / area;
        // mid + reach and mid - reach are the eigenvalues of the blob's covariance matrix. Four
        // times the root is the full axis of the ellipse with the same moments: a disc of radius
        // 24 has a variance of 144 and gives 4 * 12 = 48, its diameter. The limit at zero catches
        // rounding on very thin blobs.
        const double mid = (a + d) / 2, reach = std::hypot((a - d) / 2, b);
        f[10] = 4 * std::sqrt(mid + reach), f[11] = 4 * std::sqrt(std::max(0.0, mid - reach));
        f[13] = holes;
      }
      benchmark::DoNotOptimize(features.data());
    }
  });
  return true;
}();

}  // namespace
