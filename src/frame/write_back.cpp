// Viewing host images and writing results back into them.
#include <new>

#include "frame.h"
#include "host_buffers.h"
#include "log_lines.h"
#include "recycling.h"
#include "registry.h"

namespace ocuvex {

// Wraps host pixels as matrices without copying them, and puts results into buffers that the host
// image takes over. A result is allocated and filled first, and only commit frees the target's old
// pixels, so a failed allocation leaves the target untouched. Until commit, the pending object
// owns its buffer.
cv::Mat wrapImage(const ImageRef& image) {
  const int64_t handle = *image.handle;
  logView(handle);
  if (handle == 0) return cv::Mat();
  const int type = *image.type & CV_MAT_TYPE_MASK;
  // Rows are packed without padding: 5 pixels of CV_8UC3 make a step of 15 bytes.
  const size_t step = static_cast<size_t>(*image.width) * CV_ELEM_SIZE(type);
  return cv::Mat(*image.height, *image.width, type, addressFromHandle(handle), step);
}

PendingResult::~PendingResult() { recycling::giveBack(buffer_, bytes_); }

int32_t PendingResult::allocate(int rows, int cols, int type) {
  if (rows <= 0 || cols <= 0) return kNoData;
  if (!isBufferType(type)) return kBadPixelType;
  const int64_t bytes = bufferBytes(cols, rows, type);
  if (bytes < 0) return kBadSizeOrMemory;
  bytes_ = static_cast<size_t>(bytes);
  buffer_ = recycling::take(bytes_);
  if (!buffer_) return kBadSizeOrMemory;
  matrix_ = cv::Mat(rows, cols, type, buffer_);
  return kOk;
}

int32_t PendingResult::commit(const ImageRef& target) {
  freeBuffer(target.handle);
  *target.width = matrix_.cols;
  *target.height = matrix_.rows;
  *target.type = matrix_.type();
  *target.handle = handleFromAddress(buffer_);
  registry::add(registry::Kind::Buffer, buffer_, matrix_.total() * matrix_.elemSize());
  // Ownership has passed to the target, so the destructor must not give this buffer back.
  buffer_ = nullptr;
  logAllocation(*target.width, *target.height, *target.type, *target.handle);
  logView(*target.handle);
  return kOk;
}

int32_t storeResult(const cv::Mat& result, const ImageRef& target) {
  if (result.empty()) return kNoData;
  PendingResult pending;
  const int32_t status = pending.allocate(result.rows, result.cols, result.type());
  if (status != kOk) return status;
  // Copying before commit matters because the result may be a view of the pixels commit frees.
  result.copyTo(pending.matrix());
  return pending.commit(target);
}

ScratchImage::ScratchImage(int rows, int cols, int type) {
  // Widened before multiplying: 50000 x 50000 would overflow an int.
  bytes_ = static_cast<size_t>(rows) * static_cast<size_t>(cols) * CV_ELEM_SIZE(type);
  buffer_ = recycling::take(bytes_);
  if (!buffer_) throw std::bad_alloc();
  matrix_ = cv::Mat(rows, cols, type, buffer_);
}

ScratchImage::~ScratchImage() { recycling::giveBack(buffer_, bytes_); }

}  // namespace ocuvex
