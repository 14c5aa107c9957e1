# The classifier model's passphrase (ModelPassphrase): exactly 20 UTF-16 units, taken from the cache variable
# MODEL_PASSPHRASE or, when that is empty, from the environment variable MODEL_PASSPHRASE at configure time.
# It is never committed and never printed. A product release (PRODUCT_RELEASE=ON) refuses to configure without
# one; any other build falls back to a marked development value. The value reaches the build only as masked
# units in a generated header, and as a hex probe for the test that scans the built library for it.
option(PRODUCT_RELEASE "Configure a product release: every secret build setting must be given" OFF)
set(MODEL_PASSPHRASE "" CACHE STRING "Classifier model passphrase, 20 UTF-16 units (never committed)")
mark_as_advanced(MODEL_PASSPHRASE)

# UTF-16 units of a UTF-8 string, as decimal numbers in `out_var`.
function(tableseer_utf16_units value out_var)
  string(HEX "${value}" hex)
  string(LENGTH "${hex}" n)
  set(units "")
  set(i 0)
  while(i LESS n)
    string(SUBSTRING "${hex}" ${i} 2 byte)
    math(EXPR lead "0x${byte}")
    math(EXPR i "${i} + 2")
    if(lead LESS 128)
      set(cp ${lead})
      set(more 0)
    elseif(lead GREATER_EQUAL 240)
      math(EXPR cp "${lead} & 7")
      set(more 3)
    elseif(lead GREATER_EQUAL 224)
      math(EXPR cp "${lead} & 15")
      set(more 2)
    elseif(lead GREATER_EQUAL 192)
      math(EXPR cp "${lead} & 31")
      set(more 1)
    else()
      message(FATAL_ERROR "MODEL_PASSPHRASE is not valid UTF-8")
    endif()
    while(more GREATER 0)
      if(NOT i LESS n)
        message(FATAL_ERROR "MODEL_PASSPHRASE is not valid UTF-8")
      endif()
      string(SUBSTRING "${hex}" ${i} 2 byte)
      math(EXPR cp "(${cp} << 6) | (0x${byte} & 63)")
      math(EXPR i "${i} + 2")
      math(EXPR more "${more} - 1")
    endwhile()
    if(cp GREATER_EQUAL 65536)
      math(EXPR hi "55296 + ((${cp} - 65536) >> 10)")
      math(EXPR lo "56320 + ((${cp} - 65536) & 1023)")
      list(APPEND units ${hi} ${lo})
    else()
      list(APPEND units ${cp})
    endif()
  endwhile()
  set(${out_var} "${units}" PARENT_SCOPE)
endfunction()

set(tableseer_passphrase "${MODEL_PASSPHRASE}")
if(tableseer_passphrase STREQUAL "" AND DEFINED ENV{MODEL_PASSPHRASE})
  set(tableseer_passphrase "$ENV{MODEL_PASSPHRASE}")
endif()
if(tableseer_passphrase STREQUAL "")
  if(PRODUCT_RELEASE)
    message(FATAL_ERROR "PRODUCT_RELEASE needs MODEL_PASSPHRASE (cache or environment variable, 20 UTF-16 units)")
  endif()
  set(tableseer_passphrase "dev-not-for-release!")
  message(STATUS "tableseer: MODEL_PASSPHRASE not given, using the DEVELOPMENT passphrase (not for a release)")
endif()
tableseer_utf16_units("${tableseer_passphrase}" tableseer_units)
list(LENGTH tableseer_units tableseer_unit_count)
if(NOT tableseer_unit_count EQUAL 20)
  message(FATAL_ERROR "MODEL_PASSPHRASE must be exactly 20 UTF-16 units")
endif()

# Masked units in three pieces of 5, 7 and 8; the mask of unit i (from 1) is (step x i + seed) mod 65536.
set(ts_step 40503)
set(ts_seed 12059)
set(ts_pieces "")
set(ts_probe_utf16 "")
set(ts_index 0)
foreach(unit IN LISTS tableseer_units)
  math(EXPR ts_index "${ts_index} + 1")
  math(EXPR masked "${unit} ^ ((${ts_step} * ${ts_index} + ${ts_seed}) & 65535)" OUTPUT_FORMAT HEXADECIMAL)
  list(APPEND ts_pieces ${masked})
  math(EXPR low "${unit} & 255" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR high "${unit} >> 8" OUTPUT_FORMAT HEXADECIMAL)
  foreach(b ${low} ${high})
    string(REPLACE "0x" "" b "${b}")
    string(LENGTH "${b}" bl)
    if(bl EQUAL 1)
      set(b "0${b}")
    endif()
    string(APPEND ts_probe_utf16 "${b}")
  endforeach()
endforeach()
list(SUBLIST ts_pieces 0 5 ts_p1)
list(SUBLIST ts_pieces 5 7 ts_p2)
list(SUBLIST ts_pieces 12 8 ts_p3)
list(JOIN ts_p1 ", " ts_p1)
list(JOIN ts_p2 ", " ts_p2)
list(JOIN ts_p3 ", " ts_p3)
# The generated files belong to the build tree. Run on its own (cmake -P, as the configure-rule checks do), the
# script has no build tree: the caller names the folder, so a run from the source tree writes nothing there.
if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT TABLESEER_GENERATED_ROOT)
    message(FATAL_ERROR "cmake -P passphrase.cmake needs -DTABLESEER_GENERATED_ROOT=<scratch folder>")
  endif()
else()
  set(TABLESEER_GENERATED_ROOT ${CMAKE_CURRENT_BINARY_DIR})
endif()
set(TABLESEER_GENERATED_DIR ${TABLESEER_GENERATED_ROOT}/generated/tableseer)
file(CONFIGURE OUTPUT ${TABLESEER_GENERATED_DIR}/tableseer_passphrase_units.h CONTENT
"// Generated at configure time from MODEL_PASSPHRASE; masked units only. Do not commit.
#pragma once
#include <cstdint>
namespace tableseer::passphrase_units {
constexpr uint32_t kStep = ${ts_step};
constexpr uint32_t kSeed = ${ts_seed};
constexpr uint16_t kPiece1[] = {${ts_p1}};
constexpr uint16_t kPiece2[] = {${ts_p2}};
constexpr uint16_t kPiece3[] = {${ts_p3}};
}  // namespace tableseer::passphrase_units
")
# What the library scan looks for: the whole value as UTF-16LE and as UTF-8 bytes, in hex.
string(HEX "${tableseer_passphrase}" ts_probe_utf8)
file(CONFIGURE OUTPUT ${TABLESEER_GENERATED_DIR}/passphrase_probe.cmake CONTENT
"set(probe_utf16 ${ts_probe_utf16})
set(probe_utf8 ${ts_probe_utf8})
")
unset(tableseer_passphrase)
