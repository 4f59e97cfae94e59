# The player's Wayland parts: the panel's screen as a full-screen xdg-shell top-level (keys through
# libxkbcommon), and the scenario backend and demo host on it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OSTREL_XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
target_sources(ostrel_player PRIVATE WaylandDemoHost.cpp WaylandPanelSurface.cpp WaylandScenarioBackend.cpp)
target_link_libraries(ostrel_player PUBLIC ostrel::wayland PRIVATE PkgConfig::OSTREL_XKBCOMMON ostrel_xdg_shell)
target_compile_definitions(ostrel_player PUBLIC OSTREL_HAVE_WAYLAND)
