// Blobs: the connected regions of non-zero pixels with their size, centre and bounding box, and
// the features a blob tool gives from each one's outline and moments.
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"
#include "frame/results.h"

using namespace ocuvex;

namespace {

// The labelled components whose pixel count is in [minArea, maxArea], in OpenCV's label order
// (label 0, the background, is never a blob).
struct Components {
  // The label is the row index into stats (int) and centroids (double), background row 0 included;
  // labels is an int image of the view's size holding each pixel's label.
  cv::Mat labels, stats, centroids;
  // Holds labels, not positions: kept[i] has to be looked up before stats or centroids are read
  // for result i.
  std::vector<int> kept;
};

Components componentsOf(const cv::Mat& view, int32_t connectivity, double minArea,
                        double maxArea) {
  Components c;
  // The count includes the background, so an image of zeros gives 1 and the loop below never runs.
  const int labelCount = cv::connectedComponentsWithStats(view, c.labels, c.stats, c.centroids,
                                                          connectivity, CV_32S);
  for (int label = 1; label < labelCount; ++label) {
    const int pixels = c.stats.at<int>(label, cv::CC_STAT_AREA);
    // Both bounds are inclusive: minArea 10 with maxArea 10 keeps blobs of exactly 10 pixels.
    if (pixels >= minArea && pixels <= maxArea) c.kept.push_back(label);
  }
  return c;
}

// The 14 features of one component (OCUVEX_BLOB_FEATURES), from its own mask: the outer contour's
// closed length, the holes' contours (cv::RETR_CCOMP puts them on the second level), the
// ellipse of the same second moments.
void blobFeatures(const Components& c, int label, double* f) {
  const cv::Rect box(c.stats.at<int>(label, cv::CC_STAT_LEFT),
                     c.stats.at<int>(label, cv::CC_STAT_TOP),
                     c.stats.at<int>(label, cv::CC_STAT_WIDTH),
                     c.stats.at<int>(label, cv::CC_STAT_HEIGHT));
  // Other blobs that reach into the same box become 0 here. Coordinates are now relative to the
  // box, which changes neither contour lengths nor central moments; the centre is taken from the
  // full-image centroids instead.
  const cv::Mat mask = c.labels(box) == label;
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  // Contours run through pixel centres, so a solid 10 x 4 block has perimeter 2 * (9 + 3) = 24 and
  // a single pixel has 0.
  cv::findContours(mask, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
  double perimeter = 0, holes = 0;
  for (size_t i = 0; i < contours.size(); ++i) {
    // Element 3 is the parent's index, -1 for an outer contour.
    if (hierarchy[i][3] >= 0)
      holes += 1;
    else
      perimeter += cv::arcLength(contours[i], true);
  }
  const double area = c.stats.at<int>(label, cv::CC_STAT_AREA);
  // The binary flag counts each 255 in the mask as 1, so the moments are in pixels and dividing by
  // the pixel count gives variances.
  const cv::Moments m = cv::moments(mask, true);
  const double a = m.mu20 / area, b = m.mu11 / area, d = m.mu02 / area;
  // The variances along the ellipse's axes are middle + reach and middle - reach, the eigenvalues
  // of [a b; b d]. A solid 10 x 4 block has a = 8.25, b = 0, d = 1.25, so middle 4.75, reach 3.5,
  // and full axes 4 * sqrt(8.25) = 11.49 and 4 * sqrt(1.25) = 4.47.
  const double middle = (a + d) / 2, reach = std::hypot((a - d) / 2, b);
  const cv::Size size = c.labels.size();
  // The order is the layout callers index by. Roundness is 0 where the perimeter is 0 and can
  // exceed 1 for tiny blobs: 2 x 2 pixels give 3.14. The angle lies within -90 to 90 degrees, with
  // y pointing down. The clamp keeps rounding on a one-pixel-wide line from putting a negative
  // number under the root. br() is exclusive, so equality with the image size means the last
  // column or row is touched.
  const double values[OCUVEX_BLOB_FEATURES] = {
      area,
      c.centroids.at<double>(label, 0),
      c.centroids.at<double>(label, 1),
      static_cast<double>(box.x),
      static_cast<double>(box.y),
      static_cast<double>(box.width),
      static_cast<double>(box.height),
      perimeter,
      perimeter > 0 ? 4 * CV_PI * area / (perimeter * perimeter) : 0,
      0.5 * std::atan2(2 * m.mu11, m.mu20 - m.mu02) * 180 / CV_PI,
      4 * std::sqrt(middle + reach),
      4 * std::sqrt(std::max(0.0, middle - reach)),
      box.x == 0 || box.y == 0 || box.br().x == size.width || box.br().y == size.height ? 1.0
                                                                                          : 0.0,
      holes};
  std::copy(values, values + OCUVEX_BLOB_FEATURES, f);
}

// The checks analyzeBlobs and measureBlobs share, in their order: the type, then the parameters.
int32_t requestStatus(PixelType type, int32_t connectivity, double minArea, double maxArea,
                      int32_t capacity) {
  if (type != CV_8UC1) return kUnsupportedType;
  // The negated comparisons also refuse NaN, which a plain minArea < 0 would let through.
  if ((connectivity != 4 && connectivity != 8) || !(minArea >= 0) || !(maxArea >= minArea) ||
      capacity < 0)
    return kBadParameter;
  return kOk;
}

}  // namespace

extern "C" {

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
    if (const int32_t status = requestStatus(*type, connectivity, minArea, maxArea, capacity);
        status != kOk)
      return status;

    // Runs only after the checks above, since the labelling needs a one-channel 8-bit image and a
    // connectivity of 4 or 8.
    const Components c = componentsOf(view, connectivity, minArea, maxArea);
    const cv::Mat &stats = c.stats, &centroids = c.centroids;
    // The size passed is that of all kept blobs, whatever the capacity; i indexes the caller's
    // arrays, label the rows of OpenCV's tables.
    writeResults(c.kept.size(), capacity, count, [&](size_t i) {
      const int label = c.kept[i];
      area[i] = stats.at<int>(label, cv::CC_STAT_AREA);
      centreX[i] = centroids.at<double>(label, 0);
      centreY[i] = centroids.at<double>(label, 1);
      left[i] = stats.at<int>(label, cv::CC_STAT_LEFT);
      top[i] = stats.at<int>(label, cv::CC_STAT_TOP);
      blobWidth[i] = stats.at<int>(label, cv::CC_STAT_WIDTH);
      blobHeight[i] = stats.at<int>(label, cv::CC_STAT_HEIGHT);
    });
    // The lambda's return type is deduced, so this has to match the int32_t of the status returns
    // above.
    return int32_t{kOk};
  });
}

int32_t measureBlobs(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                     int32_t connectivity, double minArea, double maxArea, int32_t capacity,
                     double* features, int32_t* count) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !count || !resultArraysGiven(capacity, {features})) return kNoData;
  if (!checkReadable("measureBlobs", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (const int32_t status = viewUsable(view, image); status != kOk) return status;
    if (const int32_t status = requestStatus(*type, connectivity, minArea, maxArea, capacity);
        status != kOk)
      return status;

    // The same selection as in analyzeBlobs, so for equal image and parameters index i means the
    // same blob in both results.
    const Components c = componentsOf(view, connectivity, minArea, maxArea);
    writeResults(c.kept.size(), capacity, count, [&](size_t i) {
      // Each blob fills one row of consecutive doubles: with 14 features, blob 2 starts at
      // features[28].
      blobFeatures(c, c.kept[i], features + i * OCUVEX_BLOB_FEATURES);
    });
    return int32_t{kOk};
  });
}

}  // extern "C"
