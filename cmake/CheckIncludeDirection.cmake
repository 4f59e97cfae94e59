cmake_minimum_required(VERSION 3.25)
# Every include of src/ runs down the layers: a file includes headers of its own folder and of the
# folders below it, never of a layer above or beside it. Run as: cmake -DSOURCE=<src folder> -P <this>
# Each line: a folder, then the folders its files may include besides its own.
set(layers
  "platform/runtime"
  "platform/toolkit          platform/runtime"
  "platform/kit              platform/toolkit platform/runtime"
  "platform/picture          platform/toolkit platform/runtime"
  "display                   platform/kit platform/toolkit platform/runtime"
  "window                    display platform/kit platform/toolkit platform/runtime"
  "component                 window display platform/kit platform/toolkit platform/runtime"
  "platform/kit/modbus       platform/kit platform/toolkit platform/runtime"
  "platform/journal          platform/kit platform/toolkit platform/runtime"
  "platform/plant            platform/journal platform/kit platform/toolkit platform/runtime"
  "platform/backends/headless platform/picture platform/kit platform/toolkit platform/runtime"
  "platform/backends/linux   platform/picture platform/kit platform/toolkit platform/runtime"
  "platform/backends/win32   platform/kit platform/toolkit platform/runtime")

if(NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "Give the source folder: cmake -DSOURCE=<repository>/src -P CheckIncludeDirection.cmake")
endif()
set(known)
foreach(line IN LISTS layers)
  string(REGEX MATCH "^[^ ]+" folder "${line}")
  list(APPEND known ${folder})
endforeach()

set(wrong 0)
# A new folder of sources must find its place in the table first.
file(GLOB_RECURSE all_sources RELATIVE "${SOURCE}" "${SOURCE}/*.h" "${SOURCE}/*.cpp")
foreach(file IN LISTS all_sources)
  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder IN_LIST known)
    message(SEND_ERROR "src/${file}: its folder ${folder} is no layer of cmake/CheckIncludeDirection.cmake")
    set(wrong 1)
  endif()
endforeach()
foreach(line IN LISTS layers)
  string(REGEX MATCHALL "[^ ]+" allowed "${line}")
  list(GET allowed 0 folder)
  file(GLOB files "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${include}")
      get_filename_component(from "${header}" DIRECTORY)
      # A header of a folder outside the layers (a platform's own, or one beside the file) is no layer's.
      if(from STREQUAL "" OR NOT from IN_LIST known)
        continue()
      endif()
      if(NOT from IN_LIST allowed)
        file(RELATIVE_PATH name "${SOURCE}" "${file}")
        list(JOIN allowed ", " below)
        message(SEND_ERROR "src/${name} includes ${header}: ${folder} may include only ${below}")
        set(wrong 1)
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "Includes run against the layers (see above): move the code down, or depend on an interface below")
endif()
