// The DLL's entry point, and what the DLL sets up for itself when it loads.
#include <windows.h>

#include <opencv2/core/utils/logger.hpp>

#include "frame/memory.h"
#include "frame/platform.h"

namespace {

// The DLL carries its own OpenCV, so OpenCV's log lines would be the library's own: without
// FFmpeg every video name is first tried as an image sequence, whose refusal OpenCV logs on
// standard error. The host's console gets only the library's lines.
const bool kOpenCvQuiet = [] {
  cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
  return true;
}();

}  // namespace

// OpenCV's worker threads live in this DLL and are never ended: unloaded under them, the DLL
// would pull their code away (and ending them under the loader lock would deadlock). So the first
// load pins the DLL: FreeLibrary leaves it in place until the process ends, and a later
// LoadLibrary gets the same module back.
// A thread that ends ends what it registered with atThreadEnd, then gives back the memory it keeps
// for the library (the thread's own blocks, freed without any other lock than the heap's, which is
// safe under the loader lock).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(instance), &pinned);
  } else if (reason == DLL_THREAD_DETACH) {
    ocuvex::platform::threadEnds();
    ocuvex::memory::threadEnds();
  } else if (reason == DLL_PROCESS_DETACH) {
    // The thread that ends the process or unloads the library ends its own objects first (before
    // the library's static objects go); the other threads of an ending process are gone already.
    ocuvex::platform::threadEnds();
    if (!reserved) ocuvex::memory::libraryUnloads();
  }
  return TRUE;
}
