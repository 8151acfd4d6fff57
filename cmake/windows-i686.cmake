# Cross-builds for 32-bit Windows with Debian's MinGW-w64 (posix threads), running programs under Wine.
set(OCUVEX_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/windows-mingw.cmake)
