// The OpenCV that Ocuvex.dll links (the same static libraries as this program) dispatches the same
// vector code in both architectures: AVX2 among its dispatched features in 32 bits as in 64, and
// taken at run time where the processor has it.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <sstream>
#include <string>

namespace {

TEST(WindowsOpenCv, DispatchesAvx2AtRunTime) {
  // Baseline features first, then the dispatched ones, each marked "*"; "?" follows a feature the
  // processor lacks.
  const std::string line = cv::getCPUFeaturesLine();
  std::istringstream words(line);
  std::string word, avx2;
  while (words >> word)
    if (word.rfind("*AVX2", 0) == 0) avx2 = word;
  ASSERT_FALSE(avx2.empty()) << line;
  if (!cv::checkHardwareSupport(CV_CPU_AVX2)) GTEST_SKIP() << "the processor has no AVX2: " << line;
  EXPECT_EQ(avx2, "*AVX2") << line;
}

}  // namespace
