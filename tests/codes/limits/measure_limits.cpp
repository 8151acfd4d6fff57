// Measures what readCodes reads of the codes makeCode writes, as a camera gives them: the smallest
// module, the angles, the blur, the noise and the slant at which every trial of a format is still
// read.
// Prints the table of the reference's "Measured limits". Not part of the test run (it takes a few
// minutes): ocuvex_codes_limits [trials per setting, default 12].
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "ocuvex.h"

namespace {

struct Format {
  int32_t bit;
  const char* name;
  const char* text;
  int32_t quietZone;
};

const Format kFormats[] = {
    {OCUVEX_CODE_QR, "QR", "https://ocuvex.example/part/4711", 4},
    {OCUVEX_CODE_DATA_MATRIX, "Data Matrix", "PCB-0815-REV-C", 2},
    {OCUVEX_CODE_EAN_13, "EAN-13", "4006381333931", 11},
    {OCUVEX_CODE_CODE_128, "Code 128", "LOT-2026-12-25", 10},
};

// A code written by makeCode with modules of `module` pixels.
cv::Mat written(const Format& f, int module) {
  ImageHandle h = 0;
  int32_t w = 0, ht = 0;
  PixelType t = 0;
  if (makeCode(&h, &w, &ht, &t, f.bit, f.text, module, f.quietZone) != 0) std::abort();
  cv::Mat out(ht, w, CV_8UC1);
  getValues(&h, &w, &ht, &t, out.data);
  freeMemory(&h);
  return out;
}

bool reads(const cv::Mat& picture, const Format& f) {
  const cv::Mat grey = picture.isContinuous() ? picture : picture.clone();
  ImageHandle h = 0;
  int32_t w = grey.cols, ht = grey.rows;
  PixelType t = 0;
  allocateMemory(&h, &w, &ht, &t);
  setValues(&h, &w, &ht, &t, grey.data);
  std::vector<char> texts(8 * 256);
  int32_t kinds[8], count = 0;
  double corners[64];
  const int32_t status =
      readCodes(&h, &w, &ht, &t, f.bit, 8, 256, texts.data(), kinds, corners, &count);
  freeMemory(&h);
  return status == 0 && count >= 1 && std::string(texts.data()) == f.text;
}

// The code of 8-pixel modules turned by `angle` degrees about its centre and scaled to `module`
// pixels per module (area averaging, so it looks as a camera would sample it), shifted by a
// fraction of a pixel, on a white field of at least 640 x 640 pixels (as a camera's picture: one
// that small readCodes would read enlarged).
cv::Mat seen(const cv::Mat& code8in, double module, double angle, cv::Point2d shift,
             double tilt = 0) {
  // A new matrix: warpPerspective cannot work in place.
  cv::Mat code8 = tilt > 0 ? cv::Mat() : code8in;
  if (tilt > 0) {
    // Seen at a slant: the top side shorter by `tilt` of its length.
    const float w = static_cast<float>(code8in.cols), h = static_cast<float>(code8in.rows);
    const float in = static_cast<float>(tilt) * w / 2;
    const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cv::Point2f to[4] = {{in, 0}, {w - in, 0}, {w, h}, {0, h}};
    cv::warpPerspective(code8in, code8, cv::getPerspectiveTransform(from, to), code8in.size(),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
  }
  const double scale = module / 8.0;
  const double side = std::max(std::hypot(code8.cols, code8.rows) * scale + 40, 640.0);
  const cv::Size size(static_cast<int>(side), static_cast<int>(side));
  cv::Mat m =
      cv::getRotationMatrix2D(cv::Point2f(code8.cols / 2.0f, code8.rows / 2.0f), angle, 1.0);
  m.at<double>(0, 2) += (side / scale - code8.cols) / 2 + shift.x / scale;
  m.at<double>(1, 2) += (side / scale - code8.rows) / 2 + shift.y / scale;
  cv::Mat big;
  const cv::Size bigSize(static_cast<int>(side / scale), static_cast<int>(side / scale));
  cv::warpAffine(code8, big, m, bigSize, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
  cv::Mat out;
  cv::resize(big, out, size, 0, 0, cv::INTER_AREA);
  return out;
}

// True when every trial reads: angle and shift drawn at random per trial (fixed seed).
bool allRead(const Format& f, const cv::Mat& code8, int trials, double module, bool anyAngle,
             const std::function<void(cv::Mat&, cv::RNG&)>& spoil = nullptr, double tilt = 0) {
  cv::RNG rng(0x0C0DE);
  for (int i = 0; i < trials; ++i) {
    const double angle = anyAngle ? rng.uniform(0.0, 360.0) : 0.0;
    cv::Mat picture =
        seen(code8, module, angle, {rng.uniform(0.0, 1.0), rng.uniform(0.0, 1.0)}, tilt);
    if (spoil) spoil(picture, rng);
    if (!reads(picture, f)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("OCUVEX_LOG", "off", 1);
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
  std::printf(
      "| format | smallest module, upright (px) | smallest module, any angle (px) | "
      "angles read at 3 px (of 360) | blur read at 4 px (sigma, px) | noise read at 3 "
      "px (sigma, grey levels) | slant read at 4 px (far side shorter by) |\n"
      "|---|---|---|---|---|---|---|\n");
  for (const Format& f : kFormats) {
    const cv::Mat code8 = written(f, 8);
    const auto smallest = [&](bool anyAngle) {
      double found = -1;
      for (double module = 4.0; module >= 0.59; module -= 0.1) {
        if (!allRead(f, code8, trials, module, anyAngle)) break;
        found = module;
      }
      return found;
    };
    const double upright = smallest(false), turned = smallest(true);
    int angles = 0;
    for (int a = 0; a < 360; ++a)
      if (reads(seen(code8, 3.0, a, {0.3, 0.6}), f)) ++angles;
    double blur = 0;
    for (double sigma = 0.25; sigma <= 6.01; sigma += 0.25) {
      if (!allRead(f, code8, trials, 4.0, true,
                   [&](cv::Mat& p, cv::RNG&) { cv::GaussianBlur(p, p, cv::Size(), sigma); }))
        break;
      blur = sigma;
    }
    double noise = 0;
    for (double sigma = 5; sigma <= 120.01; sigma += 5) {
      if (!allRead(f, code8, trials, 3.0, true, [&](cv::Mat& p, cv::RNG& rng) {
            cv::Mat n(p.size(), CV_32F), q;
            rng.fill(n, cv::RNG::NORMAL, 0, sigma);
            p.convertTo(q, CV_32F);
            q += n;
            q.convertTo(p, CV_8U);
          }))
        break;
      noise = sigma;
    }
    double slant = 0;
    for (double tilt = 0.05; tilt <= 0.501; tilt += 0.05) {
      if (!allRead(f, code8, trials, 4.0, true, nullptr, tilt)) break;
      slant = tilt;
    }
    std::printf("| %s | %.1f | %.1f | %d | %.2f | %.0f | %.0f %% |\n", f.name, upright, turned,
                angles, blur, noise, 100 * slant);
    std::fflush(stdout);
  }
  return 0;
}
