# `cmake --install` of the component into an empty prefix: the DLL and its language file in the
# bitness's folder, and nothing of the kit stand-in.
# Usage: cmake -DBUILD=... -DPREFIX=... -DFOLDER=x64|x86 -P InstallLayout.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component component
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} --component component failed")
endif()
foreach(file ${FOLDER}/XOstrelHeader_Check.dll ${FOLDER}/HmiKit.lang share/ostrel-header-check/lang/de.lang)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()
file(GLOB_RECURSE stand_in ${PREFIX}/*HmiKitStandIn*)
if(stand_in)
  message(FATAL_ERROR "the kit stand-in came with the component: ${stand_in}")
endif()
file(GLOB installed RELATIVE ${PREFIX} ${PREFIX}/${FOLDER}/*)
message(STATUS "installed in ${FOLDER}/: ${installed}")
