# The accepted download hosts (AcceptedDownloadHosts): a comma-separated list of host names whose download
# addresses may carry an origin token. Taken from the cache variable ACCEPTED_DOWNLOAD_HOSTS or, when that is
# empty, from the environment variable of that name at configure time; never committed. A product release
# (PRODUCT_RELEASE=ON) refuses to configure without it; any other build uses a marked development value with
# one test host. The value reaches the build as byte values in a generated header, exactly as written.
option(PRODUCT_RELEASE "Configure a product release: every secret build setting must be given" OFF)
set(ACCEPTED_DOWNLOAD_HOSTS "" CACHE STRING "Accepted download hosts, comma-separated, lower case")

# The one host of development builds (a reserved test name).
set(ORIGIN_DEVELOPMENT_HOST "downloads.tallisk.test")

set(origin_hosts "${ACCEPTED_DOWNLOAD_HOSTS}")
if(origin_hosts STREQUAL "" AND DEFINED ENV{ACCEPTED_DOWNLOAD_HOSTS})
  set(origin_hosts "$ENV{ACCEPTED_DOWNLOAD_HOSTS}")
endif()
if(origin_hosts STREQUAL "")
  if(PRODUCT_RELEASE)
    message(FATAL_ERROR "PRODUCT_RELEASE needs ACCEPTED_DOWNLOAD_HOSTS (cache or environment variable)")
  endif()
  set(origin_hosts "${ORIGIN_DEVELOPMENT_HOST}")
  message(STATUS "setupwright: ACCEPTED_DOWNLOAD_HOSTS not given, using the DEVELOPMENT host "
    "${ORIGIN_DEVELOPMENT_HOST} (not for a release)")
endif()

string(HEX "${origin_hosts}" origin_hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " origin_bytes "${origin_hex}")
set(ORIGIN_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated/origin)
file(CONFIGURE OUTPUT ${ORIGIN_GENERATED_DIR}/origin_hosts_setting.h CONTENT
"// Generated at configure time from ACCEPTED_DOWNLOAD_HOSTS. Do not commit.
#pragma once
namespace setupwright::origin_setting {
constexpr char kAcceptedDownloadHosts[] = {${origin_bytes}0};
}  // namespace setupwright::origin_setting
")
# The first configured host, for the tests that need an accepted address.
string(REGEX REPLACE ",.*" "" ORIGIN_FIRST_HOST "${origin_hosts}")
unset(origin_hosts)
unset(origin_hex)
unset(origin_bytes)
