# Cross-compiling the Windows module (64-bit) with mingw-w64 on Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KOVA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KOVA_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${KOVA_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${KOVA_MINGW_PREFIX}-windres)
set(KOVA_WIDL ${KOVA_MINGW_PREFIX}-widl CACHE FILEPATH "IDL compiler that makes the type library")

set(CMAKE_FIND_ROOT_PATH /usr/${KOVA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC 12 reports a false -Wrestrict inside std::string at -O2.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# Our modules carry their own C and C++ run-time: nothing beyond the system
# DLLs has to be shipped beside them.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
