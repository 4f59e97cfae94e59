# Run by cpack after it made the packages, before it copies them out: the packages as Debian makes
# them (packaging/fix-packages.sh).
execute_process(COMMAND sh ${CPACK_OSTREL_PACKAGING_DIR}/fix-packages.sh ${CPACK_PACKAGE_FILES}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "packaging/fix-packages.sh could not rewrite ${CPACK_PACKAGE_FILES}")
endif()
