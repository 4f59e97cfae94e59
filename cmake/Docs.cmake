# The API reference of the public headers (target docs), when Debian's doxygen is installed. The
# public headers are the ones docs/embedding.md names; the reference holds those and nothing else.
file(READ ${PROJECT_SOURCE_DIR}/docs/embedding.md embedding)
string(REGEX MATCH "The public headers, by what a host does with them:.*The other installed headers" section
       "${embedding}")
string(REGEX MATCHALL "`[A-Za-z0-9_/]+\\.h`" named "${section}")
set(OSTREL_PUBLIC_HEADERS "")
foreach(header IN LISTS named)
  string(REPLACE "`" "" header ${header})
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${header})
    message(WARNING "docs/embedding.md names the public header ${header}, which src/ does not hold")
  endif()
  list(APPEND OSTREL_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/src/${header})
endforeach()

if(NOT OSTREL_PUBLIC_HEADERS)
  message(WARNING "docs/embedding.md lists no public headers under \"The public headers, by what a host does "
                  "with them:\"; the API reference will hold none")
endif()

find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  return()
endif()
set(OSTREL_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
list(JOIN OSTREL_PUBLIC_HEADERS " " OSTREL_DOCS_INPUT)
foreach(document embedding scenario-format journal controller-map)
  string(APPEND OSTREL_DOCS_INPUT " ${PROJECT_SOURCE_DIR}/docs/${document}.md")
endforeach()
configure_file(docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
# Made with every build that makes the packages, since the doc package ships it.
set(docs_all "")
if(NOT WIN32 AND NOT OSTREL_SANITIZE)
  set(docs_all ALL)
endif()
add_custom_command(OUTPUT ${OSTREL_DOCS_OUTPUT}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${OSTREL_DOCS_OUTPUT}/html
  COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
  DEPENDS ${OSTREL_PUBLIC_HEADERS} ${PROJECT_SOURCE_DIR}/docs/embedding.md ${PROJECT_BINARY_DIR}/Doxyfile
  COMMENT "API reference in ${OSTREL_DOCS_OUTPUT}/html" VERBATIM)
add_custom_target(docs ${docs_all} DEPENDS ${OSTREL_DOCS_OUTPUT}/html/index.html)
if(docs_all AND DEFINED OSTREL_INSTALL_DOCDIR)
  install(DIRECTORY ${OSTREL_DOCS_OUTPUT}/html DESTINATION ${OSTREL_INSTALL_DOCDIR} COMPONENT doc)
endif()
