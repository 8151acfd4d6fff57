// Image files read into and written from host images, checked against OpenCV's own codecs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "host.h"
#include "scratch.h"

namespace {

using host::Capture;
using host::Image;
using iotest::samePixels;
using iotest::ScratchFolder;

// Checks readImage and writeImage against OpenCV's codecs, both for the pixels or bytes they
// produce and for what happens to the host's image. Reads start from sample files that a shared
// fixture writes once per suite, and are compared with cv::imread. Writes go to a scratch folder
// of their own and are compared byte for byte with cv::imencode, or read back through the library.
// The failure tests keep the handle from before the call and require it, and where there are
// pixels those too, to be unchanged: a failed read gives 2, a failed write 3, and a null argument
// 2.
std::vector<unsigned char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces make the end iterator. Stream buffer iterators skip no white space, so each
  // byte is kept, and a file that cannot be opened gives an empty vector.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

cv::Mat fruits() { return cv::imread(host::dataPath("io/fruits.jpg"), cv::IMREAD_COLOR); }

// Files of the kinds a host meets, made from the colour photograph.
class ImageFileSamples : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Must come first, since path() looks names up in this folder. Each suite built on the fixture
    // makes a folder here and deletes it in TearDownTestSuite.
    folder_ = new ScratchFolder;
    const cv::Mat colour = fruits();
    cv::Mat grey, grey16, alpha;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    // 257 = 65535 / 255 spreads 8 bits over 16: a value v becomes 256 * v + v, so both bytes hold
    // v and 255 becomes 65535.
    grey.convertTo(grey16, CV_16U, 257);
    cv::cvtColor(colour, alpha, cv::COLOR_BGR2BGRA);
    cv::imwrite(path("grey.png"), grey);
    cv::imwrite(path("grey16.png"), grey16);
    cv::imwrite(path("alpha.png"), alpha);
    // The name says PNG but the content does not, which gives a file that exists and still cannot
    // be decoded.
    std::ofstream(path("text.png")) << "not an image\n";
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string path(const std::string& name) {
    // The photograph is used where it lies; the other names are in the scratch folder.
    return name == "colour.jpg" ? host::dataPath("io/fruits.jpg") : folder_->file(name);
  }
  static ScratchFolder* folder_;
};
ScratchFolder* ImageFileSamples::folder_ = nullptr;

struct ReadCase {
  const char* file;
  // The type wanted after reading, not the file's own: 16-bit grey comes back as 8-bit (0), and
  // the alpha channel is dropped to leave three channels (16).
  PixelType type;
};
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.file; }

class ImageFileRead : public ImageFileSamples, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ImageFileRead, NewImageHoldsWhatOpenCVDecodesWithAnyColour) {
  const ReadCase c = GetParam();
  Image image;  // handle 0: nothing allocated yet
  Capture out;
  ASSERT_EQ(readImage(HOST_REF(image), path(c.file).c_str()), 0);
  out.text();
  // Without IMREAD_ANYDEPTH the 16-bit file is reduced to 8 bits, as the cases expect.
  const cv::Mat expected = cv::imread(path(c.file), cv::IMREAD_ANYCOLOR);
  EXPECT_NE(image.handle, 0);
  EXPECT_EQ(image.type, c.type);
  EXPECT_EQ(image.width, expected.cols);
  EXPECT_EQ(image.height, expected.rows);
  EXPECT_TRUE(samePixels(image.pixels(), expected));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageFileRead,
                         ::testing::Values(ReadCase{"grey.png", 0}, ReadCase{"colour.jpg", 16},
                                           ReadCase{"grey16.png", 0}, ReadCase{"alpha.png", 16}));

TEST_F(ImageFileSamples, ReadReplacesAnImageOfAnotherSizeAndType) {
  Image image = Image::of(cv::Mat(5, 7, CV_64FC1, cv::Scalar(1.5)));
  // Kept because the read replaces the handle, and the log lines below name the old one.
  const int64_t old = image.handle;
  Capture out;
  ASSERT_EQ(readImage(HOST_REF(image), path("colour.jpg").c_str()), 0);
  const auto lines = out.lines();
  // The first two lines, about reading and freeing the old buffer, are compared; the other two are
  // only counted.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "pointer to read from " + host::handleText(old));
  EXPECT_EQ(lines[1], "memory freed which was allocated at pointer " + host::handleText(old));
  EXPECT_EQ(image.width, 512);
  EXPECT_EQ(image.height, 480);
  EXPECT_EQ(image.type, 16);
  EXPECT_TRUE(samePixels(image.pixels(), fruits()));
}

class ImageFileUnread : public ImageFileSamples,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(ImageFileUnread, LeavesTheImageAsItWas) {
  const cv::Mat before(3, 4, CV_16UC1, cv::Scalar(4242));
  Image image = Image::of(before);
  const int64_t handle = image.handle;
  const std::string file = GetParam();
  Capture out;
  // "." becomes the scratch folder itself, so a folder given as a file must fail like a missing
  // one.
  EXPECT_EQ(readImage(HOST_REF(image), file.empty() ? nullptr : path(file).c_str()), 2);
  out.text();
  EXPECT_EQ(image.handle, handle);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.type, 2);
  EXPECT_TRUE(samePixels(image.pixels(), before));
}

// "" stands for a null path.
INSTANTIATE_TEST_SUITE_P(Failures, ImageFileUnread,
                         ::testing::Values("missing.png", "text.png", "", "."));

struct EncoderCase {
  const char* extension;
  int32_t pngCompression;
  int32_t jpegQuality;
};
void PrintTo(const EncoderCase& c, std::ostream* out) {
  *out << c.extension << " level " << c.pngCompression << " quality " << c.jpegQuality;
}

class ImageFileWrite : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(ImageFileWrite, FileIsWhatOpenCVEncodesWithBothParameterPairs) {
  const EncoderCase c = GetParam();
  ScratchFolder folder;
  const std::string file = folder.file(std::string("out") + c.extension);
  Image image = Image::of(fruits());
  const int64_t handle = image.handle;
  Capture out;
  ASSERT_EQ(writeImage(HOST_REF(image), file.c_str(), c.pngCompression, c.jpegQuality), 0);
  // This one line is the whole log, so a write may report no allocation or release.
  EXPECT_EQ(out.lines(),
            std::vector<std::string>{"pointer to read from " + host::handleText(handle)});
  EXPECT_EQ(image.handle, handle);  // written out, not re-allocated
  std::vector<unsigned char> expected;
  // Both pairs go to each encoder, and the one meant for the other format has no effect. Comparing
  // encoded bytes matters because decoded PNG pixels are the same at any compression level.
  cv::imencode(
      c.extension, fruits(), expected,
      {cv::IMWRITE_PNG_COMPRESSION, c.pngCompression, cv::IMWRITE_JPEG_QUALITY, c.jpegQuality});
  EXPECT_EQ(fileBytes(file), expected);
}

INSTANTIATE_TEST_SUITE_P(Encoders, ImageFileWrite,
                         ::testing::Values(EncoderCase{".png", 0, 95}, EncoderCase{".png", 9, 10},
                                           EncoderCase{".jpg", 9, 95}, EncoderCase{".jpg", 0, 10}));

TEST(ImageFileWriteParameters, CompressionAndQualityChangeTheFileSize) {
  ScratchFolder folder;
  Image image = Image::of(fruits());
  auto size = [&](const std::string& name, int32_t level, int32_t quality) {
    Capture quiet;
    EXPECT_EQ(writeImage(HOST_REF(image), folder.file(name).c_str(), level, quality), 0);
    return fileBytes(folder.file(name)).size();
  };
  // Both calls pass quality 50, so the level alone can make the difference: level 0 stores the
  // data without compressing it.
  EXPECT_GT(size("level0.png", 0, 50), size("level9.png", 9, 50));
  EXPECT_GT(size("quality95.jpg", 5, 95), size("quality10.jpg", 5, 10));
  EXPECT_EQ(size("a.png", 3, 10), size("b.png", 3, 95));  // PNG ignores the JPEG quality
}

class ImageFilePngRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(ImageFilePngRoundTrip, ReadingBackGivesThePixelsWritten) {
  ScratchFolder folder;
  cv::Mat pixels(37, 53, GetParam());
  // The upper bound is exclusive, so 256 lets the full range 0 to 255 occur.
  cv::randu(pixels, cv::Scalar::all(0), cv::Scalar::all(256));
  Image written = Image::of(pixels);
  Image read;
  Capture quiet;
  // PNG is lossless, so even a JPEG quality of 0 must not change a pixel.
  ASSERT_EQ(writeImage(HOST_REF(written), folder.file("trip.png").c_str(), 9, 0), 0);
  ASSERT_EQ(readImage(HOST_REF(read), folder.file("trip.png").c_str()), 0);
  quiet.text();
  EXPECT_TRUE(samePixels(read.pixels(), pixels));
}

INSTANTIATE_TEST_SUITE_P(Types, ImageFilePngRoundTrip, ::testing::Values(CV_8UC1, CV_8UC3));

class ImageFileNotWritten : public ::testing::TestWithParam<const char*> {};

TEST_P(ImageFileNotWritten, Reports3AndLeavesTheImageAlone) {
  ScratchFolder folder;
  const std::string file = folder.file(GetParam());
  const cv::Mat pixels(6, 9, CV_8UC1, cv::Scalar(77));
  Image image = Image::of(pixels);
  const int64_t handle = image.handle;
  Capture quiet;
  EXPECT_EQ(writeImage(HOST_REF(image), file.c_str(), 3, 90), 3);
  quiet.text();
  // A failed write may not leave an empty or partial file behind either.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(image.handle, handle);
  EXPECT_TRUE(samePixels(image.pixels(), pixels));
}

INSTANTIATE_TEST_SUITE_P(Failures, ImageFileNotWritten,
                         ::testing::Values("no-encoder.qqq", "no-extension",
                                           "missing-folder/out.png"));

TEST(ImageFileNotWritten, ImageWithoutBufferReports3) {
  ScratchFolder folder;
  Image image;
  Capture quiet;
  // The folder and extension are good here, so the image without pixels is the cause of the 3.
  EXPECT_EQ(writeImage(HOST_REF(image), folder.file("empty.png").c_str(), 3, 90), 3);
  quiet.text();
  EXPECT_FALSE(std::filesystem::exists(folder.file("empty.png")));
}

TEST(ImageFileNullArguments, Return2BeforeAnythingChanges) {
  Image image = Image::of(cv::Mat(2, 2, CV_8UC1, cv::Scalar(1)));
  const int64_t handle = image.handle;
  Capture out;
  EXPECT_EQ(writeImage(HOST_REF(image), nullptr, 3, 90), 2);
  // Spells out what HOST_REF passes, the handle, width, height and type by address, so that the
  // handle's pointer alone can be null.
  EXPECT_EQ(readImage(nullptr, &image.width, &image.height, &image.type, "x.png"), 2);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(image.handle, handle);
}

}  // namespace
