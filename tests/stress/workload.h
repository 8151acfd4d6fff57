// One host's working session, repeated: calls across every family of exports on images, a
// capture stream and a video writer of its own, folded into a digest of every status and every
// result (four values without the handle, and the pixels). Two runs with the same seed give the
// same digests, whichever thread makes them and whatever other threads do meanwhile.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ocuvex.h"

namespace workload {

// The four values of one image, freed when the session ends.
struct Image {
  ImageHandle handle = 0;
  int32_t width = 0, height = 0;
  PixelType type = 0;
  ~Image() { freeMemory(&handle); }
};

#define WORK_REF(image) &(image).handle, &(image).width, &(image).height, &(image).type

class Session {
 public:
  // width x height pixels per image; files go into folder, which the session creates.
  Session(uint32_t seed, int32_t width, int32_t height, std::filesystem::path folder)
      : seed_(seed), width_(width), height_(height), folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    png_ = (folder_ / "image.png").string();
    video_ = (folder_ / "clip.avi").string();
  }
  ~Session() {
    closeStream(&stream_);
    closeVideoWriter(&writer_);
  }

  // One round of calls; every ioEvery-th round also writes and reads files and video.
  void round(int index, int ioEvery) {
    fill(a_, 0, index, 1);
    fill(b_, 0, index, 2);
    fill(colour_, 16, index, 3);
    pointOperations(index);
    filters(index);
    regions(index);
    if (index % 16 == 0) alteredHandle();
    if (index % ioEvery == 0) files();
    calibrationAndCodes();
    digests_.push_back(digest_);
    digest_ = 0;
  }

  const std::vector<uint64_t>& digests() const { return digests_; }
  // Calls made so far.
  int64_t calls() const { return calls_; }

 private:
  void fold(uint64_t value) { digest_ = (digest_ ^ value) * 1099511628211ull; }
  // Every call's status enters the digest.
  void status(int32_t s) {
    fold(static_cast<uint64_t>(static_cast<uint32_t>(s)) + 0x9e37);
    ++calls_;
  }
  void bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) digest_ = (digest_ ^ p[i]) * 1099511628211ull;
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }

  static size_t pixelBytes(PixelType type) {
    switch (type) {
      case 0: return 1;
      case 2: return 2;
      case 5: return 4;
      case 6: return 8;
      case 16: return 3;
      default: return 0;
    }
  }

  // The image's four values (not the handle, an address) and its pixels as getValues gives them.
  void result(Image& image) {
    value(image.width);
    value(image.height);
    value(image.type);
    if (image.handle == 0) return;
    pixels_.resize(static_cast<size_t>(image.width) * image.height * pixelBytes(image.type) + 1);
    status(getValues(WORK_REF(image), pixels_.data()));
    bytes(pixels_.data(), pixels_.size() - 1);
  }

  void fill(Image& image, PixelType type, int index, int salt) {
    image.width = width_;
    image.height = height_;
    image.type = type;
    pixels_.resize(static_cast<size_t>(width_) * height_ * pixelBytes(type));
    uint32_t x = seed_ * 2654435761u + static_cast<uint32_t>(index) * 40503u + salt * 977u;
    for (auto& p : pixels_) {
      x = x * 1664525u + 1013904223u;
      p = static_cast<uint8_t>(x >> 24);
    }
    status(setValues(WORK_REF(image), pixels_.data()));
  }

  void pointOperations(int index) {
    status(addImages(WORK_REF(a_), WORK_REF(b_), 3.0));
    status(subtractImages(WORK_REF(a_), nullptr, nullptr, nullptr, nullptr, 1.0));
    status(multiplyImages(WORK_REF(a_), WORK_REF(b_), 0.5));
    status(divideImages(WORK_REF(a_), WORK_REF(b_), 2.0));
    status(overlayImages(WORK_REF(a_), 0.5, WORK_REF(b_), 0.25));
    status(typeCast(WORK_REF(a_), index % 2 ? 5 : 2));
    status(invert(WORK_REF(a_)));
    status(typeCast(WORK_REF(a_), 0));
    result(a_);
    status(tintImage(WORK_REF(colour_), index % 7));
    result(colour_);
    status(threshold(WORK_REF(mask_), 0, 0));  // mask_ has no buffer yet on the first round
    mask_.width = width_;
    mask_.height = height_;
    mask_.type = 0;
    fill(mask_, 0, index, 4);
    status(threshold(WORK_REF(mask_), 60.0, 200.0));
    result(mask_);
  }

  void filters(int index) {
    status(blur(WORK_REF(b_), 3, 3));
    result(b_);
    status(canny(WORK_REF(a_), 50.0, 150.0));
    result(a_);
    const int32_t wide = width_ * 2, tall = height_ * 2;
    status(resize(WORK_REF(b_), &wide, &tall, index % 5));
    status(resize(WORK_REF(b_), &width_, &height_, 1));
    result(b_);
    status(inpaint(WORK_REF(colour_), WORK_REF(mask_), 2, index % 2));
    result(colour_);
    // Noise draws from each thread's own generator: only statuses and sizes are compared.
    noise_.width = width_;
    noise_.height = height_;
    noise_.type = 0;
    status(allocateMemory(WORK_REF(noise_)));
    status(gaussianNoise(WORK_REF(noise_), 100.0, 20.0));
    status(saltPepperNoise(WORK_REF(noise_), 0.0, 255.0));
    value(noise_.width);
    value(noise_.height);
    status(freeMemory(&noise_.handle));
  }

  void regions(int index) {
    int32_t corners[4] = {0, 0, std::max(1, width_ / 2), std::max(1, height_ / 2)};
    status(cropImage(WORK_REF(b_), corners));
    result(b_);
    fill(b_, 0, index, 5);
    status(ROIFromMask(WORK_REF(b_), WORK_REF(mask_)));
    result(b_);
    const int32_t line[4] = {0, 0, width_ - 1, height_ - 1};
    std::vector<double> profile(static_cast<size_t>(std::max(width_, height_)) * 3);
    int32_t count = 0;
    status(extractLine(WORK_REF(b_), line, 8, profile.data(), &count));
    value(count);
    bytes(profile.data(), sizeof(double) * static_cast<size_t>(count));
    status(calculateContours(WORK_REF(mask_), WORK_REF(table_)));
    result(table_);
    int32_t points[8] = {0, 0, width_, 0, width_ / 2, height_, 0, height_ / 2};
    double area = 0, length = 0;
    shape_.width = width_;
    shape_.height = height_;
    status(maskFromContour(WORK_REF(shape_), points, 4, &area, &length));
    value(area);
    value(length);
    bytes(points, sizeof points);
    result(shape_);
    double measures[5] = {};
    status(statistics(WORK_REF(b_), WORK_REF(mask_), &measures[0], &measures[1], &measures[2],
                      &measures[3], &measures[4]));
    bytes(measures, sizeof measures);
  }

  // A handle the host altered: refused, the host's values kept. (A freed handle could name
  // another thread's new buffer by the time it is passed: the registry cannot tell a copy kept
  // too long from the new owner's handle, so the concurrent hosts do not use one.)
  void alteredHandle() {
    ImageHandle altered = a_.handle + 1;
    const ImageHandle before = altered;
    int32_t w = a_.width, h = a_.height;
    PixelType t = a_.type;
    status(getValues(&altered, &w, &h, &t, pixels_.data()));
    fold(altered == before);
  }

  void files() {
    status(writeImage(WORK_REF(colour_), png_.c_str(), 3, 90));
    status(readImage(WORK_REF(read_), png_.c_str()));
    result(read_);
    const int32_t w = width_, h = height_;
    status(openVideoWriter(&writer_, video_.c_str(), "MJPG", 10, &w, &h, 1));
    for (int i = 0; i < 3; ++i) status(writeImageToVideoWriter(&writer_, WORK_REF(colour_)));
    status(closeVideoWriter(&writer_));
    status(openFileStream(&stream_, video_.c_str()));
    double frames = 0;
    status(readPropertyFromCameraStream(&stream_, 7, &frames));
    value(frames);
    status(readImageFromCameraStream(&stream_, WORK_REF(read_)));
    result(read_);
    status(closeStream(&stream_));
  }

  void calibrationAndCodes() {
    const double camera[9] = {
        double(width_), 0, width_ / 2.0, 0, double(width_), height_ / 2.0, 0, 0, 1};
    const double coefficients[5] = {-0.1, 0.01, 0, 0, 0};
    status(undistort(WORK_REF(colour_), camera, coefficients));
    result(colour_);
    int32_t code = 0;
    status(fourCCStringToInt("MJPG", &code));
    char text[5] = {};
    status(fourCCIntToString(text, &code));
    bytes(text, 4);
  }

  uint32_t seed_;
  int32_t width_, height_;
  std::filesystem::path folder_;
  std::string png_, video_;
  Image a_, b_, colour_, mask_, noise_, table_, shape_, read_;
  StreamHandle stream_ = 0;
  WriterHandle writer_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t digest_ = 0;
  std::vector<uint64_t> digests_;
  int64_t calls_ = 0;
};

}  // namespace workload
