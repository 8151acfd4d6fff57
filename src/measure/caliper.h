// The caliper that findEdges, measurePairs and the rakes of findLine and findCircle share: grey
// values sampled along a line (averaged across a band), their smoothed slope, and its edges.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace ocuvex {

struct Edge {
  double position, strength;
};

// The one-channel image a caliper samples: a colour image's grey image (cv::COLOR_BGR2GRAY).
cv::Mat caliperImage(const cv::Mat& view);

bool insideImage(cv::Point2d p, const cv::Mat& image);

// Samples i = first..last along the line p0 + i u, each the mean of the bilinear samples at
// p0 + i u + j n for j = -(band - 1) / 2 .. (band - 1) / 2, n = (-u_y, u_x); every point lies
// inside the image.
std::vector<double> sampleBand(const cv::Mat& grey, cv::Point2d p0, cv::Point2d u, int first,
                               int last, int band);

// g_i = sum D(k) s_(i+k), the derivative of a Gaussian of sigma scaled so that a ramp of slope a
// gives a; samples beyond either end repeat the end sample.
std::vector<double> slope(const std::vector<double>& samples, double sigma);

// The peaks of the slope's magnitude of at least minStrength whose sign fits the polarity (1
// rising, -1 falling, 0 both), refined by a parabola; positions in samples from the first.
std::vector<Edge> edgesOf(const std::vector<double>& g, double minStrength, int32_t polarity);

}  // namespace ocuvex
