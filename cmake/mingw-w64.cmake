# Cross build for Windows with Debian's mingw-w64 (mingw-w64-tools and g++-mingw-w64-x86-64 or
# g++-mingw-w64-i686). OSTREL_MINGW_ARCH picks the processor: x86_64 (preset mingw) or i686 (mingw32).
# A COM server loads only into a host process of its own bitness, so a 32-bit panel needs the i686 DLL.
if(NOT OSTREL_MINGW_ARCH)
  set(OSTREL_MINGW_ARCH x86_64)
endif()
if(NOT OSTREL_MINGW_ARCH MATCHES "^(x86_64|i686)$")
  message(FATAL_ERROR "OSTREL_MINGW_ARCH is '${OSTREL_MINGW_ARCH}': give x86_64 (64-bit) or i686 (32-bit)")
endif()
set(OSTREL_MINGW_ARCH ${OSTREL_MINGW_ARCH} CACHE STRING "Windows processor: x86_64 or i686")
# The compiler checks CMake runs in projects of their own read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OSTREL_MINGW_ARCH)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${OSTREL_MINGW_ARCH})

set(OSTREL_MINGW_PREFIX ${OSTREL_MINGW_ARCH}-w64-mingw32)
# The POSIX thread model: GoogleTest needs std::mutex, which GCC 12's win32 model lacks.
set(CMAKE_C_COMPILER ${OSTREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OSTREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${OSTREL_MINGW_PREFIX}-windres)
# The target's own widl: it writes the type library for that processor (SYS_WIN32 or SYS_WIN64).
find_program(OSTREL_WIDL NAMES ${OSTREL_MINGW_PREFIX}-widl REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${OSTREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Wine runs what the build makes (tests only), each bitness with its own loader: Debian's `wine`
# starts the 32-bit one whenever wine32 is installed. The other bitness's loader plays the host of
# the other bitness.
find_program(OSTREL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(OSTREL_WINE32 NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
foreach(loader OSTREL_WINE64 OSTREL_WINE32)
  if(NOT EXISTS "${${loader}}")
    set(${loader} "")
  endif()
endforeach()
if(OSTREL_MINGW_ARCH STREQUAL "x86_64" AND OSTREL_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREL_WINE64})
elseif(OSTREL_MINGW_ARCH STREQUAL "i686" AND OSTREL_WINE32)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREL_WINE32})
endif()
