#include "writer_backends.h"

#include <algorithm>
#include <opencv2/videoio/registry.hpp>
#include <vector>

#include "frame/video_backends.h"

namespace ocuvex::writer_backends {

namespace {

// OpenCV 4.6's own MJPEG writer stores 4 bytes past its bit buffer when a frame's data ends
// exactly on the buffer's last word; the buffer holds 8 bytes per pixel, so frames that are
// mostly padding to 16 x 16 blocks (1 pixel wide or tall, a few pixels in all) reach it and
// corrupt the host's heap. The Windows library's OpenCV is built with that check mended; the
// system's OpenCV elsewhere is not, and there FFmpeg writes the frame sizes it keeps within its
// buffers.
#if defined(OCUVEX_OPENCV_MJPEG_MENDED)
constexpr bool kMjpegWriterMended = true;
#else
constexpr bool kMjpegWriterMended = false;
#endif

// FFmpeg's scaler (5.1, behind OpenCV 4.6's FFmpeg writer) writes past the picture buffer OpenCV
// allocates for it when a frame of 4 or more lines is narrower than 8 pixels, whatever the codec,
// and narrower than 12 pixels when a grey frame goes to the HuffYUV codec ("HFYU", in any case);
// it aborts hosts. FFmpeg never writes such frames, whatever the host's priorities.
constexpr int kScalerSafeHeight = 4;
constexpr int kScalerSafeWidth = 8;
constexpr int kScalerSafeHuffYuvGreyWidth = 12;

bool isHuffYuv(int fourcc) {
  const int upperCase = ~0x20202020;  // ASCII letters of all four bytes in upper case
  return (fourcc & upperCase) == (cv::VideoWriter::fourcc('H', 'F', 'Y', 'U') & upperCase);
}

bool scalerSafe(int fourcc, int width, int height, bool colour) {
  if (height < kScalerSafeHeight) return true;
  const int safeWidth =
      !colour && isHuffYuv(fourcc) ? kScalerSafeHuffYuvGreyWidth : kScalerSafeWidth;
  return width >= safeWidth;
}

std::vector<cv::VideoCaptureAPIs> usable(int fourcc, int width, int height, bool colour) {
  std::vector<cv::VideoCaptureAPIs> backends =
      video_backends::usable(cv::videoio_registry::getWriterBackends());
  if (!kMjpegWriterMended)
    video_backends::leaveOutUnlessNamed(backends, cv::CAP_OPENCV_MJPEG, "CV_MJPEG");
  if (!scalerSafe(fourcc, width, height, colour))
    backends.erase(std::remove(backends.begin(), backends.end(), cv::CAP_FFMPEG), backends.end());
  return backends;
}

}  // namespace

bool openWriter(cv::VideoWriter& writer, const std::string& path, int fourcc,
                double framesPerSecond, int width, int height, bool colour) {
  for (const cv::VideoCaptureAPIs backend : usable(fourcc, width, height, colour))
    if (writer.open(path, backend, fourcc, framesPerSecond, cv::Size(width, height), colour))
      return true;
  return false;
}

}  // namespace ocuvex::writer_backends
