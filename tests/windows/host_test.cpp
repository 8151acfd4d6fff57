// Ocuvex.dll as a Windows host binds it: loaded with LoadLibrary, every export resolved by name
// with GetProcAddress, its version resource, and loaded, used from several threads and unloaded
// with FreeLibrary many times over.
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "header_exports.h"
#include "ocuvex.h"

namespace {

// One loaded library, unloaded at the end of the scope.
class Library {
 public:
  Library() : module_(LoadLibraryA(OCUVEX_LIBRARY_PATH)) {}
  ~Library() {
    if (module_) FreeLibrary(module_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  HMODULE module() const { return module_; }
  template <typename Function>
  Function find(const char* name) const {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

using AllocateFn = int32_t(OCUVEX_CALL*)(ImageHandle*, int32_t*, int32_t*, PixelType*);
using FreeFn = int32_t(OCUVEX_CALL*)(ImageHandle*);
using SetValuesFn = int32_t(OCUVEX_CALL*)(ImageHandle*, int32_t*, int32_t*, PixelType*,
                                          const void*);
using GetValuesFn = int32_t(OCUVEX_CALL*)(ImageHandle*, int32_t*, int32_t*, PixelType*, void*);
using CannyFn = int32_t(OCUVEX_CALL*)(ImageHandle*, int32_t*, int32_t*, PixelType*, double, double);
using BlurFn = int32_t(OCUVEX_CALL*)(ImageHandle*, int32_t*, int32_t*, PixelType*, int32_t,
                                     int32_t);
using CopyrightFn = int32_t(OCUVEX_CALL*)(char*);
using OcrFn = int32_t(OCUVEX_CALL*)();
using OpenCameraFn = int32_t(OCUVEX_CALL*)(StreamHandle*, int32_t);
using WriteImageFn = int32_t(OCUVEX_CALL*)(ImageHandle*, int32_t*, int32_t*, PixelType*,
                                           const char*, int32_t, int32_t);

TEST(WindowsHost, EveryExportResolvesByNameWithGetProcAddress) {
  const std::set<std::string> names = host::headerExports();
  ASSERT_EQ(names, host::mapExports());
  Library library;
  ASSERT_NE(library.module(), nullptr) << "LoadLibrary failed: " << GetLastError();
  for (const std::string& name : names)
    EXPECT_NE(GetProcAddress(library.module(), name.c_str()), nullptr) << name;
  // Decorated 32-bit spellings are not exported: hosts look up the plain names only.
  EXPECT_EQ(GetProcAddress(library.module(), "_canny"), nullptr);
  EXPECT_EQ(GetProcAddress(library.module(), "canny@40"), nullptr);
  auto ocr = library.find<OcrFn>("opticalCharacterRecognition");
  ASSERT_NE(ocr, nullptr);
  EXPECT_EQ(ocr(), 1);
}

std::string versionText(const std::vector<char>& block, const char* key) {
  void* value = nullptr;
  UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904E4\\") + key;
  if (!VerQueryValueA(block.data(), path.c_str(), &value, &length) || length == 0) return "";
  return std::string(static_cast<const char*>(value), length - 1);
}

TEST(WindowsHost, VersionResourceNamesTheProductItsVersionAndTheNotice) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(OCUVEX_LIBRARY_PATH, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(OCUVEX_LIBRARY_PATH, 0, size, block.data()));
  EXPECT_EQ(versionText(block, "ProductName"), "Ocuvex");
  EXPECT_EQ(versionText(block, "ProductVersion"), OCUVEX_VERSION);
  EXPECT_EQ(versionText(block, "FileVersion"), OCUVEX_VERSION);
  EXPECT_EQ(versionText(block, "OriginalFilename"), "Ocuvex.dll");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  // The notice of the resource is the one copyright() gives (both in code page 1252).
  Library library;
  auto copyright = library.find<CopyrightFn>("copyright");
  ASSERT_NE(copyright, nullptr);
  char notice[64] = {};
  ASSERT_EQ(copyright(notice), 0);
  EXPECT_EQ(versionText(block, "LegalCopyright"), std::string(notice));
}

TEST(WindowsHost, CameraNumberWithoutACameraIsRefusedThroughDirectShow) {
  Library library;
  auto openCamera = library.find<OpenCameraFn>("openCameraStream");
  ASSERT_NE(openCamera, nullptr);
  _putenv_s("OCUVEX_CAMERA_7", "");  // no mapping: the device itself
  StreamHandle stream = 0;
  EXPECT_EQ(openCamera(&stream, 7), 9);
  EXPECT_EQ(stream, 0);
}

using CloseStreamFn = int32_t(OCUVEX_CALL*)(StreamHandle*);

TEST(WindowsHost, CameraMappingSetInTheProcessEnvironmentIsSeen) {
  // As .NET and SetEnvironmentVariable set it: in the process's environment only, not in the
  // C runtime's copy.
  const std::string video = std::string(OCUVEX_TEST_DATA) + "/io/tree.avi";
  ASSERT_TRUE(SetEnvironmentVariableA("OCUVEX_CAMERA_8", video.c_str()));
  ASSERT_EQ(getenv("OCUVEX_CAMERA_8"), nullptr);
  Library library;
  auto openCamera = library.find<OpenCameraFn>("openCameraStream");
  auto closeStream = library.find<CloseStreamFn>("closeStream");
  ASSERT_TRUE(openCamera && closeStream);
  StreamHandle stream = 0;
  EXPECT_EQ(openCamera(&stream, 8), 0);
  EXPECT_NE(stream, 0);
  EXPECT_EQ(closeStream(&stream), 0);
  SetEnvironmentVariableA("OCUVEX_CAMERA_8", nullptr);
}

TEST(WindowsHost, ImageFormatsWithoutACodecHereAreNotWritten) {
  Library library;
  auto allocate = library.find<AllocateFn>("allocateMemory");
  auto release = library.find<FreeFn>("freeMemory");
  auto writeImage = library.find<WriteImageFn>("writeImage");
  ASSERT_TRUE(allocate && release && writeImage);
  ImageHandle h = 0;
  int32_t w = 8, ht = 8;
  PixelType type = 0;
  ASSERT_EQ(allocate(&h, &w, &ht, &type), 0);
  char folder[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof folder, folder), 0u);
  const std::string base =
      std::string(folder) + "ocuvex-format-" + std::to_string(GetCurrentProcessId());
  EXPECT_EQ(writeImage(&h, &w, &ht, &type, (base + ".tif").c_str(), 3, 95), 3);
  EXPECT_EQ(writeImage(&h, &w, &ht, &type, (base + ".webp").c_str(), 3, 95), 3);
  EXPECT_EQ(writeImage(&h, &w, &ht, &type, (base + ".png").c_str(), 3, 95), 0);
  DeleteFileA((base + ".png").c_str());
  EXPECT_EQ(release(&h), 0);
}

int64_t privateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
    return -1;
  return static_cast<int64_t>(counters.PrivateUsage);
}

// One round of a host: load, four threads each blurring and edge-finding an image of its own
// (OpenCV's parallel loops start their worker threads inside the DLL), unload.
bool loadUseUnload() {
  Library library;
  if (!library.module()) return false;
  auto allocate = library.find<AllocateFn>("allocateMemory");
  auto release = library.find<FreeFn>("freeMemory");
  auto blur = library.find<BlurFn>("blur");
  auto canny = library.find<CannyFn>("canny");
  if (!allocate || !release || !blur || !canny) return false;
  std::atomic<int> failures{0};
  std::vector<std::thread> hosts;
  for (int t = 0; t < 4; ++t) {
    hosts.emplace_back([&] {
      ImageHandle h = 0;
      int32_t w = 640, ht = 480;
      PixelType type = 0;
      if (allocate(&h, &w, &ht, &type) != 0) ++failures;
      if (blur(&h, &w, &ht, &type, 5, 5) != 0) ++failures;
      if (canny(&h, &w, &ht, &type, 50, 150) != 0) ++failures;
      if (release(&h) != 0) ++failures;
    });
  }
  for (std::thread& host : hosts) host.join();
  return failures == 0;
}

TEST(WindowsHost, LoadUseFromThreadsAndFreeLibraryManyTimesNeitherHangsNorGrows) {
  // The round runs on a thread of its own so that a deadlock under the loader lock fails the
  // test instead of hanging it.
  constexpr int kRounds = 60;
  std::atomic<int> done{0};
  std::vector<int64_t> usage;
  std::atomic<bool> ok{true};
  std::thread rounds([&] {
    for (int i = 0; i < kRounds; ++i) {
      if (!loadUseUnload()) ok = false;
      if (i == 9 || i == kRounds - 1) usage.push_back(privateBytes());
      ++done;
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  while (done < kRounds && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (done < kRounds) {
    ADD_FAILURE() << "round " << done << " of " << kRounds << " did not end: a deadlock";
    rounds.detach();
    std::_Exit(1);
  }
  rounds.join();
  EXPECT_TRUE(ok);
  // The DLL pinned itself at its first load (OpenCV's worker threads live in it): FreeLibrary
  // left it in place.
  EXPECT_NE(GetModuleHandleA("Ocuvex.dll"), nullptr);
  ASSERT_EQ(usage.size(), 2u);
  // After ten rounds everything the process keeps has been made; fifty more add at most 16 MiB
  // (a leak of one 640 x 480 image a round would add 15 MiB).
  EXPECT_LT(usage[1] - usage[0], int64_t{16} << 20)
      << "private bytes after 10 rounds " << usage[0] << ", after " << kRounds << " " << usage[1];
}

}  // namespace
