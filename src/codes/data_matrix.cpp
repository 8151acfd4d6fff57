// Data Matrix through libdmtx: reading within a bounded time, and the modules of a new code.
#include <dmtx.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "codes/codes.h"

namespace ocuvex::codes {
namespace {

// libdmtx tries a region at every edge it meets: on a large, busy picture that takes seconds, so
// the whole search stops at this bound (the codes found by then are kept), and the search of any
// one part of the picture at the second.
constexpr long kSearchMilliseconds = 2000;
constexpr long kPartMilliseconds = 200;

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
// the searched picture's coordinates. libdmtx counts rows from the bottom of the (shrunk) picture
// up, and a shrunk pixel stands for the shrink x shrink pixels it was sampled from.
cv::Point2d cornerOf(const DmtxRegion& region, double u, double v, int rows, int shrink) {
  DmtxVector2 point{u, v};
  dmtxMatrix3VMultiplyBy(&point, const_cast<DmtxRegion&>(region).fit2raw);
  return {point.X * shrink + (shrink - 1) / 2.0,
          (rows / shrink - 1 - point.Y) * shrink + (shrink - 1) / 2.0};
}

// The first code libdmtx finds in a part of the picture whose top left is at `at`, reading every
// pixel or every `shrink`-th one each way, if it finds one before the deadline.
std::optional<Code> firstIn(const cv::Mat& part, cv::Point at, int shrink, DmtxTime& deadline) {
  const cv::Mat pixels = part.isContinuous() ? part : part.clone();
  // libdmtx only reads the pixels it is given (it caches its own marks apart).
  std::unique_ptr<DmtxImage, ImageDeleter> image(dmtxImageCreate(
      const_cast<unsigned char*>(pixels.data), pixels.cols, pixels.rows, DmtxPack8bppK));
  if (!image) throw std::bad_alloc();
  std::unique_ptr<DmtxDecode, DecodeDeleter> decode(dmtxDecodeCreate(image.get(), shrink));
  if (!decode) throw std::bad_alloc();
  for (;;) {
    std::unique_ptr<DmtxRegion, RegionDeleter> region(dmtxRegionFindNext(decode.get(), &deadline));
    if (!region) return std::nullopt;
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
    for (int i = 0; i < 4; ++i) {
      const cv::Point2d p = cornerOf(*region, corners[i][0], corners[i][1], pixels.rows, shrink);
      code.corners[2 * i] = p.x + at.x;
      code.corners[2 * i + 1] = p.y + at.y;
    }
    return code;
  }
}

// A code found painted over in white, so that no later search finds it again.
void paintOut(cv::Mat& picture, const Code& code) {
  cv::fillConvexPoly(picture, outlineOf(code, 1.2), cv::Scalar(255));
}

// True for a patch whose edges nearly all run one way, as a barcode's bars do at any angle (a
// Data Matrix code has as many edges across as along).
bool oneWay(const cv::Mat& patch) {
  cv::Mat gx, gy;
  cv::Sobel(patch, gx, CV_32F, 1, 0);
  cv::Sobel(patch, gy, CV_32F, 0, 1);
  const double xx = gx.dot(gx), yy = gy.dot(gy), xy = gx.dot(gy);
  if (xx + yy <= 0) return false;
  return std::sqrt((xx - yy) * (xx - yy) + 4 * xy * xy) / (xx + yy) > 0.7;
}

// Where a Data Matrix code may be, in a picture reduced `level` times: patches dense with strong
// edges between light and dark (modules of two to four pixels make an edge every few pixels each
// way), of at least 10 x 10 such modules, not much longer than wide, filling most of their
// turned box. Smooth ground and long straight edges, the bulk of a photograph, are left out.
// The parts are given in the full picture's pixels, with room for the quiet zone.
std::vector<cv::Rect> candidates(const cv::Mat& reduced, int level, cv::Size full) {
  constexpr int kSmallest = 20;  // pixels of the reduced picture
  cv::Mat gradient, edges, dense;
  cv::morphologyEx(reduced, gradient, cv::MORPH_GRADIENT, cv::Mat());
  cv::threshold(gradient, edges, 48, 1, cv::THRESH_BINARY);
  cv::boxFilter(edges, dense, CV_32F, cv::Size(9, 9));
  cv::Mat mask = dense > 0.35;
  cv::morphologyEx(mask, mask, cv::MORPH_CLOSE,
                   cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7)));
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  std::vector<cv::Rect> parts;
  for (const auto& contour : contours) {
    const cv::RotatedRect turned = cv::minAreaRect(contour);
    const float shorter = std::min(turned.size.width, turned.size.height);
    const float longer = std::max(turned.size.width, turned.size.height);
    if (shorter < kSmallest || longer > 4 * shorter) continue;
    if (cv::contourArea(contour) < 0.5 * turned.size.area()) continue;
    const cv::Rect box = cv::boundingRect(contour);
    if (oneWay(reduced(box))) continue;
    const int margin = 4 + std::max(box.width, box.height) / 6;
    const cv::Rect part((box.x - margin) * level, (box.y - margin) * level,
                        (box.width + 2 * margin) * level, (box.height + 2 * margin) * level);
    parts.push_back(part & cv::Rect(cv::Point(0, 0), full));
  }
  return parts;
}

}  // namespace

std::vector<Code> readDataMatrix(const cv::Mat& grey) {
  // libdmtx tries a region at every edge it meets, which on a photograph is nearly everywhere:
  // it is run only on the parts where a code may be, looked for at four reductions so that
  // modules of 2 to 64 pixels each stand out at one of them. A part found at a reduction of 4
  // or 8 is searched shrunk by half that (its modules stay 4 pixels and more).
  std::vector<Code> found;
  DmtxTime deadline = dmtxTimeAdd(dmtxTimeNow(), kSearchMilliseconds);
  cv::Mat rest = grey.clone(), reduced;
  for (int level = 1; level <= 8; level *= 2) {
    const cv::Size size(grey.cols / level, grey.rows / level);
    if (std::min(size.width, size.height) < 20) break;
    cv::resize(rest, reduced, size, 0, 0, cv::INTER_AREA);
    for (const cv::Rect& part : candidates(reduced, level, grey.size())) {
      if (dmtxTimeExceeded(deadline)) return found;
      // A part that holds no code can still keep libdmtx busy long: each has its own bound. A
      // part with room for more than one code is searched again with each code found painted
      // out.
      DmtxTime bound = dmtxTimeAdd(dmtxTimeNow(), kPartMilliseconds);
      if (bound.sec > deadline.sec || (bound.sec == deadline.sec && bound.usec > deadline.usec))
        bound = deadline;
      const int shrink = std::max(1, level / 2);
      while (std::optional<Code> code = firstIn(rest(part), part.tl(), shrink, bound)) {
        paintOut(rest, *code);
        const double area = cv::boundingRect(outlineOf(*code, 1.2)).area();
        found.push_back(std::move(*code));
        if (part.area() < 3 * area) break;
      }
    }
  }
  return found;
}

std::vector<cv::Point> outlineOf(const Code& code, double factor) {
  cv::Point2d centre(0, 0);
  for (int i = 0; i < 4; ++i)
    centre += cv::Point2d(code.corners[2 * i], code.corners[2 * i + 1]) / 4;
  std::vector<cv::Point> outline;
  for (int i = 0; i < 4; ++i) {
    const cv::Point2d corner(code.corners[2 * i], code.corners[2 * i + 1]);
    const cv::Point2d beyond = centre + (corner - centre) * factor;
    outline.emplace_back(cvRound(beyond.x), cvRound(beyond.y));
  }
  return outline;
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
