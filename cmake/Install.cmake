# What `cmake --install` puts into the prefix, by component, one Debian package each (cpack -G DEB,
# cmake/DebianPackage.cmake):
#   runtime  lib/<multiarch>/libostrel-<library>.so.<version> and .so.2 links: the component with its
#            platform, one library per window system, the renderer, one per link to the plant
#   data     share/ostrel-header-check/ (lamp pictures, language files, controller maps)
#   dev      include/ostrel-header-check/<layer folder>/*.h, the .so links,
#            lib/<multiarch>/cmake/OstrelHeaderCheck/ (find_package(OstrelHeaderCheck 2.0 REQUIRED)),
#            lib/<multiarch>/pkgconfig/ostrel-header-check.pc
#   tools    bin/ostrel-check, its man pages, its bash completion
#   doc      share/doc/ostrel-header-check-doc/: the documents, the examples, the API reference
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
set(OSTREL_PACKAGE_data ostrel-header-check-data)
set(OSTREL_PACKAGE_dev libostrel-header-check-dev)
set(OSTREL_PACKAGE_tools ostrel-check)
set(OSTREL_PACKAGE_doc ostrel-header-check-doc)
set(OSTREL_COMPONENTS runtime data dev tools doc)
# Where the doc package puts the documents; the program's help names them there.
set(OSTREL_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${OSTREL_PACKAGE_doc})

# The shipped libraries, and the layers a host may still name (ostrel::kit ...), each of them one
# of those libraries.
get_property(layers GLOBAL PROPERTY OSTREL_LAYERS)
get_property(shipped GLOBAL PROPERTY OSTREL_SHIPPED)
get_property(interfaces GLOBAL PROPERTY OSTREL_INTERFACES)
install(TARGETS ${shipped} ${interfaces} EXPORT OstrelHeaderCheckTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        INCLUDES DESTINATION ${OSTREL_INSTALL_INCLUDEDIR})
# Installed into /usr the libraries and the program are found by the loader's own paths: no RUNPATH.
set(runpath_files)
foreach(library IN LISTS shipped)
  list(APPEND runpath_files "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${library}>")
endforeach()
function(ostrel_drop_runpath_in_usr component)
  set(files "${ARGN}")
  install(CODE "if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
  foreach(file IN ITEMS ${files})
    file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}/usr/\${file}\")
  endforeach()
endif()" COMPONENT ${component})
endfunction()
ostrel_drop_runpath_in_usr(runtime ${runpath_files})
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

install(DIRECTORY assets/Standard assets/lang assets/plc DESTINATION ${OSTREL_INSTALL_DATADIR} COMPONENT data)
if(TARGET ostrel-check)
  install(TARGETS ostrel-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  ostrel_drop_runpath_in_usr(tools ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:ostrel-check>)
  include(cmake/CommandLineDocs.cmake)
endif()

# What a host writer has on the installed system alone: the documents the program's help and the
# manual pages name, the scenarios with their state lines, the example host, and the API reference.
# The README's links as they lead in that folder: the documents beside it, the changelog and the
# license as Debian installs them.
file(READ README.md readme)
string(REPLACE "](docs/" "](" readme "${readme}")
string(REPLACE "](CHANGELOG.md)" "](changelog.gz)" readme "${readme}")
string(REPLACE "](LICENSE)" "](copyright)" readme "${readme}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/README.md.new "${readme}")
configure_file(${PROJECT_BINARY_DIR}/packaging/README.md.new ${PROJECT_BINARY_DIR}/packaging/README.md COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.md docs/embedding.md docs/scenario-format.md docs/journal.md docs/controller-map.md
              docs/window-1280-de.png docs/window-1280-ar.png docs/demo-800.gif docs/journal-pareto.png
        DESTINATION ${OSTREL_INSTALL_DOCDIR} COMPONENT doc)
install(DIRECTORY examples/ DESTINATION ${OSTREL_INSTALL_DOCDIR}/examples COMPONENT doc)

# The pkg-config modules whose headers the backends' headers include: the .pc's Requires, the
# CMake package's dependencies and the -dev package's Depends all come from this list.
set(OSTREL_PUBLIC_MODULES "")
if(OSTREL_LINUX_BACKEND)
  set(OSTREL_PUBLIC_MODULES ${OSTREL_LINUX_MODULES})
endif()
if(TARGET ostrel::wayland)
  list(APPEND OSTREL_PUBLIC_MODULES wayland-client)
endif()

# Every library the build ships, each before the libraries it links; the targets a host may name.
set(OSTREL_PC_LIBS)
set(OSTREL_LAYER_NAMES)
foreach(library IN LISTS shipped)
  get_target_property(file_name ${library} OUTPUT_NAME)
  list(PREPEND OSTREL_PC_LIBS -l${file_name})
endforeach()
foreach(target IN LISTS shipped interfaces)
  get_target_property(name ${target} EXPORT_NAME)
  list(APPEND OSTREL_LAYER_NAMES ${name})
endforeach()
list(JOIN OSTREL_LAYER_NAMES ", " OSTREL_LAYER_NAMES)
list(JOIN OSTREL_PC_LIBS " " OSTREL_PC_LIBS)

install(EXPORT OstrelHeaderCheckTargets NAMESPACE ostrel:: DESTINATION ${OSTREL_INSTALL_CMAKEDIR} COMPONENT dev)
# The pkg-config targets the exported libraries link, made again by the CMake package: the renderer's,
# the Wayland backend's, and the X11 backend's with every public module.
set(OSTREL_CONFIG_PKG_TARGETS "")
if(TARGET ostrel::cairo)
  list(APPEND OSTREL_CONFIG_PKG_TARGETS "OSTREL_CAIRO_LIBS:cairo,pangocairo")
endif()
if(TARGET ostrel::wayland)
  list(APPEND OSTREL_CONFIG_PKG_TARGETS "OSTREL_WAYLAND_LIBS:wayland-client,cairo,pangocairo")
endif()
if(OSTREL_PUBLIC_MODULES)
  list(JOIN OSTREL_PUBLIC_MODULES "," modules)
  list(APPEND OSTREL_CONFIG_PKG_TARGETS "OSTREL_LINUX_LIBS:${modules}")
endif()
list(JOIN OSTREL_CONFIG_PKG_TARGETS " " OSTREL_CONFIG_PKG_TARGETS)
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
# Installed into /usr the .pc names /usr, and no -L: the libraries are in the linker's own folder.
# Anywhere else it names its prefix relative to its own folder, so the prefix may move.
set(OSTREL_PC_PREFIX /usr)
set(OSTREL_PC_LIBDIR_FLAG "")
configure_file(cmake/ostrel-header-check.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/usr/ostrel-header-check.pc @ONLY)
file(RELATIVE_PATH relative /prefix/${OSTREL_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" relative "${relative}")
set(OSTREL_PC_PREFIX "\${pcfiledir}/${relative}")
set(OSTREL_PC_LIBDIR_FLAG "-L\${libdir} ")
configure_file(cmake/ostrel-header-check.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/moving/ostrel-header-check.pc @ONLY)
install(CODE "set(variant moving)
if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
  set(variant usr)
endif()
file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${OSTREL_PC_DIR}\" TYPE FILE
     FILES \"${PROJECT_BINARY_DIR}/pkgconfig/\${variant}/ostrel-header-check.pc\")" COMPONENT dev)

include(cmake/DebianPackage.cmake)
