# The header-only libraries the players use, as ostrel_json (nlohmann/json) and ostrel_cli11 (CLI11).
# Natively from Debian's package configs; the cross build sees Debian's headers through a folder
# that holds them and nothing else, so no other header of the build machine gets in.
function(ostrel_header_only_library target package folder debian)
  add_library(${target} INTERFACE)
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(${package} REQUIRED)
    target_link_libraries(${target} INTERFACE ${ARGN})
    return()
  endif()
  set(headers /usr/include/${folder})
  if(NOT IS_DIRECTORY ${headers})
    message(FATAL_ERROR "${headers} not found: install ${debian} (scripts/install-deps.sh core)")
  endif()
  set(include ${PROJECT_BINARY_DIR}/header-only/${target})
  file(MAKE_DIRECTORY ${include})
  file(CREATE_LINK ${headers} ${include}/${folder} SYMBOLIC)
  target_include_directories(${target} SYSTEM INTERFACE ${include})
endfunction()

ostrel_header_only_library(ostrel_json nlohmann_json nlohmann nlohmann-json3-dev nlohmann_json::nlohmann_json)
ostrel_header_only_library(ostrel_cli11 CLI11 CLI libcli11-dev CLI11::CLI11)
