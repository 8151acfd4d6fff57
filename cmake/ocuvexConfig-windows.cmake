# find_package(ocuvex) in the Windows package: the imported target ocuvex::ocuvex of the DLL that
# matches the project's process type (win32/ for 32-bit, win64/ for 64-bit), with the import
# library of its toolchain (Ocuvex.lib for MSVC and clang-cl, libOcuvex.dll.a for MinGW) and the
# header's folder. ocuvex_DLL names the DLL to put beside the program.
get_filename_component(_ocuvex_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_ocuvex_folder win64)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(_ocuvex_folder win32)
else()
  set(ocuvex_FOUND FALSE)
  set(ocuvex_NOT_FOUND_MESSAGE "enable C or C++ before find_package(ocuvex): the process type decides the DLL")
  return()
endif()
if(MSVC)
  set(_ocuvex_implib "${_ocuvex_root}/${_ocuvex_folder}/Ocuvex.lib")
else()
  set(_ocuvex_implib "${_ocuvex_root}/${_ocuvex_folder}/libOcuvex.dll.a")
endif()
set(ocuvex_DLL "${_ocuvex_root}/${_ocuvex_folder}/Ocuvex.dll")
if(NOT TARGET ocuvex::ocuvex)
  add_library(ocuvex::ocuvex SHARED IMPORTED)
  set_target_properties(ocuvex::ocuvex PROPERTIES
    IMPORTED_LOCATION "${ocuvex_DLL}"
    IMPORTED_IMPLIB "${_ocuvex_implib}"
    INTERFACE_INCLUDE_DIRECTORIES "${_ocuvex_root}/include")
endif()
unset(_ocuvex_root)
unset(_ocuvex_folder)
unset(_ocuvex_implib)
