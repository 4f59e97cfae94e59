# The Qt 6 and GTK 4 example hosts, built inside this tree (for their tests and benchmarks) against
# its own targets, where the toolkit's development files are installed; each is made once whichever
# folder asks first: targets qt-host and gtk-host.
get_property(done GLOBAL PROPERTY OSTREL_TOOLKIT_HOSTS_DONE)
if(done OR NOT TARGET ostrel::x11 OR NOT TARGET ostrel::wayland)
  return()
endif()
set_property(GLOBAL PROPERTY OSTREL_TOOLKIT_HOSTS_DONE ON)
set(OstrelHeaderCheck_DATA_DIR ${PROJECT_SOURCE_DIR}/assets)
include_directories(${OSTREL_ADAPTERS_INCLUDE_DIR})

find_package(Qt6 QUIET COMPONENTS Widgets Gui)
if(Qt6_FOUND AND TARGET Qt6::GuiPrivate)
  add_subdirectory(${PROJECT_SOURCE_DIR}/examples/qt-host ${PROJECT_BINARY_DIR}/examples/qt-host)
else()
  message(STATUS "Qt 6 (with its private Gui headers) not found: examples/qt-host is not built "
                 "(scripts/install-deps.sh linux)")
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(OSTREL_GTK4_PROBE QUIET gtk4 gtk4-x11 gtk4-wayland)
if(OSTREL_GTK4_PROBE_FOUND)
  add_subdirectory(${PROJECT_SOURCE_DIR}/examples/gtk-host ${PROJECT_BINARY_DIR}/examples/gtk-host)
else()
  message(STATUS "GTK 4 not found: examples/gtk-host is not built (scripts/install-deps.sh linux)")
endif()
