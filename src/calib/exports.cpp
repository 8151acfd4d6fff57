// The calibration exports: the interactive calibration and undistortion with its camera model.
#include <opencv2/calib3d.hpp>

#include "frame/frame.h"
#include "run.h"
#include "undistort_maps.h"
#include "window.h"

using namespace ocuvex;

namespace {

// OpenCV computes garbage or raises for a camera matrix with non-finite values or no inverse.
bool usableModel(const cv::Mat& cameraMatrix, const cv::Mat& distCoeffs) {
  return cv::checkRange(cameraMatrix) && cv::checkRange(distCoeffs) &&
         cv::determinant(cameraMatrix) != 0;
}

}  // namespace

int32_t calibrateCamera(int32_t camera, const char* outputFile, const char* pattern,
                        int32_t boardWidth, int32_t boardHeight, double* cameraMatrix,
                        double* distortionCoefficients, double* averageError, int32_t autoRun,
                        int32_t frameCount, int32_t delay, int32_t zeroTangentDist,
                        int32_t fixPrincipalPoint, int32_t aspectRatio) {
  if (!outputFile || !pattern || !cameraMatrix || !distortionCoefficients || !averageError) {
    return kNoData;
  }
  return guarded([&] {
    calib::CalibrationRequest request;
    request.camera = camera;
    request.outputFile = outputFile;
    request.pattern = pattern;
    request.boardWidth = boardWidth;
    request.boardHeight = boardHeight;
    request.automaticRun = autoRun != 0;
    request.frameCount = frameCount;
    request.delay = delay;
    request.zeroTangentDist = zeroTangentDist != 0;
    request.fixPrincipalPoint = fixPrincipalPoint != 0;
    request.aspectRatio = aspectRatio;
    calib::HighguiWindow window;
    return int32_t{calib::runCalibration(request, window,
                                         {cameraMatrix, distortionCoefficients, averageError})};
  });
}

int32_t undistort(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  const double* cameraMatrix, const double* distortionCoefficients) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !cameraMatrix || !distortionCoefficients) return kNoData;
  if (!checkReadable("undistort", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (view.empty()) return int32_t{kNoData};
    const cv::Mat camera = cv::Mat(3, 3, CV_64F, const_cast<double*>(cameraMatrix)).clone();
    const cv::Mat coefficients =
        cv::Mat(5, 1, CV_64F, const_cast<double*>(distortionCoefficients)).clone();
    if (!usableModel(camera, coefficients)) return int32_t{kError};
    // The same matrix as the new camera matrix keeps the model's focal lengths and centre. The
    // maps of a model and size used lately come from the cache; the remap gives exactly what
    // OpenCV's undistort gives, straight into the new buffer.
    const std::shared_ptr<const calib::UndistortMaps> maps =
        calib::undistortMaps(camera, coefficients, view.size());
    return computeResult(image, view.rows, view.cols, view.type(), [&](cv::Mat& result) {
      calib::undistortWithMaps(view, *maps, result);
      logLine("cameraMatrix from undistort: " + matrixText(camera));
      logLine("distCoeffs from undistort: " + matrixText(coefficients));
    });
  });
}
