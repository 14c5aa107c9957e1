# The product settings' configure-time rules, each in a configure of its own:
#   cmake -DSCRATCH=dir -P check_product_settings.cmake
set(script ${CMAKE_CURRENT_LIST_DIR}/../product_settings.cmake)
set(code {0A1B2C3D-4E5F-4061-8283-A4B5C6D7E8F9})
set(legacy {11111111-2222-4333-8444-555555555555})

include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ConfigureCheck.cmake)

function(configure_case name expect_ok expect_text)
  project_configure_case(${name} ${expect_ok} "${expect_text}" SCRIPT ${script} ARGS ${ARGN}
    ENV --unset=PRODUCT_UPGRADE_CODE --unset=LEGACY_UPGRADE_CODES ${ENV_ARGS})
  if(expect_ok)
    file(READ ${case_dir}/generated/setup/setup_product_settings.h header)
    set(case_header "${header}" PARENT_SCOPE)
  endif()
endfunction()

function(expect_in name text)
  if(NOT case_header MATCHES "${text}")
    message(FATAL_ERROR "${name}: the generated header lacks '${text}'")
  endif()
endfunction()

configure_case(release_without_code FALSE "PRODUCT_RELEASE needs PRODUCT_UPGRADE_CODE" -DPRODUCT_RELEASE=ON)
configure_case(release_without_legacy FALSE "PRODUCT_RELEASE needs LEGACY_UPGRADE_CODES" -DPRODUCT_RELEASE=ON
  -DPRODUCT_UPGRADE_CODE=${code})
configure_case(release_bad_code FALSE "must be a braced GUID" -DPRODUCT_RELEASE=ON -DPRODUCT_UPGRADE_CODE=0A1B2C3D
  -DLEGACY_UPGRADE_CODES=)
configure_case(release_bad_legacy FALSE "is not a braced GUID" -DPRODUCT_RELEASE=ON -DPRODUCT_UPGRADE_CODE=${code}
  "-DLEGACY_UPGRADE_CODES=${legacy},nope")
configure_case(release_empty_legacy TRUE "" -DPRODUCT_RELEASE=ON -DPRODUCT_UPGRADE_CODE=${code} -DLEGACY_UPGRADE_CODES=)
expect_in(release_empty_legacy "kDevelopmentSettings = false")
expect_in(release_empty_legacy "kUpgradeCode = u\"{0A1B2C3D-4E5F-4061-8283-A4B5C6D7E8F9}\"")
configure_case(release_lower_case TRUE "" -DPRODUCT_RELEASE=ON -DPRODUCT_UPGRADE_CODE={0a1b2c3d-4e5f-4061-8283-a4b5c6d7e8f9}
  "-DLEGACY_UPGRADE_CODES=${legacy}")
expect_in(release_lower_case "kUpgradeCode = u\"{0A1B2C3D-4E5F-4061-8283-A4B5C6D7E8F9}\"")
expect_in(release_lower_case "u\"{11111111-2222-4333-8444-555555555555}\",")
set(ENV_ARGS PRODUCT_UPGRADE_CODE=${code} LEGACY_UPGRADE_CODES=)
configure_case(release_from_environment TRUE "" -DPRODUCT_RELEASE=ON)
expect_in(release_from_environment "kDevelopmentSettings = false")
set(ENV_ARGS "")
configure_case(development_fallback TRUE "DEVELOPMENT upgrade code")
expect_in(development_fallback "kDevelopmentSettings = true")
expect_in(development_fallback "kLegacyUpgradeCodes\\[\\] = {\n    u\"\",\n}")
message(STATUS "product settings configuration rules hold")
