// The codes room: what the readers and writers of barcodes and 2-D codes share. Only this room
// reaches ZBar, libdmtx and libqrencode.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ocuvex.h"

namespace ocuvex::codes {

// Every format bit the library knows.
constexpr int32_t kAllFormats = OCUVEX_CODE_QR | OCUVEX_CODE_DATA_MATRIX | OCUVEX_CODE_EAN_13 |
                                OCUVEX_CODE_EAN_8 | OCUVEX_CODE_UPC_A | OCUVEX_CODE_UPC_E |
                                OCUVEX_CODE_CODE_128 | OCUVEX_CODE_CODE_39 | OCUVEX_CODE_CODE_93 |
                                OCUVEX_CODE_INTERLEAVED_2_OF_5 | OCUVEX_CODE_CODABAR |
                                OCUVEX_CODE_DATABAR;
constexpr int32_t kTwoDimensional = OCUVEX_CODE_QR | OCUVEX_CODE_DATA_MATRIX;

// One code found in an image: its data as the decoder gives it, its format bit and four corners
// (x0 y0 ... x3 y3) in pixel-centre coordinates.
struct Code {
  std::string data;
  int32_t kind = 0;
  std::array<double, 8> corners{};
  // How far a one-dimensional code's bars lean from square across the lines that measured its
  // corners (0 upright to them; infinite where they could not be measured): of the scans that
  // read a code, the one with the lines most nearly across it gives its corners.
  double skew = 0;
};

// One of the scans by ZBar that together read QR and the one-dimensional formats: the picture
// turned by `angle` degrees (0: as it is), its rows, its columns or both.
struct ZbarScan {
  int32_t formats;
  double angle;
  bool rows, columns;
};
// The scans that read the formats among `formats` (none without QR or a 1-D format).
std::vector<ZbarScan> zbarScans(int32_t formats);
// The codes one scan reads from a grey image.
std::vector<Code> readWithZbar(const cv::Mat& grey, const ZbarScan& scan);

// The time by which a search stops, from a steady clock.
using Deadline = std::chrono::steady_clock::time_point;
// A place where a Data Matrix may be: the part of the picture libdmtx searches, how many pixels
// it skips each way, the box in which the symbol's centre must lie and the symbol's longer side.
struct DataMatrixCandidate {
  cv::Rect part;
  int shrink;
  cv::Rect2d centreBox;
  double side;
};
// The places of a grey image that show a Data Matrix's finder.
std::vector<DataMatrixCandidate> dataMatrixCandidates(const cv::Mat& grey);
// The Data Matrix codes libdmtx reads at those places, by the deadline (the codes found by then),
// leaving out the places other codes found cover.
std::vector<Code> readDataMatrix(const cv::Mat& grey,
                                 const std::vector<DataMatrixCandidate>& candidates,
                                 const std::vector<Code>& otherCodes, Deadline deadline);
// True when two codes' outlines overlap.
bool overlap(const Code& a, const Code& b);

// The modules of a 2-D code, one byte each (1 dark, 0 light), rows x columns; nothing when the
// text does not fit the format.
std::optional<cv::Mat> qrModules(const std::string& text);
std::optional<cv::Mat> dataMatrixModules(const std::string& text);
// The modules of a one-dimensional code from left to right (1 a dark module), quiet zones left
// out; nothing when the format cannot hold the text.
std::optional<std::vector<uint8_t>> ean13Modules(const std::string& text);
std::optional<std::vector<uint8_t>> code128Modules(const std::string& text);

// True for well-formed UTF-8 (no overlong forms, surrogates or values beyond U+10FFFF).
bool validUtf8(const std::string& text);
// A decoder's bytes as UTF-8: kept when they are UTF-8 already, else read as ISO-8859-1 (the
// default character set of Data Matrix and of the one-dimensional formats).
std::string asUtf8(const std::string& bytes);
// The longest start of a UTF-8 text that fits `bytes` bytes without cutting a character.
size_t utf8Fit(const std::string& text, size_t bytes);

}  // namespace ocuvex::codes
