// Makes the bundled pictures of a machined plate (plate-reference.jpg: the plate straight, from
// which a host cuts its model; plate.jpg: the plate turned and moved, beside a stray screw), drawn
// as a camera over a cloth would see it: brushed metal, a soft shadow, light falling off to one
// side, blur, noise and JPEG. Not part of the build; made once with
//   g++ -O2 -std=c++17 make_plate.cpp $(pkg-config --cflags --libs opencv4) -o make_plate
//   ./make_plate .
// The plate's drawing (pixels, about its centre): 200 x 124 with a chamfer of 27 at the top right
// corner, holes of radius 18.6 at (-54, -14.9) and 13.6 at (56, 22.3), a slot from (-36, 27.3) to
// (16, 27.3) of radius 8.7.
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace {

constexpr double kWidth = 200, kHeight = 124;
constexpr int kSupersample = 4;

struct Pose {
  double x, y, angle;
};

cv::Point2d placed(const Pose& pose, cv::Point2d p) {
  const double a = pose.angle * CV_PI / 180, c = std::cos(a), s = std::sin(a);
  return {pose.x + c * p.x + s * p.y, pose.y - s * p.x + c * p.y};
}

std::vector<cv::Point> drawn(const Pose& pose, const std::vector<cv::Point2d>& points) {
  std::vector<cv::Point> out;
  for (const cv::Point2d& p : points) {
    const cv::Point2d q = placed(pose, p);
    out.push_back(cv::Point(static_cast<int>(std::lround((q.x * kSupersample + 1.5) * 16)),
                            static_cast<int>(std::lround((q.y * kSupersample + 1.5) * 16))));
  }
  return out;
}

std::vector<cv::Point2d> circle(double cx, double cy, double r) {
  std::vector<cv::Point2d> points;
  for (int k = 0; k < 360; ++k)
    points.push_back({cx + r * std::cos(k * CV_PI / 180), cy + r * std::sin(k * CV_PI / 180)});
  return points;
}

// The plate's mask (255 inside the metal) at kSupersample times the picture's size.
cv::Mat plateMask(cv::Size size, const Pose& pose) {
  cv::Mat mask(size * kSupersample, CV_8U, cv::Scalar(0));
  const double w = kWidth / 2, h = kHeight / 2, chamfer = 27;
  const std::vector<cv::Point2d> outline = {
      {-w, -h}, {w - chamfer, -h}, {w, -h + chamfer}, {w, h}, {-w, h}};
  cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{drawn(pose, outline)}, cv::Scalar(255),
               cv::LINE_AA, 4);
  for (const auto& hole : {circle(-54, -14.9, 18.6), circle(56, 22.3, 13.6)})
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{drawn(pose, hole)}, cv::Scalar(0),
                 cv::LINE_AA, 4);
  std::vector<cv::Point2d> slot;
  for (int k = 0; k <= 180; ++k) {
    const double t = CV_PI / 2 + k * CV_PI / 180;
    slot.push_back({-36 + 8.7 * std::cos(t), 27.3 + 8.7 * std::sin(t)});
  }
  for (int k = 0; k <= 180; ++k) {
    const double t = -CV_PI / 2 + k * CV_PI / 180;
    slot.push_back({16 + 8.7 * std::cos(t), 27.3 + 8.7 * std::sin(t)});
  }
  cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{drawn(pose, slot)}, cv::Scalar(0),
               cv::LINE_AA, 4);
  return mask;
}

cv::Mat photograph(cv::Size size, const Pose& pose, bool screw, uint64_t seed) {
  cv::RNG rng(seed);
  const cv::Size big = size * kSupersample;
  // Cloth: blurred noise, dark.
  cv::Mat cloth(big, CV_32F);
  rng.fill(cloth, cv::RNG::NORMAL, 0, 1);
  cv::GaussianBlur(cloth, cloth, cv::Size(), 3 * kSupersample);
  cv::normalize(cloth, cloth, 38, 62, cv::NORM_MINMAX);
  // Brushed metal: noise smeared along the plate's length.
  cv::Mat brushed(big, CV_32F);
  rng.fill(brushed, cv::RNG::NORMAL, 0, 1);
  cv::Mat kernel = cv::getGaussianKernel(81, 20, CV_32F) * cv::getGaussianKernel(5, 1, CV_32F).t();
  cv::filter2D(brushed, brushed, -1, kernel.t());
  cv::normalize(brushed, brushed, -9, 9, cv::NORM_MINMAX);

  cv::Mat mask = plateMask(size, pose), maskF, shadow;
  mask.convertTo(maskF, CV_32F, 1 / 255.0);
  // The shadow: the plate's outline, soft, a little down and to the right.
  cv::Mat moved;
  cv::warpAffine(maskF, moved, cv::Matx23d(1, 0, 5 * kSupersample, 0, 1, 7 * kSupersample), big);
  cv::GaussianBlur(moved, shadow, cv::Size(), 5 * kSupersample);
  cv::Mat picture = cloth.mul(1 - 0.45 * shadow);
  cv::Mat metal = 168 + brushed;
  picture = picture.mul(1 - maskF) + metal.mul(maskF);
  if (screw) {
    const cv::Point centre(static_cast<int>(pose.x * kSupersample + 330 * kSupersample),
                           static_cast<int>(pose.y * kSupersample - 80 * kSupersample));
    cv::circle(picture, centre + cv::Point(4, 6) * kSupersample, 15 * kSupersample, cv::Scalar(30),
               -1, cv::LINE_AA);
    cv::circle(picture, centre, 15 * kSupersample, cv::Scalar(150), -1, cv::LINE_AA);
    cv::line(picture, centre - cv::Point(10, 3) * kSupersample,
             centre + cv::Point(10, 3) * kSupersample, cv::Scalar(70), 3 * kSupersample,
             cv::LINE_AA);
  }
  cv::Mat small;
  cv::resize(picture, small, size, 0, 0, cv::INTER_AREA);
  // Light falling off to the right and the corners.
  for (int r = 0; r < small.rows; ++r)
    for (int c = 0; c < small.cols; ++c) {
      const double dx = (c - 0.35 * small.cols) / small.cols,
                   dy = (r - 0.45 * small.rows) / small.rows;
      small.at<float>(r, c) *= static_cast<float>(1.08 - 0.55 * (dx * dx + dy * dy) - 0.12 * dx);
    }
  cv::GaussianBlur(small, small, cv::Size(), 0.9);
  cv::Mat noise(size, CV_32F);
  rng.fill(noise, cv::RNG::NORMAL, 0, 3);
  small += noise;
  cv::Mat out;
  small.convertTo(out, CV_8U);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  const cv::Size size(640, 480);
  const std::vector<int> jpeg = {cv::IMWRITE_JPEG_QUALITY, 90};
  cv::imwrite(folder + "/plate-reference.jpg", photograph(size, {319.5, 239.5, 0}, false, 3), jpeg);
  cv::imwrite(folder + "/plate.jpg", photograph(size, {262.25, 281.6, 23.5}, true, 4), jpeg);
  return 0;
}
