# The passphrase setting's configure-time rules, each in a configure of its own:
#   cmake -DSCRATCH=dir -P check_passphrase_config.cmake
# a product release refuses a missing or wrongly sized value, a development build falls back to its marked
# value, the environment variable stands in for an empty cache variable, and non-ASCII values are split into
# the right UTF-16 units (read back from the generated header and unmasked).
set(script ${CMAKE_CURRENT_LIST_DIR}/passphrase.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ConfigureCheck.cmake)

function(configure_case name expect_ok expect_text)
  # The generated files land in the case's own folder.
  project_configure_case(${name} ${expect_ok} "${expect_text}" SCRIPT ${script}
    ARGS ${CASE_ARGS} -DTABLESEER_GENERATED_ROOT=${SCRATCH}/${name} ENV ${ARGN}
    FORBID "0123456|not-for-release|bcdefghij")
  set(case_dir ${case_dir} PARENT_SCOPE)
endfunction()

# The 20 units of the generated header, unmasked.
function(read_units dir out_var)
  file(READ ${dir}/generated/tableseer/tableseer_passphrase_units.h text)
  string(REGEX MATCH "kStep = ([0-9]+)" _ "${text}")
  set(step ${CMAKE_MATCH_1})
  string(REGEX MATCH "kSeed = ([0-9]+)" _ "${text}")
  set(seed ${CMAKE_MATCH_1})
  string(REGEX MATCHALL "0x[0-9a-f]+" masked "${text}")
  set(units "")
  set(i 0)
  foreach(m IN LISTS masked)
    math(EXPR i "${i} + 1")
    math(EXPR u "${m} ^ ((${step} * ${i} + ${seed}) & 65535)")
    list(APPEND units ${u})
  endforeach()
  set(${out_var} "${units}" PARENT_SCOPE)
endfunction()

function(expect_units dir expected)
  read_units(${dir} units)
  if(NOT "${units}" STREQUAL "${expected}")
    message(FATAL_ERROR "${dir}: the generated units do not give the configured value back")
  endif()
endfunction()

set(CASE_ARGS -DPRODUCT_RELEASE=ON)
configure_case(release_without_value FALSE "PRODUCT_RELEASE needs MODEL_PASSPHRASE" --unset=MODEL_PASSPHRASE)
set(CASE_ARGS -DPRODUCT_RELEASE=ON -DMODEL_PASSPHRASE=nineteen-units-long)
configure_case(release_short_value FALSE "exactly 20 UTF-16 units" --unset=MODEL_PASSPHRASE)
# 19 characters, but the last needs two UTF-16 units: 20 in all.
set(CASE_ARGS -DPRODUCT_RELEASE=ON "-DMODEL_PASSPHRASE=äbcdefghij01234567😀")
configure_case(release_with_surrogates TRUE "" --unset=MODEL_PASSPHRASE)
expect_units(${case_dir} "228;98;99;100;101;102;103;104;105;106;48;49;50;51;52;53;54;55;55357;56832")
set(CASE_ARGS -DPRODUCT_RELEASE=ON)
configure_case(release_from_environment TRUE "" MODEL_PASSPHRASE=abcdefghij0123456789)
expect_units(${case_dir} "97;98;99;100;101;102;103;104;105;106;48;49;50;51;52;53;54;55;56;57")
set(CASE_ARGS "")
configure_case(development_fallback TRUE "DEVELOPMENT passphrase" --unset=MODEL_PASSPHRASE)
expect_units(${case_dir} "100;101;118;45;110;111;116;45;102;111;114;45;114;101;108;101;97;115;101;33")
message(STATUS "passphrase configuration rules hold")
