// Shape matching: every place where a model's outline appears, turned and scaled, with its pose
// to a fraction of a pixel.
#include "measure/shape.h"

#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame/frame.h"
#include "frame/parameters.h"
#include "frame/results.h"

using namespace ocuvex;

namespace {

// Refuses bad arguments with a status first, then turns both pictures grey, builds a model from
// the smaller one, searches the other for it and writes five doubles for each place reported. The
// pointer checks must stay ahead of the rest, since the later checks read the types and sizes
// through those pointers.
constexpr std::initializer_list<PixelType> kShapeTypes = {OCUVEX_GREY8, OCUVEX_BGR8};

// A one-channel view comes back as a header on the same pixels, not a copy, so the result must not
// outlive the image or be written to.
cv::Mat greyOf(const cv::Mat& view) {
  if (view.channels() == 1) return view;
  cv::Mat grey;
  cv::cvtColor(view, grey, cv::COLOR_BGR2GRAY);
  return grey;
}

}  // namespace

extern "C" {

int32_t findShape(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  ImageHandle* modelHandle, int32_t* modelWidth, int32_t* modelHeight,
                  PixelType* modelType, double angleStart, double angleExtent, double scaleMin,
                  double scaleMax, double minScore, int32_t polarity, int32_t capacity,
                  double* poses, int32_t* count) {
  const ImageRef image{handle, width, height, type};
  const ImageRef model{modelHandle, modelWidth, modelHeight, modelType};
  if (!image.complete() || !model.complete() || !count || !resultArraysGiven(capacity, {poses}))
    return kNoData;
  if (!checkReadable("findShape", image) || !checkReadable("findShape", model)) return kBadHandle;
  if (const int32_t refused = typeRefusal(*type, kShapeTypes)) return refused;
  if (const int32_t refused = typeRefusal(*modelType, kShapeTypes)) return refused;
  // Sizes are compared unscaled: a model 100 wide is refused on a picture 80 wide even when
  // scaleMax is 0.5.
  if (*modelWidth < 8 || *modelHeight < 8 || *modelWidth > *width || *modelHeight > *height)
    return kBadParameter;
  // The ranges are tested as negated conditions so that NaN, which fails every comparison, is
  // refused too; angleStart has no range and needs its own test.
  if (!finiteNumber(angleStart) || !(angleExtent >= 0 && angleExtent <= 360)) return kBadParameter;
  if (!(scaleMin > 0 && scaleMin <= scaleMax && scaleMax <= 4)) return kBadParameter;
  if (!(minScore > 0 && minScore <= 1)) return kBadParameter;
  if (!within(polarity, OCUVEX_SHAPE_POLARITY_SAME, OCUVEX_SHAPE_POLARITY_EACH) || capacity < 0)
    return kBadParameter;
  if (!hasPixels(image) || !hasPixels(model)) return kNoData;
  return guarded([&] {
    const cv::Mat picture = greyOf(wrapImage(image));
    // scaleMin limits the pyramid's depth: an 80 x 60 model at 0.5 has a smaller side of 30, which
    // halves to 15 but not to 7.5 (the least is 10), so at most two levels.
    const shape::Model shapeModel = shape::buildModel(greyOf(wrapImage(model)), scaleMin);
    if (shapeModel.levels.empty()) {
      errorLine("findShape: the model has too few edge points to be found (a flat picture)");
      return int32_t{kBadParameter};
    }
    const std::vector<shape::Pose> found = shape::findPoses(
        picture, shapeModel, {angleStart, angleExtent, scaleMin, scaleMax, minScore, polarity});
    writeResults(found.size(), capacity, count, [&](size_t i) {
      const shape::Pose& pose = found[i];
      // capacity counts poses, not doubles: pose 2 starts at poses[10], and the array needs 5 *
      // capacity elements.
      double* out = poses + 5 * i;
      out[0] = pose.x, out[1] = pose.y, out[2] = pose.angle, out[3] = pose.scale;
      out[4] = pose.score;
    });
    return int32_t{kOk};
  });
}

}  // extern "C"
