# The Debian packages made of the install components (cd <build> && cpack): the runtime libraries,
# the development files and the tools, each with its copyright, changelogs and lintian overrides,
# and the stripped binaries' debug symbols in -dbgsym packages (.ddeb).
set(OSTREL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The Debian revision is the top entry of the Debian changelog, and that entry must be this version's.
file(STRINGS ${OSTREL_PACKAGING_DIR}/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^[a-z0-9.+-]+ \\(([^)-]+)-([^)]+)\\)")
  message(FATAL_ERROR "packaging/changelog: the first line names no version: ${top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog starts with ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: "
                      "add an entry for ${PROJECT_VERSION}-1 at its top")
endif()
set(OSTREL_DEBIAN_REVISION ${CMAKE_MATCH_2})

# The -dev packages whose .pc files the .pc's Requires names, asked of dpkg where the modules are found.
set(OSTREL_DEV_DEPENDS "")
find_package(PkgConfig QUIET)
find_program(OSTREL_DPKG_QUERY dpkg-query)
foreach(module IN LISTS OSTREL_PUBLIC_MODULES)
  if(NOT PKG_CONFIG_EXECUTABLE OR NOT OSTREL_DPKG_QUERY)
    break()
  endif()
  execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --variable=pcfiledir ${module}
                  OUTPUT_VARIABLE pcdir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(status EQUAL 0)
    execute_process(COMMAND ${OSTREL_DPKG_QUERY} --search ${pcdir}/${module}.pc
                    OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  endif()
  if(status EQUAL 0 AND owner MATCHES "^([^:,]+)")
    list(APPEND OSTREL_DEV_DEPENDS ${CMAKE_MATCH_1})
  else()
    message(WARNING "No Debian package holds ${module}.pc; libostrel-header-check-dev will not depend on it")
  endif()
endforeach()

# Each package's documents.
set(OSTREL_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
set(changelogs ${OSTREL_PACKAGING_OUT}/changelog.Debian.gz ${OSTREL_PACKAGING_OUT}/changelog.gz)
add_custom_command(OUTPUT ${changelogs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${OSTREL_PACKAGING_OUT}
  # -n: no name or time in the header, so the same text gives the same bytes.
  COMMAND sh -c "gzip -9nc \"$0\" >\"$1\"" ${OSTREL_PACKAGING_DIR}/changelog ${OSTREL_PACKAGING_OUT}/changelog.Debian.gz
  COMMAND sh -c "gzip -9nc \"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${OSTREL_PACKAGING_OUT}/changelog.gz
  DEPENDS ${OSTREL_PACKAGING_DIR}/changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md VERBATIM)
add_custom_target(package-changelogs ALL DEPENDS ${changelogs})
foreach(component IN LISTS OSTREL_COMPONENTS)
  set(package ${OSTREL_PACKAGE_${component}})
  install(FILES ${OSTREL_PACKAGING_DIR}/copyright ${changelogs}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  if(EXISTS ${OSTREL_PACKAGING_DIR}/lintian/${package})
    install(FILES ${OSTREL_PACKAGING_DIR}/lintian/${package}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${OSTREL_COMPONENTS})
set(CPACK_PACKAGE_NAME ostrel-header-check)
set(CPACK_DEBIAN_PACKAGE_SOURCE ostrel-header-check)
set(CPACK_PACKAGE_VENDOR "the OstrelHeader_Check developers")
set(CPACK_PACKAGE_CONTACT "the OstrelHeader_Check developers <maintainers@ostrel-header-check.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${OSTREL_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Each package's own synopsis, not the project's one before it (cmake/CPackProjectConfig.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake)
set(version "${PROJECT_VERSION}-${OSTREL_DEBIAN_REVISION}")
set(about "OstrelHeader_Check is the stop-diagnosis component of a packaging machine's
operator panel. When the machine stops, the panel shows a small topmost window
beside the fault arrow that lists the stop causes and keeps sixteen lamps in
line with two 16-bit status words read from the controller.")

# The one package 1.0.0 was (ostrel-header-check) gives its files over to these three.
set(CPACK_DEBIAN_PACKAGE_BREAKS "ostrel-header-check (<< 1.0.0-1)")
set(CPACK_DEBIAN_PACKAGE_REPLACES "ostrel-header-check (<< 1.0.0-1)")
foreach(component IN LISTS OSTREL_COMPONENTS)
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${OSTREL_PACKAGE_${component}})
endforeach()

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "stop-diagnosis window for an operator panel - libraries
${about}

This package holds the shared libraries, one for each layer of the component
and its platform (runtime, toolkit, kit, pictures, the headless and X11
backends, the Modbus TCP variable service), with the lamp pictures, language
files and controller maps they are used with.")
# The libraries' own entries in the shlibs file, for the programs linked against them.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# ldconfig runs once at the end of a dpkg run, by trigger; the scripts CPack writes to call it
# themselves are taken out again after it (packaging/fix-packages.sh).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${OSTREL_PACKAGING_DIR}/triggers)

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
list(PREPEND OSTREL_DEV_DEPENDS "${OSTREL_PACKAGE_runtime} (= ${version})")
# find_package reads the backend's dependencies with pkg-config.
list(APPEND OSTREL_DEV_DEPENDS "pkgconf | pkg-config")
list(JOIN OSTREL_DEV_DEPENDS ", " CPACK_DEBIAN_DEV_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS cmake)
set(CPACK_DEBIAN_DEV_DESCRIPTION "stop-diagnosis window for an operator panel - development files
${about}

This package holds what a panel host is built with: the C++20 headers, the
CMake package OstrelHeaderCheck (find_package) and the pkg-config file
ostrel-header-check.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# The assets the program reads are in the runtime package, whose version it must match.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${OSTREL_PACKAGE_runtime} (= ${version})")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "rehearse stops of the OstrelHeader_Check window without a machine
${about}

ostrel-check plays scenario files against the component and prints its state,
draws snapshots of the window, runs a demo packaging line on the X server or
headless, and serves the demo line's status words over Modbus TCP.")

set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps reads the layers the program links from the build tree; the Depends on them is the
# one above.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "")
foreach(layer IN LISTS layers)
  get_target_property(dir ${layer} BINARY_DIR)
  list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${dir})
endforeach()
list(REMOVE_DUPLICATES CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_OSTREL_PACKAGING_DIR ${OSTREL_PACKAGING_DIR})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CPackPostBuild.cmake)
include(CPack)
