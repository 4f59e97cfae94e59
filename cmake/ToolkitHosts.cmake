# The Qt 6 and GTK 4 example hosts, built inside this tree (for their tests and benchmarks) against
# its own targets, where the toolkit's development files are installed; each is made once whichever
# folder asks first. OSTREL_QT_HOST / OSTREL_GTK_HOST: the built programs, empty when missing.
if(DEFINED OSTREL_TOOLKIT_HOSTS_DONE OR NOT TARGET ostrel::x11 OR NOT TARGET ostrel::wayland)
  return()
endif()
set(OSTREL_TOOLKIT_HOSTS_DONE ON)
set(OSTREL_QT_HOST "")
set(OSTREL_GTK_HOST "")
set(OstrelHeaderCheck_DATA_DIR ${PROJECT_SOURCE_DIR}/assets)
include_directories(${OSTREL_ADAPTERS_INCLUDE_DIR})

find_package(Qt6 QUIET COMPONENTS Widgets Gui)
if(Qt6_FOUND AND TARGET Qt6::GuiPrivate)
  add_subdirectory(${PROJECT_SOURCE_DIR}/examples/qt-host ${PROJECT_BINARY_DIR}/examples/qt-host)
  set(OSTREL_QT_HOST $<TARGET_FILE:qt-host>)
else()
  message(STATUS "Qt 6 (with its private Gui headers) not found: examples/qt-host is not built "
                 "(scripts/install-deps.sh linux)")
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(OSTREL_GTK4_PROBE QUIET gtk4 gtk4-x11 gtk4-wayland)
if(OSTREL_GTK4_PROBE_FOUND)
  add_subdirectory(${PROJECT_SOURCE_DIR}/examples/gtk-host ${PROJECT_BINARY_DIR}/examples/gtk-host)
  set(OSTREL_GTK_HOST $<TARGET_FILE:gtk-host>)
else()
  message(STATUS "GTK 4 not found: examples/gtk-host is not built (scripts/install-deps.sh linux)")
endif()
