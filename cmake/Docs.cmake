# The API reference of the public headers (target docs), when Debian's doxygen is installed.
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  return()
endif()
set(OSTREL_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
set(OSTREL_DOCS_INPUT "${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/docs/embedding.md")
configure_file(docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
add_custom_target(docs COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
                  COMMENT "API reference in ${OSTREL_DOCS_OUTPUT}/html" VERBATIM)
