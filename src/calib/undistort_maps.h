// The undistortion maps of a camera model for one image size, kept for the last few models and
// sizes: a host that undistorts every frame of one camera pays for the maps once.
#pragma once

#include <memory>
#include <opencv2/core.hpp>

namespace ocuvex::calib {

// Remap tables as OpenCV's undistort computes them: fixed-point source positions and their
// interpolation table indices.
struct UndistortMaps {
  cv::Mat positions;  // CV_16SC2
  cv::Mat weights;    // CV_16UC1
};

// The maps of the model (3 x 3 camera matrix, also the new camera matrix, and 5 x 1 distortion
// coefficients, both 64-bit) for images of the size; from the cache when the same model and size
// were used lately. Safe to call from several threads at once; the maps returned stay valid
// while they are held.
std::shared_ptr<const UndistortMaps> undistortMaps(const cv::Mat& camera,
                                                   const cv::Mat& coefficients, cv::Size size);

// The undistorted image: the view remapped with the model's maps, bit for bit what OpenCV's
// undistort gives with the camera matrix as the new camera matrix. Written into result.
void undistortWithMaps(const cv::Mat& view, const UndistortMaps& maps, cv::Mat& result);

}  // namespace ocuvex::calib
