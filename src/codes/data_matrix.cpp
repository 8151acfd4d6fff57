// Data Matrix through libdmtx: reading within a bounded time, and the modules of a new code.
#include <dmtx.h>

#include <memory>

#include "codes/codes.h"

namespace ocuvex::codes {
namespace {

// libdmtx tries a region at every edge it meets: on a large, busy picture that takes seconds, so
// the whole search stops at this bound (the codes found by then are kept).
constexpr long kSearchMilliseconds = 2000;

struct ImageDeleter {
  void operator()(DmtxImage* image) const { dmtxImageDestroy(&image); }
};
struct DecodeDeleter {
  void operator()(DmtxDecode* decode) const { dmtxDecodeDestroy(&decode); }
};
struct RegionDeleter {
  void operator()(DmtxRegion* region) const { dmtxRegionDestroy(&region); }
};
struct MessageDeleter {
  void operator()(DmtxMessage* message) const { dmtxMessageDestroy(&message); }
};
struct EncodeDeleter {
  void operator()(DmtxEncode* encode) const { dmtxEncodeDestroy(&encode); }
};

// A point of the symbol's own square (0..1 each way, the finder's corner at the origin) in
// image coordinates. libdmtx counts rows from the bottom of the image up.
void cornerOf(const DmtxRegion& region, double u, double v, int rows, double* xy) {
  DmtxVector2 point{u, v};
  dmtxMatrix3VMultiplyBy(&point, const_cast<DmtxRegion&>(region).fit2raw);
  xy[0] = point.X;
  xy[1] = rows - 1 - point.Y;
}

}  // namespace

std::vector<Code> readDataMatrix(const cv::Mat& grey) {
  std::vector<Code> found;
  const cv::Mat pixels = grey.isContinuous() ? grey : grey.clone();
  // libdmtx only reads the pixels it is given (it caches its own marks apart).
  std::unique_ptr<DmtxImage, ImageDeleter> image(dmtxImageCreate(
      const_cast<unsigned char*>(pixels.data), pixels.cols, pixels.rows, DmtxPack8bppK));
  if (!image) throw std::bad_alloc();
  std::unique_ptr<DmtxDecode, DecodeDeleter> decode(dmtxDecodeCreate(image.get(), 1));
  if (!decode) throw std::bad_alloc();
  DmtxTime deadline = dmtxTimeAdd(dmtxTimeNow(), kSearchMilliseconds);
  for (;;) {
    std::unique_ptr<DmtxRegion, RegionDeleter> region(dmtxRegionFindNext(decode.get(), &deadline));
    if (!region) break;
    std::unique_ptr<DmtxMessage, MessageDeleter> message(
        dmtxDecodeMatrixRegion(decode.get(), region.get(), DmtxUndefined));
    if (!message) continue;
    Code code;
    code.kind = OCUVEX_CODE_DATA_MATRIX;
    code.data.assign(reinterpret_cast<const char*>(message->output),
                     static_cast<size_t>(message->outputIdx));
    // Clockwise from the top left of the upright symbol, whose finder runs down its left side
    // and along its bottom.
    const double corners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
      cornerOf(*region, corners[i][0], corners[i][1], pixels.rows, &code.corners[2 * i]);
    found.push_back(std::move(code));
  }
  return found;
}

std::optional<cv::Mat> dataMatrixModules(const std::string& text) {
  std::unique_ptr<DmtxEncode, EncodeDeleter> encode(dmtxEncodeCreate());
  if (!encode) throw std::bad_alloc();
  // One pixel per module, no margin: the caller scales and frames the symbol.
  dmtxEncodeSetProp(encode.get(), DmtxPropPixelPacking, DmtxPack8bppK);
  dmtxEncodeSetProp(encode.get(), DmtxPropModuleSize, 1);
  dmtxEncodeSetProp(encode.get(), DmtxPropMarginSize, 0);
  dmtxEncodeSetProp(encode.get(), DmtxPropSizeRequest, DmtxSymbolSquareAuto);
  std::string bytes = text;
  if (dmtxEncodeDataMatrix(encode.get(), static_cast<int>(bytes.size()),
                           reinterpret_cast<unsigned char*>(bytes.data())) != DmtxPass)
    return std::nullopt;
  const DmtxImage* symbol = encode->image;
  const int width = dmtxImageGetProp(const_cast<DmtxImage*>(symbol), DmtxPropWidth);
  const int height = dmtxImageGetProp(const_cast<DmtxImage*>(symbol), DmtxPropHeight);
  cv::Mat modules(height, width, CV_8UC1);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      int value = 0;
      // libdmtx counts rows from the bottom up.
      dmtxImageGetPixelValue(const_cast<DmtxImage*>(symbol), c, height - 1 - r, 0, &value);
      modules.at<uint8_t>(r, c) = value < 128 ? 1 : 0;
    }
  return modules;
}

}  // namespace ocuvex::codes
