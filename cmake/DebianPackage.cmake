# The Debian packages made of the install components (cd <build> && cpack): the runtime libraries,
# their arch-independent data, the development files, the tools and the documents, each with its
# copyright, changelogs and lintian overrides, and the stripped binaries' debug symbols in -dbgsym
# packages (.ddeb). packaging/fix-packages.sh mends what CPack cannot write (Multi-Arch, the
# symbols file, stripping as Debian strips, the same bytes from the same build).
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
# The libraries' package of the version before, whose files the data package takes over.
math(EXPR previous "${PROJECT_VERSION_MAJOR} - 1")
set(OSTREL_PACKAGE_runtime_1 libostrel-header-check${previous})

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

# The one package before 1.0.0 was (ostrel-header-check) gives its files over to these.
set(CPACK_DEBIAN_PACKAGE_BREAKS "ostrel-header-check (<< 1.0.0-1)")
set(CPACK_DEBIAN_PACKAGE_REPLACES "ostrel-header-check (<< 1.0.0-1)")
foreach(component IN LISTS OSTREL_COMPONENTS)
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${OSTREL_PACKAGE_${component}})
endforeach()
# Installed by /usr, whatever prefix the build was configured with.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "stop-diagnosis window for an operator panel - libraries
${about}

This package holds the shared libraries: libostrel-component (the component
with its platform: runtime, toolkit, services, controls, kit, pictures),
libostrel-headless, libostrel-x11 and libostrel-wayland (the window systems),
libostrel-cairo (the renderer the X11 and Wayland windows share),
libostrel-modbus (the controller over Modbus TCP), libostrel-journal (the
stop journal) and libostrel-plant (stop events over MQTT).")
# The libraries' own entries in the shlibs file, for the programs linked against them.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# ldconfig runs once at the end of a dpkg run, by trigger; the scripts CPack writes to call it
# themselves are taken out again after it (packaging/fix-packages.sh).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${OSTREL_PACKAGING_DIR}/triggers)

set(CPACK_DEBIAN_DATA_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
# Its files were in the libraries' package of 1.0, which may stay installed beside 2.0 for the hosts
# built against it: the data takes the files over (Replaces) without removing that package (no Breaks).
set(CPACK_DEBIAN_DATA_PACKAGE_REPLACES "${OSTREL_PACKAGE_runtime_1} (<< 2.0.0), ${CPACK_DEBIAN_PACKAGE_REPLACES}")
set(CPACK_DEBIAN_DATA_DESCRIPTION "stop-diagnosis window for an operator panel - data
${about}

This package holds the lamp pictures, language files and controller maps the
component is used with, under /usr/share/ostrel-header-check.")

set(CPACK_DEBIAN_DOC_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_DOC_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DOC_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DOC_DESCRIPTION "stop-diagnosis window for an operator panel - documentation
${about}

This package holds, under /usr/share/doc/${OSTREL_PACKAGE_doc}, what a host
writer needs: the embedding contract, the scenario, journal and controller
map formats that ostrel-check's help names, the example scenarios with the
state lines they print, the example host, and the API reference (html).")

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
# The CMake package checks that the data folder it names is there.
list(PREPEND OSTREL_DEV_DEPENDS "${OSTREL_PACKAGE_runtime} (= ${version})" "${OSTREL_PACKAGE_data} (= ${version})")
# find_package reads the backend's dependencies with pkg-config.
list(APPEND OSTREL_DEV_DEPENDS "pkgconf | pkg-config")
list(JOIN OSTREL_DEV_DEPENDS ", " CPACK_DEBIAN_DEV_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "cmake, ${OSTREL_PACKAGE_doc}")
set(CPACK_DEBIAN_DEV_DESCRIPTION "stop-diagnosis window for an operator panel - development files
${about}

This package holds what a panel host is built with: the C++20 headers, the
CMake package OstrelHeaderCheck (find_package) and the pkg-config file
ostrel-header-check.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# The libraries and the assets the program reads, of its own version.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${OSTREL_PACKAGE_runtime} (= ${version}), ${OSTREL_PACKAGE_data} (= ${version})")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS ${OSTREL_PACKAGE_doc})
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "rehearse stops of the OstrelHeader_Check window without a machine
${about}

ostrel-check plays scenario files against the component and prints its state,
draws snapshots of the window, runs a demo packaging line on the X server or
headless, and serves the demo line's status words over Modbus TCP.")

set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps reads the layers the program links from the build tree; the Depends on them is the
# one above.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "")
foreach(library IN LISTS shipped)
  get_target_property(dir ${library} BINARY_DIR)
  list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${dir})
endforeach()
list(REMOVE_DUPLICATES CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_OSTREL_PACKAGING_DIR ${OSTREL_PACKAGING_DIR})
set(CPACK_OSTREL_RUNTIME_PACKAGE ${OSTREL_PACKAGE_runtime})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CPackPostBuild.cmake)
include(CPack)
