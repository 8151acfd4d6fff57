// The frame: the only code that touches a host's handles and four values. Every export views its
// images, converts, logs and writes results back through these functions.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <string_view>

#include "ocuvex.h"

namespace ocuvex {

// Status codes, as the exports return them.
enum Status : int32_t {
  kInvalidSettings = OCUVEX_INVALID_SETTINGS,
  kOk = OCUVEX_OK,
  kError = OCUVEX_ERROR,
  kNoData = OCUVEX_NO_DATA,
  kFileWriteError = OCUVEX_FILE_WRITE_ERROR,
  kBadSizeOrMemory = OCUVEX_BAD_SIZE_OR_MEMORY,
  kBadPixelType = OCUVEX_BAD_PIXEL_TYPE,
  kTypeChanged = OCUVEX_TYPE_CHANGED,
  kNotType0 = OCUVEX_NOT_TYPE_0,
  kMaskSize = OCUVEX_MASK_SIZE,
  kNoCamera = OCUVEX_NO_CAMERA,
  kPointOutside = OCUVEX_POINT_OUTSIDE,
  kBadWeight = OCUVEX_BAD_WEIGHT,
  kTypeMismatch = OCUVEX_TYPE_MISMATCH,
  kRectOutside = OCUVEX_RECT_OUTSIDE,
  kMultiChannel = OCUVEX_MULTI_CHANNEL,
  kNoContour = OCUVEX_NO_CONTOUR,
  kSizeMismatch = OCUVEX_SIZE_MISMATCH,
  kNoWriter = OCUVEX_NO_WRITER,
  kNoVideoFile = OCUVEX_NO_VIDEO_FILE,
  kBadHandle = OCUVEX_BAD_HANDLE,
  kBadParameter = OCUVEX_BAD_PARAMETER,
  kUnsupportedType = OCUVEX_UNSUPPORTED_TYPE,
};

// One host image: the four pointers an export receives, in their order.
struct ImageRef {
  ImageHandle* handle;
  int32_t* width;
  int32_t* height;
  PixelType* type;

  // All four pointers are there; an export refuses an image reference with a null one.
  bool complete() const { return handle && width && height && type; }
};

// ---- handles ------------------------------------------------------------------------------
// The one place where addresses and handles meet: the address read as a signed integer of the
// pointer's width, widened to 64 bits; back, only the pointer-sized low part is used.
int64_t handleFromAddress(const void* address);
void* addressFromHandle(int64_t handle);
// Handles are logged as unsigned 64-bit decimal numbers.
std::string handleText(int64_t handle);

// ---- pixel types --------------------------------------------------------------------------
// True for the five types the library allocates and converts (0, 2, 5, 6, 16).
bool isBufferType(int32_t type);
// Bits per pixel of a buffer type; 0 for any other type.
int bitsPerPixel(int32_t type);

// ---- log lines ----------------------------------------------------------------------------
// One diagnostic line on standard output: formatted whole, written in one call and flushed, so
// that lines of concurrent calls never mix. Nothing is written when OCUVEX_LOG held off, 0, false
// or no (any case) at the library's first log line.
void logLine(std::string_view line);
// One line on standard error (never silenced).
void errorLine(std::string_view line);
// A floating-point number as a text stream writes it by default (six significant digits).
std::string numberText(double value);
// A matrix in OpenCV's default text form.
std::string matrixText(const cv::Mat& matrix);

// ---- viewing and writing back ---------------------------------------------------------------
// View a host image as a matrix without copying. Logs "pointer to read from <handle>". A handle
// of 0 gives an empty matrix. The header never owns or frees the host's buffer.
cv::Mat wrapImage(const ImageRef& image);

// Hand a result back into a host image: the new buffer is allocated first and the result copied
// into it, then the old buffer is freed and the four values are written, so the result may be a
// view of the host's own buffer and a failure leaves the host's image as it was.
// Returns kNoData for an empty result, kBadPixelType for a result type outside the five,
// kBadSizeOrMemory when no buffer can be had, else kOk. Logs the free, allocate and view lines.
int32_t storeResult(const cv::Mat& result, const ImageRef& target);

// A result buffer that an operation computes into directly, before it is committed into the host
// image (for operations whose OpenCV call can write into a given matrix of the right size).
class PendingResult {
 public:
  PendingResult() = default;
  PendingResult(const PendingResult&) = delete;
  PendingResult& operator=(const PendingResult&) = delete;
  ~PendingResult();

  // Allocates an uninitialised buffer for rows x cols of type; kOk, kNoData for an empty size,
  // kBadPixelType or kBadSizeOrMemory. Logs nothing.
  int32_t allocate(int rows, int cols, int type);
  // The new buffer as a matrix (valid after a successful allocate).
  cv::Mat& matrix() { return matrix_; }
  // Frees the target's old buffer, writes the four values, logs as storeResult does; kOk.
  int32_t commit(const ImageRef& target);

 private:
  void* buffer_ = nullptr;
  size_t bytes_ = 0;
  cv::Mat matrix_;
};

// Computes a result of rows x cols and type straight into the new buffer, then commits it into
// the target: the write-back then costs no copy. compute(out) receives the new buffer as out; if
// OpenCV placed the result elsewhere (out changed size or type), that result is stored with
// storeResult instead. An empty size has no buffer: compute runs on an empty matrix and its
// result goes to storeResult (kNoData for an empty one); so does a type outside the five, which
// has no buffer either. Statuses and log lines thus stay those of computing first and storing
// after.
template <class Compute>
int32_t computeResult(const ImageRef& target, int rows, int cols, int type, Compute&& compute) {
  if (rows <= 0 || cols <= 0 || !isBufferType(type)) {
    cv::Mat out;
    compute(out);
    return storeResult(out, target);
  }
  PendingResult pending;
  const int32_t status = pending.allocate(rows, cols, type);
  if (status != kOk) return status;
  cv::Mat out = pending.matrix();
  compute(out);
  if (out.data != pending.matrix().data || out.size != pending.matrix().size ||
      out.type() != pending.matrix().type())
    return storeResult(out, target);
  return pending.commit(target);
}

// A working image of rows x cols and any type in one of the calling thread's kept buffers, for an
// operation that computes apart from its input before it writes back: frame after frame of one
// size then reuses the same memory instead of fresh pages. The buffer goes back when the object
// goes. Throws std::bad_alloc when there is no memory.
class ScratchImage {
 public:
  ScratchImage(int rows, int cols, int type);
  ScratchImage(const ScratchImage&) = delete;
  ScratchImage& operator=(const ScratchImage&) = delete;
  ~ScratchImage();

  cv::Mat& matrix() { return matrix_; }

 private:
  void* buffer_ = nullptr;
  size_t bytes_ = 0;
  cv::Mat matrix_;
};

// ---- buffers ------------------------------------------------------------------------------
// allocateMemory and freeMemory as the exports define them (with their log lines).
int32_t allocateBuffer(const ImageRef& image);
int32_t freeBuffer(ImageHandle* handle);

// ---- handle checks ------------------------------------------------------------------------
// Made first by every export, before anything else. Each returns true when the export may go on;
// when it refuses (the export then returns kBadHandle), one line naming the export and the handle
// has gone to standard error.
// An image whose pixels the export reads: handle 0, or a live buffer that its size and type fit.
bool checkReadable(const char* exportName, const ImageRef& image);
// An image the export only replaces: handle 0, or a live buffer.
bool checkReplaceable(const char* exportName, const ImageHandle* handle);
// A capture stream or video writer handle: 0, or a live object of that kind.
bool checkStream(const char* exportName, const int64_t* handle);
bool checkWriter(const char* exportName, const int64_t* handle);
// Capture streams and video writers enter the registry when opened and leave it when released.
void registerStream(const void* stream);
void registerWriter(const void* writer);
void unregisterObject(const void* object);

// False for a view that OpenCV's arithmetic, comparison and statistics kernels do not take: they
// have no entry for 16-bit floats and would call through an empty one. A host's type value may
// name that depth for a buffer it fits; such a call returns kError with nothing changed.
inline bool hasKernels(const cv::Mat& view) { return view.depth() != CV_16F; }

// ---- conversion ---------------------------------------------------------------------------
// Convert between the five pixel types with the library's fixed linear maps. Logs
// "Starting conversion from type <s> to type <t>" (nested conversions log their own). Returns
// the input itself for equal types and an empty matrix for a pair that is not converted; never
// modifies the input.
cv::Mat convertImage(const cv::Mat& input, int32_t targetType);
// The same conversion with its result written into output: in place when output already has the
// input's size and the target type (a result buffer made for it), else OpenCV replaces output.
// Returns output, or as convertImage the input itself for equal types (output then not written)
// and an empty matrix for a pair that is not converted.
cv::Mat convertImage(const cv::Mat& input, int32_t targetType, cv::Mat& output);

// ---- guard --------------------------------------------------------------------------------
// Runs an export body so that no exception leaves the export: any error becomes kError.
template <class Body>
int32_t guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return kError;
  }
}

}  // namespace ocuvex
