# The product's build settings shared by the installer and the uninstaller, generated into the build tree as
# setup_product_settings.h (never into the source tree):
#   PRODUCT_UPGRADE_CODE   the Windows Installer upgrade code, a braced GUID
#   LEGACY_UPGRADE_CODES   older upgrade codes of the product family, comma- or semicolon-separated braced GUIDs;
#                          empty in the shipped product, but a release must say so (-DLEGACY_UPGRADE_CODES=)
#   PRODUCT_DISPLAY_NAME, PRODUCT_FOLDER_NAME, PRODUCT_VERSION   the product's names and version
# Each is taken from the cache variable or, when that is not given, from the environment variable of the same
# name at configure time. A product release (PRODUCT_RELEASE=ON) refuses to configure without the upgrade code
# and the legacy list; any other build uses marked development values and says so.
# Runs in a project and in script mode (cmake -P, the configuration test).
option(PRODUCT_RELEASE "Configure a product release: every secret build setting must be given" OFF)
set(PRODUCT_DISPLAY_NAME "Tallisk" CACHE STRING "Product display name")
set(PRODUCT_FOLDER_NAME "BrinmoorWindows" CACHE STRING "Product folder name (install and data folders)")
set(PRODUCT_VERSION "0.1.94" CACHE STRING "Product version")

# CMake's regular expressions have no counted repetition: the digit groups are written out.
string(REPEAT "[0-9A-Fa-f]" 4 setup_hex4)
string(REPEAT "[0-9A-Fa-f]" 8 setup_hex8)
string(REPEAT "[0-9A-Fa-f]" 12 setup_hex12)
set(setup_guid_regex "^{${setup_hex8}-${setup_hex4}-${setup_hex4}-${setup_hex4}-${setup_hex12}}$")

# The value of a setting: the cache or -D variable when defined, else the environment variable; `given` tells
# whether either was there at all (an empty legacy list is a value a release may give).
function(setup_setting name out_value out_given)
  if(DEFINED ${name})
    set(${out_value} "${${name}}" PARENT_SCOPE)
    set(${out_given} TRUE PARENT_SCOPE)
  elseif(DEFINED ENV{${name}})
    set(${out_value} "$ENV{${name}}" PARENT_SCOPE)
    set(${out_given} TRUE PARENT_SCOPE)
  else()
    set(${out_value} "" PARENT_SCOPE)
    set(${out_given} FALSE PARENT_SCOPE)
  endif()
endfunction()

setup_setting(PRODUCT_UPGRADE_CODE setup_upgrade_code setup_upgrade_given)
if(setup_upgrade_code STREQUAL "")
  if(PRODUCT_RELEASE)
    message(FATAL_ERROR "PRODUCT_RELEASE needs PRODUCT_UPGRADE_CODE (a braced GUID)")
  endif()
  # DEVELOPMENT upgrade code: a development build's packages must never upgrade or remove a released product.
  set(setup_upgrade_code "{DE7E10FF-0000-4000-8000-00000000DE7E}")
  set(setup_development TRUE)
  message(STATUS "setup: PRODUCT_UPGRADE_CODE not given, using the DEVELOPMENT upgrade code (not for a release)")
endif()
if(NOT setup_upgrade_code MATCHES "${setup_guid_regex}")
  message(FATAL_ERROR "PRODUCT_UPGRADE_CODE must be a braced GUID such as {01234567-89AB-CDEF-0123-456789ABCDEF}")
endif()
string(TOUPPER "${setup_upgrade_code}" setup_upgrade_code)

setup_setting(LEGACY_UPGRADE_CODES setup_legacy setup_legacy_given)
if(NOT setup_legacy_given)
  if(PRODUCT_RELEASE)
    message(FATAL_ERROR "PRODUCT_RELEASE needs LEGACY_UPGRADE_CODES (braced GUIDs; pass it empty for none)")
  endif()
  set(setup_development TRUE)
  message(STATUS "setup: LEGACY_UPGRADE_CODES not given, using the DEVELOPMENT value (no legacy codes)")
endif()
string(REPLACE "," ";" setup_legacy "${setup_legacy}")
set(setup_legacy_items "")
foreach(code IN LISTS setup_legacy)
  string(STRIP "${code}" code)
  if(code STREQUAL "")
    continue()
  endif()
  if(NOT code MATCHES "${setup_guid_regex}")
    message(FATAL_ERROR "LEGACY_UPGRADE_CODES: '${code}' is not a braced GUID")
  endif()
  string(TOUPPER "${code}" code)
  if(code STREQUAL setup_upgrade_code)
    message(FATAL_ERROR "LEGACY_UPGRADE_CODES must not hold PRODUCT_UPGRADE_CODE")
  endif()
  string(APPEND setup_legacy_items "    u\"${code}\",\n")
endforeach()

foreach(name PRODUCT_DISPLAY_NAME PRODUCT_FOLDER_NAME PRODUCT_VERSION)
  if("${${name}}" STREQUAL "" OR "${${name}}" MATCHES "[\"\\\\/]")
    message(FATAL_ERROR "${name} must be a non-empty text without quotes, slashes or backslashes")
  endif()
endforeach()
if(setup_development)
  set(setup_development_value true)
else()
  set(setup_development_value false)
endif()

if(NOT SETUP_GENERATED_DIR)
  set(SETUP_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated/setup)
endif()
file(CONFIGURE OUTPUT ${SETUP_GENERATED_DIR}/setup_product_settings.h CONTENT
"// Generated at configure time from the product build settings. Do not commit.
#pragma once
#include <string_view>
namespace setup::product {
// True when a setting fell back to its development value: such a build is not a release.
constexpr bool kDevelopmentSettings = ${setup_development_value};
constexpr std::u16string_view kDisplayName = u\"${PRODUCT_DISPLAY_NAME}\";
constexpr std::u16string_view kFolderName = u\"${PRODUCT_FOLDER_NAME}\";
constexpr std::u16string_view kVersion = u\"${PRODUCT_VERSION}\";
constexpr std::u16string_view kUpgradeCode = u\"${setup_upgrade_code}\";
// Never empty as an array; kLegacyUpgradeCodeCount says how many entries count.
constexpr std::u16string_view kLegacyUpgradeCodes[] = {
${setup_legacy_items}    u\"\",
};
constexpr int kLegacyUpgradeCodeCount = static_cast<int>(sizeof(kLegacyUpgradeCodes) / sizeof(kLegacyUpgradeCodes[0])) - 1;
}  // namespace setup::product
")
# For the build of the development package, which must carry the same upgrade code (other directories read
# them with get_property).
set_property(GLOBAL PROPERTY SETUP_PRODUCT_UPGRADE_CODE "${setup_upgrade_code}")
set_property(GLOBAL PROPERTY SETUP_PRODUCT_DEVELOPMENT ${setup_development_value})
