// matchTemplate called as a host calls it: the true place of a pattern shifted by a fraction of a
// pixel, the candidates' order and spacing, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "host.h"
#include "results.h"

namespace {

using host::Image;
using measure_test::Results;

// Checks matchTemplate on a photograph and on small synthetic scenes, both for where it finds a
// pattern and for which candidates it keeps. match passes three result arrays, centre x, centre y
// and score, along with a count that starts at -1, so untouched output stays recognisable.
// Positions are compared with known shifts, scores with the map OpenCV computes for the same
// images, and the complete list with expectedMatches, a plain restatement of the selection rule.
// The refusal tests then require that arrays and count keep their marks.
int32_t match(Image& image, Image& pattern, int32_t method, double minScore, double minDistance,
              Results& r) {
  host::Capture quiet;
  return matchTemplate(HOST_REF(image), HOST_REF(pattern), method, minScore, minDistance,
                       r.capacity, r[0], r[1], r[2], &r.count);
}

cv::Mat fruits(int type) {
  cv::Mat colour = cv::imread(host::dataPath("measure/fruits.jpg"), cv::IMREAD_COLOR), out;
  if (type == CV_8UC3) return colour;
  cv::cvtColor(colour, out, cv::COLOR_BGR2GRAY);
  // No scale is given, so the float image keeps the grey values 0 to 255 and differs from the
  // 8-bit one in type alone.
  if (type == CV_32FC1) out.convertTo(out, CV_32F);
  return out;
}

cv::Mat shifted(const cv::Mat& image, double dx, double dy) {
  cv::Mat out;
  // Without WARP_INVERSE_MAP, warpAffine takes this as the map from source to output, so a
  // positive dx moves the content right: what was at x = 253.5 appears at 253.75 for dx = 0.25.
  const cv::Matx23d move(1, 0, dx, 0, 1, dy);
  cv::warpAffine(image, out, move, image.size(), cv::INTER_CUBIC, cv::BORDER_REFLECT);
  return out;
}

struct MatchCase {
  int type;
  int32_t method;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << "type " << c.type << ", method " << c.method;
}

class MeasureMatchSubPixel : public ::testing::TestWithParam<MatchCase> {};

// A 48 x 40 pattern cut from the photograph is found in copies shifted by fractions of a pixel,
// at its true centre within a tenth of a pixel.
TEST_P(MeasureMatchSubPixel, FindsTheShiftedPatternsTrueCentre) {
  const cv::Mat scene = fruits(GetParam().type);
  const cv::Rect cut(230, 200, 48, 40);
  Image pattern = Image::of(scene(cut).clone());
  // Coordinates refer to pixel centres, so the middle of columns 230 to 277 is 253.5 and that of
  // rows 200 to 239 is 219.5. Using width / 2 would be off by half a pixel, five times the
  // tolerance.
  const double trueX = cut.x + (cut.width - 1) / 2.0, trueY = cut.y + (cut.height - 1) / 2.0;
  double worst = 0;
  for (const cv::Point2d shift :
       {cv::Point2d(0, 0), cv::Point2d(0.25, -0.4), cv::Point2d(-0.5, 0.1), cv::Point2d(3.3, 1.75),
        cv::Point2d(-7.6, -2.2)}) {
    Image image = Image::of(shifted(scene, shift.x, shift.y));
    Results r(1, 3);
    ASSERT_EQ(match(image, pattern, GetParam().method, 0.5, 10, r), 0);
    ASSERT_GE(r.count, 1);
    worst = std::max(worst, std::hypot(r[0][0] - (trueX + shift.x), r[1][0] - (trueY + shift.y)));
  }
  EXPECT_LT(worst, 0.1);
}

INSTANTIATE_TEST_SUITE_P(TypesAndMethods, MeasureMatchSubPixel,
                         ::testing::Values(MatchCase{CV_8UC1, OCUVEX_MATCH_CCOEFF_NORMED},
                                           MatchCase{CV_32FC1, OCUVEX_MATCH_CCOEFF_NORMED},
                                           MatchCase{CV_8UC3, OCUVEX_MATCH_CCOEFF_NORMED},
                                           MatchCase{CV_8UC1, OCUVEX_MATCH_CCORR_NORMED},
                                           MatchCase{CV_8UC1, OCUVEX_MATCH_SQDIFF_NORMED}));

// The score of each match is OpenCV's map at the unrefined place (1 - R for SQDIFF_NORMED); the
// best one is the map's maximum.
TEST(MeasureMatch, ScoresAreOpenCVsMapAtTheMatch) {
  const cv::Mat scene = fruits(CV_8UC1);
  const cv::Mat model = scene(cv::Rect(100, 120, 31, 25)).clone();
  Image image = Image::of(scene), pattern = Image::of(model);
  for (int32_t method : {OCUVEX_MATCH_CCOEFF_NORMED, OCUVEX_MATCH_SQDIFF_NORMED}) {
    cv::Mat map;
    cv::matchTemplate(scene, model, map, method);
    // A perfect match is 0 for SQDIFF_NORMED. Turning the map round lets the maximum and the
    // descending order below serve both methods.
    if (method == OCUVEX_MATCH_SQDIFF_NORMED) map = 1 - map;
    double best;
    cv::Point at;
    cv::minMaxLoc(map, nullptr, &best, nullptr, &at);
    Results r(5, 3);
    ASSERT_EQ(match(image, pattern, method, 0.3, 20, r), 0);
    ASSERT_GE(r.count, 1);
    EXPECT_FLOAT_EQ(r[2][0], best);
    // The 31 x 25 pattern has its centre 15 right of and 12 below its corner, and the map is
    // indexed by the corner. The tolerance is the furthest that refinement may move a place.
    EXPECT_NEAR(r[0][0], at.x + 15, 0.5);
    EXPECT_NEAR(r[1][0], at.y + 12, 0.5);
    // The count may exceed the capacity, and the arrays hold five places.
    for (int i = 1; i < std::min(r.count, 5); ++i) {
      EXPECT_LE(r[2][i], r[2][i - 1]);
      // Taking off the half pattern and rounding undoes a refinement of less than half a cell,
      // which leads back to the map cell that gave the score.
      const cv::Point place(cvRound(r[0][i] - 15), cvRound(r[1][i] - 12));
      EXPECT_FLOAT_EQ(r[2][i], map.at<float>(place));
    }
  }
}

// The score map of a method as the documents define it, in doubles: OpenCV's map R, and 1 - R
// for SQDIFF_NORMED.
cv::Mat scoreMap(const cv::Mat& scene, const cv::Mat& model, int32_t method) {
  cv::Mat map, scores;
  cv::matchTemplate(scene, model, map, method);
  map.convertTo(scores, CV_64F);
  if (method == OCUVEX_MATCH_SQDIFF_NORMED) scores = 1.0 - scores;
  return scores;
}

// The whole list against the rule applied to a score map: the local maxima at or above
// minScore, highest first (ties in row order), each kept when at least minDistance from those
// kept before it, then moved by the parabolas' vertices.
std::vector<cv::Point3d> expectedMatches(const cv::Mat& map, double minScore, double minDistance,
                                         cv::Size pattern) {
  std::vector<std::pair<double, int>> candidates;
  for (int r = 0; r < map.rows; ++r)
    for (int c = 0; c < map.cols; ++c) {
      const double s = map.at<double>(r, c);
      bool peak = s >= minScore;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int rr = r + dr, cc = c + dc;
          if (rr >= 0 && cc >= 0 && rr < map.rows && cc < map.cols && s < map.at<double>(rr, cc))
            peak = false;
        }
      if (peak) candidates.push_back({s, r * map.cols + c});
    }
  std::sort(candidates.begin(), candidates.end(), [](auto a, auto b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  const auto shift = [&](double before, double middle, double after) {
    const double curvature = before - 2 * middle + after;
    return curvature == 0 ? 0.0 : std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
  };
  std::vector<cv::Point3d> kept;
  std::vector<cv::Point> places;
  for (const auto& [score, index] : candidates) {
    const cv::Point p(index % map.cols, index / map.cols);
    bool apart = true;
    for (const cv::Point& q : places) apart = apart && cv::norm(p - q) >= minDistance;
    if (!apart) continue;
    places.push_back(p);
    const bool inX = p.x > 0 && p.x<map.cols - 1, inY = p.y> 0 && p.y < map.rows - 1;
    const double sx =
        inX ? shift(map.at<double>(p.y, p.x - 1), score, map.at<double>(p.y, p.x + 1)) : 0;
    const double sy =
        inY ? shift(map.at<double>(p.y - 1, p.x), score, map.at<double>(p.y + 1, p.x)) : 0;
    kept.push_back(
        {p.x + sx + (pattern.width - 1) / 2.0, p.y + sy + (pattern.height - 1) / 2.0, score});
  }
  return kept;
}

class MeasureMatchList : public ::testing::TestWithParam<double> {};

TEST_P(MeasureMatchList, IsTheRuleAppliedToOpenCVsMap) {
  const cv::Mat scene = fruits(CV_8UC1);
  const cv::Mat model = scene(cv::Rect(300, 300, 16, 16)).clone();
  Image image = Image::of(scene), pattern = Image::of(model);
  const cv::Mat map = scoreMap(scene, model, OCUVEX_MATCH_CCOEFF_NORMED);
  const std::vector<cv::Point3d> expected = expectedMatches(map, 0.6, GetParam(), model.size());
  ASSERT_GT(expected.size(), 3u);
  Results r(static_cast<int32_t>(expected.size()) + 2, 3);
  ASSERT_EQ(match(image, pattern, OCUVEX_MATCH_CCOEFF_NORMED, 0.6, GetParam(), r), 0);
  ASSERT_EQ(r.count, static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(r[0][i], expected[i].x, 1e-6) << i;
    EXPECT_NEAR(r[1][i], expected[i].y, 1e-6) << i;
    EXPECT_FLOAT_EQ(r[2][i], expected[i].z) << i;
  }
  EXPECT_TRUE(r.unwrittenFrom(r.count));
}

// Touching cells are both peaks only when their scores are equal. A distance of 0 keeps them all,
// while 1.5 already separates diagonal neighbours, which are 1.41 apart.
INSTANTIATE_TEST_SUITE_P(MinDistances, MeasureMatchList, ::testing::Values(0.0, 1.5, 7.0, 40.0));

// SQDIFF_NORMED's score 1 - R is taken in doubles from OpenCV's float R: in float it would keep
// only about seven digits.
TEST(MeasureMatchSqdiff, ScoreIsOneMinusRInDoubles) {
  Image image = Image::of((cv::Mat_<uchar>(1, 3) << 100, 100, 100));
  Image pattern = Image::of((cv::Mat_<uchar>(1, 2) << 90, 110));
  const cv::Mat map = scoreMap(image.pixels(), pattern.pixels(), OCUVEX_MATCH_SQDIFF_NORMED);
  Results r(2, 3);
  ASSERT_EQ(match(image, pattern, OCUVEX_MATCH_SQDIFF_NORMED, 0, 0, r), 0);
  ASSERT_EQ(r.count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(r[2][i], map.at<double>(0, i));
    // 1 - 200 / sqrt(20200 * 20000) is 0.990049628540873...; R is a float.
    EXPECT_NEAR(r[2][i], 0.99004962854087353, 1e-9);
  }
}

// A nearly constant picture: windows that differ by a grey level here and there have values of R
// that differ in the ninth digit. In floats their scores 1 - R would tie and make other peaks; the
// list is the one of the scores in doubles.
TEST(MeasureMatchSqdiff, CandidatesAreThoseOfTheExactScores) {
  cv::Mat scene(12, 12, CV_8UC1, cv::Scalar(100));
  cv::RNG rng(7);
  for (int k = 0; k < 24; ++k) {
    const int r = rng.uniform(0, 12), c = rng.uniform(0, 12);
    scene.at<uchar>(r, c) = rng.uniform(0, 2) != 0 ? 101 : 99;
  }
  const cv::Mat model(4, 4, CV_8UC1, cv::Scalar(100));
  Image image = Image::of(scene), pattern = Image::of(model);
  const cv::Mat map = scoreMap(scene, model, OCUVEX_MATCH_SQDIFF_NORMED);
  const std::vector<cv::Point3d> expected = expectedMatches(map, 0.9, 0, model.size());
  // The picture shows the difference: the scores rounded to floats give another list.
  cv::Mat rounded;
  map.convertTo(rounded, CV_32F);
  rounded.convertTo(rounded, CV_64F);
  ASSERT_NE(expectedMatches(rounded, 0.9, 0, model.size()).size(), expected.size());
  Results r(static_cast<int32_t>(expected.size()) + 2, 3);
  ASSERT_EQ(match(image, pattern, OCUVEX_MATCH_SQDIFF_NORMED, 0.9, 0, r), 0);
  ASSERT_EQ(r.count, static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(r[0][i], expected[i].x, 1e-6) << i;
    EXPECT_NEAR(r[1][i], expected[i].y, 1e-6) << i;
    EXPECT_EQ(r[2][i], expected[i].z) << i;
  }
}

// Copies of a pattern: one nearer than minDistance to a better copy is dropped; the count goes
// beyond the capacity with only the first results written; a capacity of 0 counts.
TEST(MeasureMatch, KeepsCandidatesApartAndCountsBeyondCapacity) {
  const cv::Mat mark = (cv::Mat_<float>(3, 3) << 0, 1, 0, 1, 2, 1, 0, 1, 0);
  cv::Mat weaker = mark.clone();
  // The extra corner lowers the normalised correlation with the mark from 1 to 8 / sqrt(8 *
  // 8.0025) = 0.9998. The copy still passes 0.99 but ranks after the exact one.
  weaker.at<float>(0, 0) = 0.05f;
  cv::Mat scene(40, 60, CV_32FC1, cv::Scalar(0));
  mark.copyTo(scene(cv::Rect(10, 5, 3, 3)));     // centre (11, 6)
  weaker.copyTo(scene(cv::Rect(14, 7, 3, 3)));   // centre (15, 8): 4.47 from (11, 6)
  weaker.copyTo(scene(cv::Rect(40, 30, 3, 3)));  // centre (41, 31)
  Image image = Image::of(scene), pattern = Image::of(mark);

  Results apart(4, 3);
  ASSERT_EQ(match(image, pattern, OCUVEX_MATCH_CCORR_NORMED, 0.99, 10, apart), 0);
  ASSERT_EQ(apart.count, 2);
  // Around the exact copy the map is symmetric, so refinement adds nothing and the centre is
  // whole. The weaker copy's odd corner makes its neighbouring scores uneven, hence the wider
  // tolerance for (41, 31).
  EXPECT_NEAR(apart[0][0], 11, 1e-9);
  EXPECT_NEAR(apart[1][0], 6, 1e-9);
  EXPECT_NEAR(apart[0][1], 41, 0.1);
  EXPECT_NEAR(apart[1][1], 31, 0.1);
  EXPECT_TRUE(apart.unwrittenFrom(2));

  // With 4 as the distance, the copy 4.47 away is far enough and all three remain.
  Results near(4, 3);
  ASSERT_EQ(match(image, pattern, OCUVEX_MATCH_CCORR_NORMED, 0.99, 4, near), 0);
  EXPECT_EQ(near.count, 3);

  Results one(1, 3);
  ASSERT_EQ(match(image, pattern, OCUVEX_MATCH_CCORR_NORMED, 0.99, 4, one), 0);
  EXPECT_EQ(one.count, 3);
  EXPECT_NEAR(one[0][0], 11, 1e-9);

  int32_t count = -1;
  host::Capture quiet;
  EXPECT_EQ(matchTemplate(HOST_REF(image), HOST_REF(pattern), OCUVEX_MATCH_CCORR_NORMED, 0.99, 4, 0,
                          nullptr, nullptr, nullptr, &count),
            0);
  EXPECT_EQ(count, 3);
}

struct Refusal {
  const char* what;
  int patternType, method;
  double minDistance;
  int32_t capacity;
  int patternSide;
  int32_t status;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class MeasureMatchRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(MeasureMatchRefusals, ChangeNothing) {
  const Refusal& c = GetParam();
  cv::Mat scene(20, 20, CV_8UC1);
  cv::randu(scene, 0, 256);
  cv::Mat model(c.patternSide, c.patternSide, c.patternType, cv::Scalar(1));
  Image image = Image::of(scene), pattern = Image::of(model);
  const int64_t handle = image.handle;
  Results r(2, 3);
  {
    host::Capture quiet;
    EXPECT_EQ(matchTemplate(HOST_REF(image), HOST_REF(pattern), c.method, 0, c.minDistance,
                            c.capacity, r[0], r[1], r[2], &r.count),
              c.status)
        << c.what;
  }
  EXPECT_EQ(r.count, -1);
  EXPECT_TRUE(r.unwrittenFrom(0));
  EXPECT_EQ(image.handle, handle);
}

// The rows with side 30 are also too large for the 20 x 20 scene, yet give 12, so the type is
// compared before the size. Side 21 is the smallest that does not fit. NAN has its own row because
// it is not less than 0, so a plain test for negative values would let it through.
INSTANTIATE_TEST_SUITE_P(
    InTheOrderChecked, MeasureMatchRefusals,
    ::testing::Values(Refusal{"types differ", CV_32FC1, 5, 0, 2, 30, 12},
                      Refusal{"type differs and pattern too large", CV_8UC3, 5, 0, 2, 30, 12},
                      Refusal{"pattern larger", CV_8UC1, 5, 0, 2, 21, 21},
                      Refusal{"method unknown", CV_8UC1, 0, 0, 2, 4, 21},
                      Refusal{"method TM_CCOEFF", CV_8UC1, 4, 0, 2, 4, 21},
                      Refusal{"minDistance negative", CV_8UC1, 5, -1, 2, 4, 21},
                      Refusal{"minDistance not a number", CV_8UC1, 5, NAN, 2, 4, 21},
                      Refusal{"capacity negative", CV_8UC1, 5, 0, -1, 4, 21}));

TEST(MeasureMatch, RefusesTypesItDoesNotTakeAndMissingArrays) {
  cv::Mat scene(20, 20, CV_16UC1, cv::Scalar(3));
  Image image = Image::of(scene), pattern = Image::of(scene(cv::Rect(0, 0, 4, 4)).clone());
  Results r(2, 3);
  // Scene and pattern share the 16-bit type, so 22 comes from the type itself, not from a
  // difference between the two.
  EXPECT_EQ(match(image, pattern, 5, 0, 0, r), 22);
  Image grey = Image::of(cv::Mat(20, 20, CV_8UC1, cv::Scalar(3)));
  Image none(4, 4, 0);
  EXPECT_EQ(match(grey, none, 5, 0, 0, r), 2) << "a pattern without buffer";
  int32_t count = -1;
  host::Capture quiet;
  // One missing array is enough for a refusal once the capacity is above 0, whereas a capacity of
  // 0 accepts null for all three.
  EXPECT_EQ(matchTemplate(HOST_REF(grey), HOST_REF(grey), 5, 0, 0, 1, r[0], nullptr, r[2], &count),
            2);
  EXPECT_EQ(count, -1);
  EXPECT_TRUE(r.unwrittenFrom(0));
}

}  // namespace
