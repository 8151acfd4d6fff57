# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads), running programs under Wine.
set(OCUVEX_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/windows-mingw.cmake)
