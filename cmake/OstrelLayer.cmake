# One library per layer. ostrel_layer(NAME FOLDER <folder under src/> SOURCES ... [LINKS ...] [PRIVATE_LINKS ...]
# [ONLY_IF <variable>]) makes ostrel_NAME with its alias ostrel::NAME, linked to the layers below it that
# LINKS names. A layer this build does not make (the ONLY_IF variable false) only takes its place in the
# layer graph.
#
# The graph is read from these declarations alone: the install's package files and the test that no
# include runs up (cmake/CheckIncludeDirection.cmake) take the layers and what each may include from
# ostrel_layer_graph().
#
# Each layer sees only its own folder through its include path, staged as a link in the build
# tree (layers/NAME/<folder> -> src/<folder>); the folders of the layers it links come with them.
# So an include of a higher layer's header finds no file, and with --no-undefined a call into a
# higher layer finds no symbol.
set(OSTREL_LIBRARY_TYPE STATIC)
if(OSTREL_SHARED_LIBS)
  set(OSTREL_LIBRARY_TYPE SHARED)
endif()

function(ostrel_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "FOLDER;ONLY_IF" "SOURCES;LINKS;PRIVATE_LINKS")
  set(below)
  # A private link may be included too, by the layer's own sources.
  foreach(link IN LISTS layer_LINKS layer_PRIVATE_LINKS)
    if(link MATCHES "^ostrel::(.+)$")
      list(APPEND below ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY OSTREL_LAYER_GRAPH ${name})
  set_property(GLOBAL PROPERTY OSTREL_LAYER_${name}_FOLDER ${layer_FOLDER})
  set_property(GLOBAL PROPERTY OSTREL_LAYER_${name}_BELOW ${below})
  if(layer_ONLY_IF AND NOT ${layer_ONLY_IF})
    return()
  endif()

  set(target ostrel_${name})
  add_library(${target} ${OSTREL_LIBRARY_TYPE} ${layer_SOURCES})
  add_library(ostrel::${name} ALIAS ${target})
  string(REPLACE "_" "-" file_name ostrel-${name})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} OUTPUT_NAME ${file_name}
                                             POSITION_INDEPENDENT_CODE ON)

  set(staged ${PROJECT_BINARY_DIR}/layers/${name})
  get_filename_component(parent ${staged}/${layer_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer_FOLDER} ${staged}/${layer_FOLDER} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${staged}>
                                              $<INSTALL_INTERFACE:${OSTREL_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC ${layer_LINKS} PRIVATE ${layer_PRIVATE_LINKS})
  set_property(GLOBAL APPEND PROPERTY OSTREL_LAYERS ${target})
  set_property(TARGET ${target} PROPERTY OSTREL_FOLDER ${layer_FOLDER})

  if(OSTREL_SHARED_LIBS)
    # The layers find each other beside themselves, in the build tree and wherever they are installed.
    set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                                               BUILD_RPATH $ORIGIN INSTALL_RPATH $ORIGIN)
    # Our own namespaces are the interface; whatever else the objects hold stays inside.
    target_link_options(${target} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map
                                          -Wl,--no-undefined)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/exports.map)
    # A library's own calls to its exported functions may be inlined, as in a program: nobody
    # replaces them from outside.
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  endif()
endfunction()

# Every declared layer, built or not, from the bottom up: one line each, its folder and then the
# folders its files may include besides their own (those of every layer below it).
function(ostrel_layer_graph out)
  get_property(names GLOBAL PROPERTY OSTREL_LAYER_GRAPH)
  set(lines)
  foreach(name IN LISTS names)
    set(reached)
    get_property(pending GLOBAL PROPERTY OSTREL_LAYER_${name}_BELOW)
    while(pending)
      list(POP_FRONT pending next)
      if(NOT next IN_LIST reached)
        list(APPEND reached ${next})
        get_property(further GLOBAL PROPERTY OSTREL_LAYER_${next}_BELOW)
        list(APPEND pending ${further})
      endif()
    endwhile()
    get_property(line GLOBAL PROPERTY OSTREL_LAYER_${name}_FOLDER)
    foreach(lower IN LISTS reached)
      get_property(folder GLOBAL PROPERTY OSTREL_LAYER_${lower}_FOLDER)
      string(APPEND line " ${folder}")
    endforeach()
    list(APPEND lines "${line}")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
