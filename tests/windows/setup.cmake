# What the Windows builds of the tests change, included by tests/CMakeLists.txt before its targets.

# The POSIX calls the tests use (environment, scratch folders), made from the C runtime's.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_CURRENT_LIST_DIR}/posix.h>)

# The working set of the test programs (host::residentBytes).
link_libraries(psapi)

# The test data, with the files Windows needs in place of some (see windows/data/README.md).
set(OCUVEX_TEST_DATA_DIR ${CMAKE_CURRENT_BINARY_DIR}/data)
file(REMOVE_RECURSE ${OCUVEX_TEST_DATA_DIR})
file(COPY ${CMAKE_CURRENT_LIST_DIR}/../data/ DESTINATION ${OCUVEX_TEST_DATA_DIR})
# By content: file(COPY) would skip a replacement with the same time stamp as the file it replaces
# (as in a fresh checkout).
file(GLOB_RECURSE OCUVEX_TEST_DATA_REPLACEMENTS CONFIGURE_DEPENDS
     RELATIVE ${CMAKE_CURRENT_LIST_DIR}/data ${CMAKE_CURRENT_LIST_DIR}/data/io/*)
foreach(file IN LISTS OCUVEX_TEST_DATA_REPLACEMENTS)
  file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/data/${file} ${OCUVEX_TEST_DATA_DIR}/${file})
endforeach()
file(GLOB_RECURSE OCUVEX_TEST_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../data/*)

# nm and dlopen have Windows counterparts in tests/windows (the export table read with objdump -p,
# the exports resolved with GetProcAddress); the window test there runs a win32 window in Wine.
# The display check's cases name X displays and Qt platforms, and the backend tests look for
# GStreamer: neither exists in the Windows library.
set(OCUVEX_TESTS_LEFT_OUT "/(frame/interface|calib/window|calib/display|io/backends)_test\\.cpp$")

# Left out where they cannot hold:
# - the noise sequences compare the library's draw with the host's own cv::theRNG(); the DLL
#   carries its own OpenCV, whose generator the host's OpenCV does not share;
# - without a display an interactive calibration ends before any window: a Windows session has a
#   desktop (the tests run Wine on a virtual X display), so the run would wait for a key.
# - a write-back's new buffer above 2 GiB: Windows' heap hands out the low addresses it was given
#   back first, so after the first buffer above 2 GiB the next ones lie there only by chance (the
#   sign-extended handle of such a buffer is checked by the other Handles32 tests).
set(OCUVEX_TESTS_EXCLUDED
    Types/FiltersNoiseSequence.* Types/FiltersSaltPepperSequence.*
    CalibrateCameraTest.WithoutDisplayAnInteractiveRunEndsBeforeAnyWindow
    Handles32.PixelsRoundTripThroughEveryWriteBackAboveTwoGiB HighHalves/AlteredHighHalf.*)
list(JOIN OCUVEX_TESTS_EXCLUDED ":" OCUVEX_TESTS_EXCLUDED)
