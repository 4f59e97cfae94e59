# LeakSanitizer asks the program itself for its suppressions (tests/LeakSuppressions.cpp), so the
# answer must be linked into each program, not into a library: every executable the build makes
# gets it, from the tests to ostrel-check, the benchmarks, the soak and the fuzz targets.
# Included at the end of the top-level CMakeLists.txt, once every target exists.
add_library(ostrel_leak_suppressions OBJECT ${PROJECT_SOURCE_DIR}/tests/LeakSuppressions.cpp)

function(ostrel_link_leak_suppressions directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE ostrel_leak_suppressions)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    ostrel_link_leak_suppressions(${subdirectory})
  endforeach()
endfunction()

ostrel_link_leak_suppressions(${PROJECT_SOURCE_DIR})
