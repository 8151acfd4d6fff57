// Video writers held in a host's writer handle, and FourCC codec codes.
#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>

#include "frame/frame.h"
#include "io/writer_backends.h"

using namespace ocuvex;

namespace {

// The object a writer handle names: the writer with the frame layout it was opened for, so that
// frames of another layout are refused before they reach the video backend.
struct FrameWriter {
  cv::VideoWriter writer;
  cv::Size frameSize;
  bool colour = false;
  bool greyAsColour = false;  // grey frames go to the backend as colour frames

  int frameType() const { return colour ? CV_8UC3 : CV_8UC1; }
};

// OpenCV's own Motion JPEG writer (the only one where OpenCV has no FFmpeg, as on Windows) writes
// grey frames as JPEG data that decodes to garbage. Grey frames go to it as colour frames of
// equal channels, which read back as the same grey picture.
bool openFrameWriter(FrameWriter& target, const std::string& path, int32_t code, double fps) {
  const cv::Size size = target.frameSize;
  if (!writer_backends::openWriter(target.writer, path, code, fps, size.width, size.height,
                                   target.colour))
    return false;
  if (target.colour || target.writer.getBackendName() != "CV_MJPEG") return true;
  target.writer.release();
  target.greyAsColour = true;
  return writer_backends::openWriter(target.writer, path, code, fps, size.width, size.height, true);
}

// FourCC -1 asks for a codec dialog. This OpenCV has none on any system (on Linux its backend
// prints its whole codec list to standard output and fails), so the request is refused here.
constexpr int32_t kCodecDialog = -1;

FrameWriter* writerOf(WriterHandle writer) {
  return static_cast<FrameWriter*>(addressFromHandle(writer));
}

void releaseWriter(WriterHandle* writer) {
  unregisterObject(writerOf(*writer));
  delete writerOf(*writer);  // releasing the writer finishes its file
  *writer = 0;
}

// The first four bytes of the text, first character lowest; bytes after a shorter text's end
// count as 0 and are never read.
int32_t fourCCCode(const char* text) {
  if (std::strcmp(text, "0") == 0) return 0;
  if (std::strcmp(text, "-1") == 0) return kCodecDialog;
  uint32_t code = 0;
  for (int i = 0; i < 4 && text[i] != '\0'; ++i)
    code |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  return static_cast<int32_t>(code);
}

}  // namespace

extern "C" {

int32_t openVideoWriter(WriterHandle* writer, const char* path, const char* fourcc,
                        int32_t framesPerSecond, const int32_t* frameWidth,
                        const int32_t* frameHeight, int32_t isColour) {
  if (!writer || !path || !fourcc || !frameWidth || !frameHeight) return kNoData;
  if (!checkWriter("openVideoWriter", writer)) return kBadHandle;
  return guarded([&]() -> int32_t {
    auto created = std::make_unique<FrameWriter>();
    releaseWriter(writer);
    const int32_t code = fourCCCode(fourcc);
    if (code == kCodecDialog) return kNoWriter;
    const cv::Size size(*frameWidth, *frameHeight);
    // Some backends accept an empty frame size, which no frame could ever match.
    if (size.width <= 0 || size.height <= 0) return kNoWriter;
    created->frameSize = size;
    created->colour = isColour != 0;
    if (!openFrameWriter(*created, path, code, framesPerSecond)) return kNoWriter;
    registerWriter(created.get());
    *writer = handleFromAddress(created.release());
    return kOk;
  });
}

int32_t writeImageToVideoWriter(const WriterHandle* writer, ImageHandle* handle, int32_t* width,
                                int32_t* height, PixelType* type) {
  const ImageRef image{handle, width, height, type};
  if (!writer || !image.complete()) return kNoData;
  if (!checkWriter("writeImageToVideoWriter", writer) ||
      !checkReadable("writeImageToVideoWriter", image))
    return kBadHandle;
  return guarded([&]() -> int32_t {
    const cv::Mat frame = wrapImage(image);
    if (frame.empty()) return kNoData;
    FrameWriter* target = writerOf(*writer);
    if (!target) return kNoWriter;
    // The backend drops a frame of another layout without saying so; refuse it visibly.
    if (frame.size() != target->frameSize) return kSizeMismatch;
    if (frame.type() != target->frameType()) return kTypeMismatch;
    if (target->greyAsColour) {
      cv::Mat colourFrame;
      cv::cvtColor(frame, colourFrame, cv::COLOR_GRAY2BGR);
      target->writer.write(colourFrame);
    } else {
      target->writer.write(frame);
    }
    return kOk;
  });
}

int32_t closeVideoWriter(WriterHandle* writer) {
  if (!writer) return kNoData;
  if (!checkWriter("closeVideoWriter", writer)) return kBadHandle;
  return guarded([&]() -> int32_t {
    releaseWriter(writer);
    return kOk;
  });
}

int32_t fourCCStringToInt(const char* text, int32_t* code) {
  if (!text || !code) return kNoData;
  return guarded([&]() -> int32_t {
    *code = fourCCCode(text);
    return kOk;
  });
}

int32_t fourCCIntToString(char* buffer, const int32_t* code) {
  if (!buffer || !code) return kNoData;
  return guarded([&]() -> int32_t {
    char bytes[4] = {0, 0, 0, 0};
    if (*code == 0) {
      bytes[0] = '0';
    } else if (*code == kCodecDialog) {
      bytes[0] = '-';
      bytes[1] = '1';
    } else {
      const uint32_t packed = static_cast<uint32_t>(*code);
      for (int i = 0; i < 4; ++i) {
        const char byte = static_cast<char>((packed >> (8 * i)) & 0xFF);
        if (byte == '\0') break;  // the text ends at its first zero byte
        bytes[i] = byte;
      }
    }
    std::memcpy(buffer, bytes, sizeof bytes);
    return kOk;
  });
}

}  // extern "C"
