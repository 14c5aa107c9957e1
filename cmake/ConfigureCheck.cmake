# Shared by the scripts (cmake -P) that check a build setting's configure-time rules, each case in a configure
# of its own:
#   project_configure_case(name expect_ok expect_text SCRIPT file [ARGS -D...] [ENV VAR=value|--unset=VAR ...]
#                          [FORBID regex])
# runs `file` in SCRATCH/<name>, fails unless it succeeds or fails as `expect_ok` says and its output matches
# `expect_text` (and, with FORBID, never matches that), and leaves the case's folder in `case_dir`.
function(project_configure_case name expect_ok expect_text)
  cmake_parse_arguments(arg "" "SCRIPT;FORBID" "ARGS;ENV" ${ARGN})
  set(dir ${SCRATCH}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${arg_ENV} ${CMAKE_COMMAND} ${arg_ARGS} -P ${arg_SCRIPT}
    WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: configure failed: ${err}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "${name}: configure should have failed")
  endif()
  if(NOT "${out}${err}" MATCHES "${expect_text}")
    message(FATAL_ERROR "${name}: expected a message matching '${expect_text}'")
  endif()
  if(arg_FORBID AND "${out}${err}" MATCHES "${arg_FORBID}")
    message(FATAL_ERROR "${name}: the configure output shows the value")
  endif()
  set(case_dir ${dir} PARENT_SCOPE)
endfunction()
