# ostrel-check's manual pages (one for the program, one for each command) and its bash completion,
# made from the built program's --help with help2man, so they never tell another story.
# Not for a program that cannot run here, nor in a sanitizer build, which is never packaged.
if(CMAKE_CROSSCOMPILING OR OSTREL_SANITIZE)
  return()
endif()
find_program(OSTREL_HELP2MAN help2man)
if(NOT OSTREL_HELP2MAN)
  message(STATUS "help2man not found: ostrel-check is installed without its manual pages and completion")
  return()
endif()
set(out ${PROJECT_BINARY_DIR}/cli-docs)
add_custom_command(OUTPUT ${out}/stamp
  COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/cli-docs.sh $<TARGET_FILE:ostrel-check> ${PROJECT_VERSION} ${out}
  COMMAND ${CMAKE_COMMAND} -E touch ${out}/stamp
  DEPENDS ostrel-check ${PROJECT_SOURCE_DIR}/packaging/cli-docs.sh
  COMMENT "ostrel-check: manual pages and bash completion from its --help" VERBATIM)
add_custom_target(cli-docs ALL DEPENDS ${out}/stamp)
install(DIRECTORY ${out}/man1 DESTINATION ${CMAKE_INSTALL_MANDIR} COMPONENT tools)
install(FILES ${out}/completions/ostrel-check DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        COMPONENT tools)
