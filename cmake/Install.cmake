# What `cmake --install` puts into the prefix, by component, one Debian package each (cpack -G DEB,
# cmake/DebianPackage.cmake):
#   runtime  lib/<multiarch>/libostrel-<layer>.so.<version> and .so.1 links,
#            share/ostrel-header-check/ (lamp pictures, language files, controller maps)
#   dev      include/ostrel-header-check/<layer folder>/*.h, the .so links,
#            lib/<multiarch>/cmake/OstrelHeaderCheck/ (find_package(OstrelHeaderCheck 1.0 REQUIRED)),
#            lib/<multiarch>/pkgconfig/ostrel-header-check.pc
#   tools    bin/ostrel-check, its man pages, its bash completion
# and each component's copyright and changelogs under share/doc/<package>.
# On Windows: the component DLL with its language file, and the kit stand-in as component "test-stand-in".
include(CMakePackageConfigHelpers)

if(WIN32)
  install(TARGETS XOstrelHeader_Check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT component)
  # The component reads HmiKit.lang beside itself when the kit gives no texts.
  install(FILES assets/lang/de.lang DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME HmiKit.lang COMPONENT component)
  install(DIRECTORY assets/lang DESTINATION ${OSTREL_INSTALL_DATADIR} COMPONENT component)
  # Only for tests: a panel has the real kit, and must never get this one by accident.
  install(TARGETS HmiKitStandIn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT test-stand-in
          EXCLUDE_FROM_ALL)
  return()
endif()

# The package of each component, named once for the install rules and for CPack.
set(OSTREL_PACKAGE_runtime libostrel-header-check${PROJECT_VERSION_MAJOR})
set(OSTREL_PACKAGE_dev libostrel-header-check-dev)
set(OSTREL_PACKAGE_tools ostrel-check)
set(OSTREL_COMPONENTS runtime dev tools)

get_property(layers GLOBAL PROPERTY OSTREL_LAYERS)
install(TARGETS ${layers} EXPORT OstrelHeaderCheckTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        INCLUDES DESTINATION ${OSTREL_INSTALL_INCLUDEDIR})
# Each layer's headers, from the folder the layer names, wherever it lives.
foreach(layer IN LISTS layers)
  get_target_property(folder ${layer} OSTREL_FOLDER)
  file(GLOB headers ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  install(FILES ${headers} DESTINATION ${OSTREL_INSTALL_INCLUDEDIR}/${folder} COMPONENT dev)
endforeach()
# The toolkit adapters are headers alone: a host includes them and links its toolkit itself.
foreach(adapter glib qt)
  file(GLOB headers ${PROJECT_SOURCE_DIR}/src/adapters/${adapter}/*.h)
  install(FILES ${headers} DESTINATION ${OSTREL_INSTALL_INCLUDEDIR}/adapters/${adapter} COMPONENT dev)
endforeach()

install(DIRECTORY assets/Standard assets/lang assets/plc DESTINATION ${OSTREL_INSTALL_DATADIR} COMPONENT runtime)
if(TARGET ostrel-check)
  install(TARGETS ostrel-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  include(cmake/CommandLineDocs.cmake)
endif()

# The pkg-config modules whose headers the backends' headers include: the .pc's Requires, the
# CMake package's dependencies and the -dev package's Depends all come from this list.
set(OSTREL_PUBLIC_MODULES "")
if(OSTREL_LINUX_BACKEND)
  set(OSTREL_PUBLIC_MODULES ${OSTREL_LINUX_MODULES})
endif()
if(TARGET ostrel::wayland)
  list(APPEND OSTREL_PUBLIC_MODULES wayland-client)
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

install(EXPORT OstrelHeaderCheckTargets NAMESPACE ostrel:: DESTINATION ${OSTREL_INSTALL_CMAKEDIR} COMPONENT dev)
list(JOIN OSTREL_PUBLIC_MODULES " " OSTREL_CONFIG_MODULES)
configure_package_config_file(cmake/OstrelHeaderCheckConfig.cmake.in
  ${PROJECT_BINARY_DIR}/OstrelHeaderCheckConfig.cmake INSTALL_DESTINATION ${OSTREL_INSTALL_CMAKEDIR}
  PATH_VARS OSTREL_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OstrelHeaderCheckConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OstrelHeaderCheckConfig.cmake
              ${PROJECT_BINARY_DIR}/OstrelHeaderCheckConfigVersion.cmake
        DESTINATION ${OSTREL_INSTALL_CMAKEDIR} COMPONENT dev)

list(JOIN OSTREL_PUBLIC_MODULES " " OSTREL_PC_REQUIRES)
set(OSTREL_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# The .pc names its prefix relative to its own folder, so the prefix may move.
file(RELATIVE_PATH OSTREL_PC_TO_PREFIX /prefix/${OSTREL_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" OSTREL_PC_TO_PREFIX "${OSTREL_PC_TO_PREFIX}")
configure_file(cmake/ostrel-header-check.pc.in ${PROJECT_BINARY_DIR}/ostrel-header-check.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ostrel-header-check.pc DESTINATION ${OSTREL_PC_DIR} COMPONENT dev)

include(cmake/DebianPackage.cmake)
