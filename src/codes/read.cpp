// Reading codes: every barcode and 2-D code of an image, by ZBar (QR and the one-dimensional
// formats) and libdmtx (Data Matrix), in the library's order.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "codes/codes.h"
#include "frame/frame.h"
#include "frame/results.h"

using namespace ocuvex;
using namespace ocuvex::codes;

namespace ocuvex::codes {

namespace {

// The length of the UTF-8 sequence that starts at text[i], or 0 where none does (a stray
// continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF, a cut sequence).
size_t sequenceAt(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

bool validUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = sequenceAt(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string asUtf8(const std::string& bytes) {
  if (validUtf8(bytes)) return bytes;
  std::string text;
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | (b >> 6));
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

size_t utf8Fit(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text.size();
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace ocuvex::codes

namespace {

// The whole call stops searching for Data Matrix codes after this, keeping those found.
constexpr auto kSearchTime = std::chrono::milliseconds(2000);

// The decoders need two or three pixels per module: a small image in which nothing was found (a
// code written with modules of one pixel) is read again with each pixel repeated, up to 4 times
// each way, until its longer side reaches 512 pixels.
int enlargement(cv::Size size) {
  constexpr int kReadSide = 512, kMostTimes = 4;
  const int side = std::max(size.width, size.height);
  return std::clamp((kReadSide + side - 1) / side, 1, kMostTimes);
}

// Every code in a grey picture: ZBar's scans and the search for Data Matrix finders run side by
// side on OpenCV's threads, then libdmtx decodes the finders no other code covers (a QR code's or
// a barcode's modules can look like one), those on threads too. A code that several scans read
// (overlapping outlines, the same format; a line across part of a code of no fixed length reads
// a shorter text) is given once: its text as the first scan read it, its corners from the scan
// of the same text whose lines crossed it most squarely.
std::vector<Code> codesIn(const cv::Mat& grey, int32_t wanted, Deadline deadline) {
  const std::vector<ZbarScan> scans = zbarScans(wanted);
  const bool dataMatrix = (wanted & OCUVEX_CODE_DATA_MATRIX) != 0;
  const int jobs = static_cast<int>(scans.size()) + (dataMatrix ? 1 : 0);
  std::vector<std::vector<Code>> read(scans.size());
  std::vector<DataMatrixCandidate> candidates;
  cv::parallel_for_(cv::Range(0, jobs), [&](const cv::Range& range) {
    for (int i = range.start; i < range.end; ++i) {
      if (i < static_cast<int>(scans.size()))
        read[i] = readWithZbar(grey, scans[i]);
      else
        candidates = dataMatrixCandidates(grey);
    }
  });
  std::vector<Code> found;
  for (const std::vector<Code>& job : read)
    for (const Code& code : job) {
      const auto known = std::find_if(found.begin(), found.end(), [&](const Code& other) {
        return other.kind == code.kind && overlap(other, code);
      });
      if (known == found.end())
        found.push_back(code);
      else if (code.data == known->data && code.skew < known->skew)
        known->corners = code.corners, known->skew = code.skew;
    }
  if (dataMatrix) {
    const std::vector<Code> matrices = readDataMatrix(grey, candidates, found, deadline);
    found.insert(found.end(), matrices.begin(), matrices.end());
  }
  return found;
}

// 2-D codes first, then top to bottom and left to right by the first corner.
bool readFirst(const Code& a, const Code& b) {
  const bool aFlat = !(a.kind & kTwoDimensional), bFlat = !(b.kind & kTwoDimensional);
  if (aFlat != bFlat) return bFlat;
  if (a.corners[1] != b.corners[1]) return a.corners[1] < b.corners[1];
  return a.corners[0] < b.corners[0];
}

}  // namespace

extern "C" {

int32_t readCodes(ImageHandle* handle, int32_t* width, int32_t* height, PixelType* type,
                  int32_t formats, int32_t capacity, int32_t slotBytes, char* texts, int32_t* kinds,
                  double* corners, int32_t* count) {
  const ImageRef image{handle, width, height, type};
  if (!image.complete() || !count || !resultArraysGiven(capacity, {texts, kinds, corners}))
    return kNoData;
  if (!checkReadable("readCodes", image)) return kBadHandle;
  return guarded([&] {
    const cv::Mat view = wrapImage(image);
    if (const int32_t status = viewUsable(view, image); status != kOk) return status;
    if (*type != OCUVEX_GREY8 && *type != OCUVEX_BGR8) return int32_t{kUnsupportedType};
    if ((formats & ~kAllFormats) != 0 || capacity < 0 || slotBytes < 1)
      return int32_t{kBadParameter};

    const int32_t wanted = formats == 0 ? kAllFormats : formats;
    const Deadline deadline = std::chrono::steady_clock::now() + kSearchTime;
    cv::Mat grey = view;
    if (view.channels() == 3) cv::cvtColor(view, grey, cv::COLOR_BGR2GRAY);
    // The picture at its own size first: a cut-out reads as the whole picture did.
    std::vector<Code> found = codesIn(grey, wanted, deadline);
    const int scale = enlargement(grey.size());
    if (found.empty() && scale > 1) {
      cv::Mat larger;
      cv::resize(grey, larger, cv::Size(), scale, scale, cv::INTER_NEAREST);
      found = codesIn(larger, wanted, deadline);
      for (Code& code : found)
        for (double& xy : code.corners) xy = (xy - (scale - 1) / 2.0) / scale;
    }
    std::stable_sort(found.begin(), found.end(), readFirst);

    const size_t slot = static_cast<size_t>(slotBytes);
    writeResults(found.size(), capacity, count, [&](size_t i) {
      const std::string text = asUtf8(found[i].data);
      const size_t length = utf8Fit(text, slot - 1);
      std::memcpy(texts + i * slot, text.data(), length);
      texts[i * slot + length] = '\0';
      kinds[i] = found[i].kind;
      std::copy(found[i].corners.begin(), found[i].corners.end(), corners + 8 * i);
    });
    return int32_t{kOk};
  });
}

}  // extern "C"
