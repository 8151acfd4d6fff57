# Shared part of the two Windows toolchain files: OCUVEX_MINGW_ARCH is i686 or x86_64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${OCUVEX_MINGW_ARCH})
set(OCUVEX_MINGW_TRIPLE ${OCUVEX_MINGW_ARCH}-w64-mingw32)
# The posix flavour: std::thread, std::mutex and OpenCV's pthreads framework need winpthreads.
set(CMAKE_C_COMPILER ${OCUVEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OCUVEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OCUVEX_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)
# The dependency cache (given as CMAKE_PREFIX_PATH) is searched as a second root.
set(CMAKE_FIND_ROOT_PATH /usr/${OCUVEX_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads only the dependency cache's package files, never the build machine's own.
set(OCUVEX_PKG_CONFIG_DIRS)
foreach(dir IN LISTS CMAKE_PREFIX_PATH)
  list(APPEND OCUVEX_PKG_CONFIG_DIRS ${dir}/lib/pkgconfig)
endforeach()
list(JOIN OCUVEX_PKG_CONFIG_DIRS ":" OCUVEX_PKG_CONFIG_DIRS)
set(ENV{PKG_CONFIG_LIBDIR} "${OCUVEX_PKG_CONFIG_DIRS}")
set(ENV{PKG_CONFIG_PATH} "")
# Test programs run under Wine; WINEDEBUG=-all keeps Wine's own diagnostics out of their output.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
endif()
# Every program and the library carry their own C and C++ runtime and winpthreads, so they import
# only Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
