# cmake -DHEADER=include/ocuvex.h -DVERSION=<project version> -P header_version.cmake
# Fails unless the header's version macros carry the project's version number.
file(READ ${HEADER} text)
foreach(part MAJOR MINOR PATCH)
  string(REGEX MATCH "#define OCUVEX_VERSION_${part} ([0-9]+)" found "${text}")
  set(${part} ${CMAKE_MATCH_1})
endforeach()
string(REGEX MATCH "#define OCUVEX_VERSION_STRING \"([^\"]*)\"" found "${text}")
set(string ${CMAKE_MATCH_1})
if(NOT "${MAJOR}.${MINOR}.${PATCH}" STREQUAL "${VERSION}" OR NOT string STREQUAL "${VERSION}")
  message(FATAL_ERROR "ocuvex.h carries ${MAJOR}.${MINOR}.${PATCH} (\"${string}\"), the project ${VERSION}")
endif()
message(STATUS "ocuvex.h carries the project's version ${VERSION}")
