# What `cmake --install` puts into the prefix, and the Debian package made of it (cpack -G DEB).
#   lib/                     the layers' shared libraries (libostrel-<layer>.so.<version>)
#   include/ostrel-header-check/<layer folder>/*.h
#   lib/cmake/OstrelHeaderCheck/   find_package(OstrelHeaderCheck 1.0 REQUIRED), targets ostrel::<layer>
#   lib/pkgconfig/ostrel-header-check.pc
#   share/ostrel-header-check/     lamp pictures, language files, controller maps
#   bin/ostrel-check
# On Windows: win32/CMakeLists.txt's rules (x64/ or x86/ with the DLL and its language file).
include(CMakePackageConfigHelpers)

if(WIN32)
  # win32/CMakeLists.txt installs the DLLs.
  return()
endif()

get_property(layers GLOBAL PROPERTY OSTREL_LAYERS)
install(TARGETS ${layers} EXPORT OstrelHeaderCheckTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${OSTREL_INSTALL_INCLUDEDIR})
foreach(layer IN LISTS layers)
  get_target_property(folder ${layer} OSTREL_FOLDER)
  file(GLOB headers ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  install(FILES ${headers} DESTINATION ${OSTREL_INSTALL_INCLUDEDIR}/${folder})
endforeach()

install(DIRECTORY assets/Standard assets/lang assets/plc DESTINATION ${OSTREL_INSTALL_DATADIR})
if(TARGET ostrel-check)
  install(TARGETS ostrel-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Every layer the build made, each before the layers it links.
set(OSTREL_PC_LIBS)
set(OSTREL_LAYER_NAMES)
foreach(layer IN LISTS layers)
  get_target_property(file_name ${layer} OUTPUT_NAME)
  list(PREPEND OSTREL_PC_LIBS -l${file_name})
  get_target_property(name ${layer} EXPORT_NAME)
  list(APPEND OSTREL_LAYER_NAMES ${name})
endforeach()
list(JOIN OSTREL_LAYER_NAMES ", " OSTREL_LAYER_NAMES)
list(JOIN OSTREL_PC_LIBS " " OSTREL_PC_LIBS)
set(OSTREL_PC_REQUIRES "")
if(OSTREL_LINUX_BACKEND)
  list(JOIN OSTREL_LINUX_MODULES " " OSTREL_PC_REQUIRES)
endif()
install(EXPORT OstrelHeaderCheckTargets NAMESPACE ostrel:: DESTINATION ${OSTREL_INSTALL_CMAKEDIR})
set(OSTREL_HAVE_LINUX_BACKEND ${OSTREL_LINUX_BACKEND})
configure_package_config_file(cmake/OstrelHeaderCheckConfig.cmake.in
  ${PROJECT_BINARY_DIR}/OstrelHeaderCheckConfig.cmake INSTALL_DESTINATION ${OSTREL_INSTALL_CMAKEDIR}
  PATH_VARS OSTREL_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OstrelHeaderCheckConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OstrelHeaderCheckConfig.cmake
              ${PROJECT_BINARY_DIR}/OstrelHeaderCheckConfigVersion.cmake
        DESTINATION ${OSTREL_INSTALL_CMAKEDIR})

configure_file(cmake/ostrel-header-check.pc.in ${PROJECT_BINARY_DIR}/ostrel-header-check.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ostrel-header-check.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Debian package: everything above, with the libraries' own dependencies read by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME ostrel-header-check)
set(CPACK_PACKAGE_VENDOR "the OstrelHeader_Check developers")
set(CPACK_PACKAGE_CONTACT "the OstrelHeader_Check developers <maintainers@ostrel-header-check.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds our own libraries in the package itself.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Building a host against the package: the Linux backend's headers include those of its libraries.
list(JOIN OSTREL_LINUX_DEV_PACKAGES ", " dev_packages)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake, pkgconf | pkg-config, ${dev_packages}")
set(CPACK_GENERATOR DEB)
include(CPack)
