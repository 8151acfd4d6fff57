// Blobs: the connected regions of non-zero pixels with their size, centre and bounding box.
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"
#include "frame/results.h"

using namespace ocuvex;

extern "C" {

// Labels the connected regions of non-zero pixels in an 8-bit single-channel image and reports
// those whose pixel count lies within the area limits. Pointers, handle, pixel type and parameter
// ranges are checked in that order, so OpenCV runs on accepted input only. Labelling yields one
// row of stats and centroids per label; the filter collects label numbers, and writeResults fills
// the output arrays from those rows.
int32_t analyzeBlobs(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                     int32_t connectivity, double minArea, double maxArea, int32_t capacity,
                     double* area, double* centreX, double* centreY, int32_t* left, int32_t* top,
                     int32_t* blobWidth, int32_t* blobHeight, int32_t* count) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !count ||
      !resultArraysGiven(capacity, {area, centreX, centreY, left, top, blobWidth, blobHeight}))
    return kNoData;
  if (!checkReadable("analyzeBlobs", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (const int32_t status = viewUsable(view, image); status != kOk) return status;
    if (*type != CV_8UC1) return int32_t{kUnsupportedType};
    // The area limits are tested as negated comparisons so that a NaN, which fails every
    // comparison, is refused too.
    if ((connectivity != 4 && connectivity != 8) || !(minArea >= 0) || !(maxArea >= minArea) ||
        capacity < 0)
      return int32_t{kBadParameter};

    cv::Mat labels, stats, centroids;
    const int labelCount =
        cv::connectedComponentsWithStats(view, labels, stats, centroids, connectivity, CV_32S);
    // Label 0 is the background.
    std::vector<int> blobs;
    for (int label = 1; label < labelCount; ++label) {
      const int pixels = stats.at<int>(label, cv::CC_STAT_AREA);
      // Both limits are inclusive: with minArea 10 and maxArea 20, regions of 10 and 20 pixels
      // stay, while 9 and 21 are dropped.
      if (pixels >= minArea && pixels <= maxArea) blobs.push_back(label);
    }
    writeResults(blobs.size(), capacity, count, [&](size_t i) {
      const int label = blobs[i];
      area[i] = stats.at<int>(label, cv::CC_STAT_AREA);
      // OpenCV stores centroids as doubles but stats as 32-bit integers, so the element types must
      // differ here.
      centreX[i] = centroids.at<double>(label, 0);
      centreY[i] = centroids.at<double>(label, 1);
      left[i] = stats.at<int>(label, cv::CC_STAT_LEFT);
      top[i] = stats.at<int>(label, cv::CC_STAT_TOP);
      blobWidth[i] = stats.at<int>(label, cv::CC_STAT_WIDTH);
      blobHeight[i] = stats.at<int>(label, cv::CC_STAT_HEIGHT);
    });
    return int32_t{kOk};
  });
}

}  // extern "C"
