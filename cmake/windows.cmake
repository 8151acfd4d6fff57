# Ocuvex.dll: the exports under their plain names (a module-definition file made from the same
# list as the Linux version script), the version resource, a stripped file that carries its own
# C and C++ runtime (the toolchain links everything statically).
set_target_properties(ocuvex PROPERTIES OUTPUT_NAME Ocuvex PREFIX "")
# Every program of the tree beside the DLL, where Windows' loader looks first.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
file(STRINGS ${CMAKE_SOURCE_DIR}/src/ocuvex.map OCUVEX_MAP_LINES REGEX "^ +[A-Za-z]+;$")
set(OCUVEX_DEF_TEXT "LIBRARY Ocuvex.dll\nEXPORTS\n")
foreach(line IN LISTS OCUVEX_MAP_LINES)
  string(REGEX REPLACE "^ +([A-Za-z]+);$" "\\1" name "${line}")
  string(APPEND OCUVEX_DEF_TEXT "    ${name}\n")
endforeach()
set(OCUVEX_DEF_FILE ${CMAKE_BINARY_DIR}/Ocuvex.def)
file(CONFIGURE OUTPUT ${OCUVEX_DEF_FILE} CONTENT "${OCUVEX_DEF_TEXT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/ocuvex.map)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(OCUVEX_WINDOWS_BITS 32)
else()
  set(OCUVEX_WINDOWS_BITS 64)
endif()
# The library's notice in code page 1252 (\251 is the copyright sign), as copyright() gives it.
set(OCUVEX_NOTICE "\\251 2026 Ocuvex devs. Licence: Apache-2.0.")
configure_file(${CMAKE_SOURCE_DIR}/cmake/ocuvex.rc.in ${CMAKE_BINARY_DIR}/ocuvex.rc @ONLY)
enable_language(RC)
target_sources(ocuvex PRIVATE ${OCUVEX_DEF_FILE} ${CMAKE_BINARY_DIR}/ocuvex.rc)
# The OpenCV of scripts/windows-deps, whose MJPEG writer keeps within its buffer.
target_compile_definitions(ocuvex PRIVATE OCUVEX_OPENCV_MJPEG_MENDED)
# cdecl names without the leading underscore of 32-bit C names and without @n.
target_link_options(ocuvex PRIVATE $<$<NOT:$<BOOL:${OCUVEX_KEEP_SYMBOLS}>>:-s> -Wl,--kill-at -Wl,--no-undefined)

if(OCUVEX_WINDOWS_BITS EQUAL 32)
  # The programs of this tree are large-address-aware, as 32-bit measurement hosts are: in a
  # 64-bit Windows they get buffers above 2 GiB, whose handles are sign-extended.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-Wl,--large-address-aware>)
endif()

# English's language data inside the DLL (Debian's tesseract-ocr-eng), which readText gives to
# Tesseract from memory: no file beside the DLL to lose, and no path for Tesseract to open.
set(OCUVEX_ENG_TRAINEDDATA /usr/share/tesseract-ocr/5/tessdata/eng.traineddata
    CACHE FILEPATH "English's language data carried by Ocuvex.dll")
if(NOT EXISTS ${OCUVEX_ENG_TRAINEDDATA})
  message(FATAL_ERROR "${OCUVEX_ENG_TRAINEDDATA} not found: Debian's tesseract-ocr-eng has it")
endif()
set(OCUVEX_TEXT_RC ${CMAKE_BINARY_DIR}/language_data.rc)
file(CONFIGURE OUTPUT ${OCUVEX_TEXT_RC}
     CONTENT "OCUVEX_ENG_TRAINEDDATA RCDATA \"${OCUVEX_ENG_TRAINEDDATA}\"\n")
set_source_files_properties(${OCUVEX_TEXT_RC} PROPERTIES OBJECT_DEPENDS ${OCUVEX_ENG_TRAINEDDATA})
target_sources(ocuvex PRIVATE ${OCUVEX_TEXT_RC})
