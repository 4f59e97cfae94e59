# Run by cpack after it made the packages, before it copies them out: the -dbgsym packages as
# Debian makes them (packaging/fix-dbgsym.sh).
set(ddebs ${CPACK_PACKAGE_FILES})
list(FILTER ddebs INCLUDE REGEX "-dbgsym_.*\\.ddeb$")
if(ddebs)
  execute_process(COMMAND sh ${CPACK_OSTREL_PACKAGING_DIR}/fix-dbgsym.sh ${ddebs} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "packaging/fix-dbgsym.sh could not rewrite ${ddebs}")
  endif()
endif()
