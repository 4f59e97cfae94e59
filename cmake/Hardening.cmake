# The flags Debian builds its packages with (dpkg-buildflags, every hardening feature), on every
# build: the presets, scripts/demo.sh, the tests and the package build all get the same binaries'
# protections. The build type keeps the choice of optimisation and debug information; the source
# and build folders are mapped away so that nothing built names them.
option(OSTREL_HARDENING "Build with Debian's hardening flags (dpkg-buildflags, else the same by hand)" ON)
if(NOT OSTREL_HARDENING OR WIN32 OR OSTREL_FUZZ)
  return()
endif()

find_program(OSTREL_DPKG_BUILDFLAGS dpkg-buildflags)
set(compile_flags)
set(link_flags)
if(OSTREL_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${OSTREL_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed; configure with -DOSTREL_HARDENING=OFF to build without")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND link_flags ${flags})
    else()
      list(APPEND compile_flags ${flags})
    endif()
  endforeach()
  list(FILTER compile_flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*)$")
else()
  set(compile_flags -Wformat -Werror=format-security -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  set(link_flags -Wl,-z,relro -Wl,-z,now)
endif()
# What newer dpkg-buildflags give too (stack clash, control-flow protection), where the compiler has it.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "OSTREL_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known} AND NOT flag IN_LIST compile_flags)
    list(APPEND compile_flags ${flag})
  endif()
endforeach()

# The fortified functions need optimisation, and the sanitizers do that checking themselves.
set(fortify ${compile_flags})
list(FILTER fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE")
list(FILTER compile_flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
add_compile_options(${compile_flags})
if(fortify AND NOT OSTREL_SANITIZE)
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${fortify}>)
endif()
add_link_options(${link_flags})

# Programs as position-independent executables, whatever the compiler's default.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(prefix_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" binary_inside)
if(NOT binary_inside)
  list(APPEND prefix_maps -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
add_compile_options(${prefix_maps})
