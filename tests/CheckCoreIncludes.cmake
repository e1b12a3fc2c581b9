# The portable core includes only what its folder may: the project folders
# beneath it and the headers of the C++ standard library. Anything else (a
# platform header such as <unistd.h> or <windows.h>, a folder above it, a
# header outside the core) fails with file, line and header.
#
#   cmake -DSOURCE_DIR=<tree> -P CheckCoreIncludes.cmake
#
# Folder dependencies run one way: layers and crypto are leaves, tac may use
# everything. "kova_settings.h" is the header generated from the settings.
cmake_minimum_required(VERSION 3.25)
set(core_folders layers crypto card/wire engine pcsc dialogs card tac)
set(may_include_layers    layers kova_settings.h)
set(may_include_crypto    crypto)
set(may_include_card/wire layers crypto card/wire)
set(may_include_engine    layers crypto engine kova_settings.h)
set(may_include_pcsc      layers crypto engine card/wire pcsc)
set(may_include_dialogs   layers crypto engine card/wire dialogs)
set(may_include_card      layers crypto engine pcsc card/wire card dialogs)
set(may_include_tac       layers crypto engine pcsc card/wire card dialogs tac kova_settings.h)

# The headers of the C++ standard library (C++20), the <cxxx> forms of the C
# headers included; the C forms (<stdio.h>) and every other name are not on it.
set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv
  cfloat charconv chrono cinttypes climits clocale cmath codecvt compare
  complex concepts condition_variable coroutine csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
  exception execution filesystem format forward_list fstream functional
  future initializer_list iomanip ios iosfwd iostream istream iterator latch
  limits list locale map memory memory_resource mutex new numbers numeric
  optional ostream queue random ranges ratio regex scoped_allocator semaphore
  set shared_mutex source_location span sstream stack stdexcept stop_token
  streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray
  variant vector version)

# The compiler's own intrinsics headers, in the one file that holds the AES
# instructions' path and nowhere else.
set(intrinsics_file crypto/AesNiPath.cpp)
set(intrinsics_headers immintrin.h wmmintrin.h)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P CheckCoreIncludes.cmake")
endif()

set(bad "")
set(checked 0)
foreach(top layers crypto engine pcsc dialogs card tac)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.hpp ${SOURCE_DIR}/${top}/*.hh
    ${SOURCE_DIR}/${top}/*.inl ${SOURCE_DIR}/${top}/*.ipp
    ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.cc ${SOURCE_DIR}/${top}/*.cxx)
  list(SORT files)
  foreach(f ${files})
    math(EXPR checked "${checked} + 1")
    get_filename_component(folder ${f} DIRECTORY)
    if(NOT folder IN_LIST core_folders)
      list(APPEND bad "${f}: the folder ${folder} has no include rule")
      continue()
    endif()
    set(allowed ${may_include_${folder}})

    # One list element per line: the characters CMake lists treat specially
    # are masked first, so that line numbers stay true.
    file(READ ${SOURCE_DIR}/${f} content)
    string(REPLACE "\\" "/" content "${content}")
    string(REPLACE ";" "," content "${content}")
    string(REPLACE "[" "(" content "${content}")
    string(REPLACE "]" ")" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include")
        continue()
      endif()
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
        set(header "${CMAKE_MATCH_1}")
        if(f STREQUAL intrinsics_file AND header IN_LIST intrinsics_headers)
          continue()
        endif()
        if(NOT header IN_LIST standard_headers)
          list(APPEND bad "${f}:${number}: <${header}> is not a header of the C++ standard library")
        endif()
      elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
        set(header "${CMAKE_MATCH_1}")
        get_filename_component(from ${header} DIRECTORY)
        if(header STREQUAL "kova_settings.h")
          set(from kova_settings.h)
        endif()
        if(NOT from IN_LIST allowed)
          string(REPLACE ";" " " allowed_text "${allowed}")
          list(APPEND bad "${f}:${number}: \"${header}\" is outside what ${folder}/ may include (${allowed_text})")
        endif()
      else()
        string(STRIP "${line}" line)
        list(APPEND bad "${f}:${number}: ${line}: an include of neither <header> nor \"folder/header\"")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no core source found under ${SOURCE_DIR}")
endif()
if(bad)
  foreach(line IN LISTS bad)
    message("${line}")
  endforeach()
  list(LENGTH bad count)
  message(FATAL_ERROR "${count} includes the core may not make (above)")
endif()
message(STATUS "${checked} core files include only what their folder may")
