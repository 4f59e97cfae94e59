# One target per layer. ostrel_layer(NAME FOLDER <folder under src/> SOURCES ... [LINKS ...] [PRIVATE_LINKS ...]
# [ONLY_IF <variable>]) makes the layer NAME with its alias ostrel::NAME, linked to the layers below it that
# LINKS names. A layer this build does not make (the ONLY_IF variable false) only takes its place in the
# layer graph.
#
# The graph is read from these declarations alone: the install's package files and the test that no
# include runs up (cmake/CheckIncludeDirection.cmake) take the layers and what each may include from
# ostrel_layer_graph().
#
# Each layer sees only its own folder through its include path, staged as a link in the build
# tree (layers/NAME/<folder> -> src/<folder>); the folders of the layers it links come with them.
# So an include of a higher layer's header finds no file.
#
# Shipped as few shared libraries: the layers of OSTREL_COMPONENT_LAYERS (the ported system and its
# platform) are object libraries (ostrel_NAME_layer) that ostrel_component_library() joins into
# libostrel-component; each other layer (a window system, the renderer, a link to the plant) is a
# shared library of its own. ostrel::NAME of a joined layer is that layer's include path with the
# joined library, so a host or test sees the same headers as before and one copy of the code. Without
# OSTREL_SHARED_LIBS (Windows, fuzzing) every layer is a static library of its own.
set(OSTREL_COMPONENT_LAYERS runtime toolkit services controls kit picture display window component)
set(OSTREL_LIBRARY_TYPE STATIC)
if(OSTREL_SHARED_LIBS)
  set(OSTREL_LIBRARY_TYPE SHARED)
endif()

# The folders a layer's sources see, in the build tree: its own staged folder and those of the
# layers it links, below it.
function(_ostrel_staged_folders name out)
  set(reached ${name})
  set(pending ${name})
  while(pending)
    list(POP_FRONT pending next)
    get_property(below GLOBAL PROPERTY OSTREL_LAYER_${next}_BELOW)
    foreach(lower IN LISTS below)
      if(NOT lower IN_LIST reached)
        list(APPEND reached ${lower})
        list(APPEND pending ${lower})
      endif()
    endforeach()
  endwhile()
  list(TRANSFORM reached REPLACE "^(.+)$" "$<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/layers/\\1>")
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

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

  set(joined OFF)
  if(OSTREL_SHARED_LIBS AND name IN_LIST OSTREL_COMPONENT_LAYERS)
    set(joined ON)
  endif()
  set(links ${layer_LINKS})
  set(private_links ${layer_PRIVATE_LINKS})
  if(joined)
    # Inside the joined library a layer links the objects of the layers below, not the library.
    set(target ostrel_${name}_layer)
    add_library(${target} OBJECT ${layer_SOURCES})
    foreach(list IN ITEMS links private_links)
      set(outside ${${list}})
      list(FILTER outside EXCLUDE REGEX "^ostrel::")
      set_property(GLOBAL APPEND PROPERTY OSTREL_JOINED_${list} ${outside})
      list(TRANSFORM ${list} REPLACE "^ostrel::(.+)$" "ostrel_\\1_layer")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY OSTREL_JOINED_LAYERS ${target})
  else()
    set(target ostrel_${name})
    add_library(${target} ${OSTREL_LIBRARY_TYPE} ${layer_SOURCES})
    add_library(ostrel::${name} ALIAS ${target})
    string(REPLACE "_" "-" file_name ostrel-${name})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} OUTPUT_NAME ${file_name})
    set_property(GLOBAL APPEND PROPERTY OSTREL_SHIPPED ${target})
    if(OSTREL_SHARED_LIBS)
      ostrel_shared_library(${target})
    endif()
  endif()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  set(staged ${PROJECT_BINARY_DIR}/layers/${name})
  get_filename_component(parent ${staged}/${layer_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer_FOLDER} ${staged}/${layer_FOLDER} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${staged}>
                                              $<INSTALL_INTERFACE:${OSTREL_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC ${links} PRIVATE ${private_links})
  set_property(GLOBAL APPEND PROPERTY OSTREL_LAYERS ${target})
  set_property(TARGET ${target} PROPERTY OSTREL_FOLDER ${layer_FOLDER})

  if(joined AND NOT name STREQUAL "component")
    # What a host or test links: this layer's headers and the one library that holds it.
    add_library(ostrel_${name} INTERFACE)
    add_library(ostrel::${name} ALIAS ostrel_${name})
    _ostrel_staged_folders(${name} folders)
    target_include_directories(ostrel_${name} INTERFACE ${folders})
    target_link_libraries(ostrel_${name} INTERFACE ostrel_component_library)
    set_target_properties(ostrel_${name} PROPERTIES EXPORT_NAME ${name})
    set_property(GLOBAL APPEND PROPERTY OSTREL_INTERFACES ostrel_${name})
  endif()
endfunction()

# What every shared library of ours is: versioned with the package, its own calls bound inside it,
# exporting our namespaces only, hardened like the rest of the build.
function(ostrel_shared_library target)
  # The shared libraries find each other beside themselves in the build tree; an install into a
  # prefix other than /usr gives them the same (cmake/Install.cmake).
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                                             BUILD_RPATH $ORIGIN INSTALL_RPATH $ORIGIN)
  # Our own namespaces are the interface; whatever else the objects hold stays inside.
  target_link_options(${target} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map
                                        -Wl,--no-undefined)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/exports.map)
  # A library's own calls to its exported functions may be inlined, as in a program: nobody
  # replaces them from outside.
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
endfunction()

# libostrel-component: the joined layers in one shared library. Called once they are all declared.
function(ostrel_component_library)
  if(NOT OSTREL_SHARED_LIBS)
    return()
  endif()
  get_property(joined GLOBAL PROPERTY OSTREL_JOINED_LAYERS)
  set(objects)
  foreach(layer IN LISTS joined)
    list(APPEND objects $<TARGET_OBJECTS:${layer}>)
    target_compile_options(${layer} PRIVATE -fno-semantic-interposition)
  endforeach()
  add_library(ostrel_component_library SHARED ${objects})
  set_target_properties(ostrel_component_library PROPERTIES EXPORT_NAME component OUTPUT_NAME ostrel-component
                                                            LINKER_LANGUAGE CXX)
  # What the layers link outside themselves (giflib).
  get_property(links GLOBAL PROPERTY OSTREL_JOINED_links)
  get_property(private_links GLOBAL PROPERTY OSTREL_JOINED_private_links)
  target_link_libraries(ostrel_component_library PUBLIC ${links} PRIVATE ${private_links})
  target_include_directories(ostrel_component_library INTERFACE $<INSTALL_INTERFACE:${OSTREL_INSTALL_INCLUDEDIR}>)
  ostrel_shared_library(ostrel_component_library)
  set_property(GLOBAL APPEND PROPERTY OSTREL_SHIPPED ostrel_component_library)

  add_library(ostrel_component INTERFACE)
  add_library(ostrel::component ALIAS ostrel_component)
  _ostrel_staged_folders(component folders)
  target_include_directories(ostrel_component INTERFACE ${folders})
  target_link_libraries(ostrel_component INTERFACE ostrel_component_library)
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
