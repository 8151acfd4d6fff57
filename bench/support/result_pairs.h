// Pairs for exports that replace their image by a result: calling on their own result, or with
// the input put back before every call. Names as in pair.h.
#pragma once

#include "pair.h"

namespace bench {

// Exports whose work does not depend on the values keep calling on their own result; the
// baseline makes the same call on the picture and copies the result into a fresh buffer.
template <class Export, class Baseline>
void pairOnOwnResult(const char* name, std::initializer_list<int> types, Export call,
                     Baseline bare) {
  registerPair(name, "export", types, [=](auto& state, Size s, int t) {
    host::Image image = host::Image::of(picture(s, t));
    for (auto _ : state) call(image, s);
  });
  registerPair(name, "baseline", types, [=](auto& state, Size s, int t) {
    const cv::Mat input = picture(s, t);
    cv::Mat result, buffer;
    for (auto _ : state) {
      bare(input, result, s);
      buffer.release();
      copyResult(result, buffer);
    }
  });
}

// Exports that change the type or the kind of content get their input back before every call,
// at the same cost on both sides.
template <class Export, class Baseline>
void pairRestored(const char* name, std::initializer_list<int> types, Export call, Baseline bare) {
  registerPair(name, "export", types, [=](auto& state, Size s, int t) {
    const cv::Mat input = picture(s, t);
    host::Image image = host::Image::of(input);
    for (auto _ : state) {
      restore(image, input);
      call(image, s);
    }
  });
  registerPair(name, "baseline", types, [=](auto& state, Size s, int t) {
    const cv::Mat input = picture(s, t);
    cv::Mat work, result, buffer;
    for (auto _ : state) {
      restore(work, input);
      bare(work, result, s);
      buffer.release();
      copyResult(result, buffer);
    }
  });
}

}  // namespace bench
