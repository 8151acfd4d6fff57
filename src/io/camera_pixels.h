// Industrial cameras' frames (GenICam's pixel format codes) as the library's images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>

namespace ocuvex::camera_pixels {

// GenICam's codes of the formats the library takes.
constexpr uint32_t kMono8 = 0x01080001u;
constexpr uint32_t kMono10 = 0x01100003u;
constexpr uint32_t kMono12 = 0x01100005u;
constexpr uint32_t kMono16 = 0x01100007u;
constexpr uint32_t kRgb8 = 0x02180014u;
constexpr uint32_t kBayerGr8 = 0x01080008u;
constexpr uint32_t kBayerRg8 = 0x01080009u;
constexpr uint32_t kBayerGb8 = 0x0108000au;
constexpr uint32_t kBayerBg8 = 0x0108000bu;

// Whether frames of `format` become images.
bool taken(uint32_t format);

// The image of a frame of `format`, `width` x `height`, in `size` bytes at `data`: Mono8 as type
// 0, Mono10/12/16 as type 2 (values as the camera gives them), RGB8 as type 16 (blue first, as
// every colour image of the library), Bayer 8-bit demosaicked to type 16. Empty when the format
// is not taken or the bytes are fewer than the frame needs. The image owns its pixels.
cv::Mat image(uint32_t format, const void* data, size_t size, int width, int height);

}  // namespace ocuvex::camera_pixels
