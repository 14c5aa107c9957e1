# setupwright: the install origin (token readers, merge, origin record). The rules are portable and run in
# every tree; the Win32 file access is built in the windows tree and tested there under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/origin_hosts.cmake)

set(origin_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(setupwright_origin STATIC
  ${origin_dir}/origin_result.cpp
  ${origin_dir}/origin_hosts.cpp
  ${origin_dir}/origin_filename.cpp
  ${origin_dir}/origin_zone.cpp
  ${origin_dir}/origin_certificate.cpp
  ${origin_dir}/origin_determine.cpp
  ${origin_dir}/origin_record.cpp)
target_include_directories(setupwright_origin PUBLIC ${origin_dir} PRIVATE ${ORIGIN_GENERATED_DIR})
target_link_libraries(setupwright_origin PUBLIC setup_common)
if(WIN32)
  target_sources(setupwright_origin PRIVATE ${origin_dir}/origin_win32.cpp)
  target_link_libraries(setupwright_origin PUBLIC common_win32)
endif()

if(BUILD_TESTS)
  set(origin_test_dir ${origin_dir}/test)
  project_add_gtest(origin_tests
    SOURCES
      ${origin_test_dir}/origin_result_test.cpp
      ${origin_test_dir}/origin_filename_test.cpp
      ${origin_test_dir}/origin_zone_test.cpp
      ${origin_test_dir}/origin_certificate_test.cpp
      ${origin_test_dir}/origin_determine_test.cpp
      ${origin_test_dir}/origin_record_test.cpp
    LIBS setupwright_origin)
  target_include_directories(origin_tests PRIVATE ${origin_test_dir})

  # The host setting's configure-time rules, each in a configure of its own.
  add_test(NAME origin_hosts_config
    COMMAND ${CMAKE_COMMAND} -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/origin_hosts_config_cases
      -DSETTING=${origin_dir}/origin_hosts.cmake -P ${origin_test_dir}/origin_hosts_config_check.cmake)
  set_tests_properties(origin_hosts_config PROPERTIES TIMEOUT 60)

  if(WIN32)
    # The Win32 file access on real files under Wine (zone streams are sibling files there).
    project_add_gtest(origin_win32_tests SOURCES ${origin_test_dir}/origin_win32_test.cpp LIBS setupwright_origin)
    target_include_directories(origin_win32_tests PRIVATE ${origin_test_dir})
    target_compile_definitions(origin_win32_tests PRIVATE "ORIGIN_TEST_HOST=\"${ORIGIN_FIRST_HOST}\"")

    # A helper that prints the origin of its own file, signed and renamed by the script like a download.
    add_executable(origin_probe ${origin_test_dir}/origin_probe.cpp)
    target_link_libraries(origin_probe PRIVATE setupwright_origin)
    target_compile_options(origin_probe PRIVATE -municode)
    target_link_options(origin_probe PRIVATE -municode)
    project_add_wine_test(origin_signed_download
      COMMAND ${origin_test_dir}/origin_signed_download.sh $<TARGET_FILE:origin_probe>
        ${CMAKE_CURRENT_BINARY_DIR}/origin_signed_download "${ORIGIN_FIRST_HOST}" "${PRODUCT_DISPLAY_NAME}"
      TIMEOUT 120)
  else()
    # libFuzzer runs of the four parsers (clang, separate from this tree's compiler), bounded in time.
    find_program(ORIGIN_CLANGXX NAMES clang++-14 clang++)
    if(ORIGIN_CLANGXX AND NOT SANITIZE)
      get_target_property(origin_common_includes setup_common INTERFACE_INCLUDE_DIRECTORIES)
      string(REPLACE ";" ":" origin_common_includes "${origin_common_includes}")
      add_test(NAME origin_fuzz
        COMMAND ${origin_test_dir}/fuzz/origin_fuzz.sh ${ORIGIN_CLANGXX} ${origin_dir}
          ${CMAKE_CURRENT_BINARY_DIR}/origin_fuzz 3 "${origin_common_includes}")
      set_tests_properties(origin_fuzz PROPERTIES TIMEOUT 300 FAIL_REGULAR_EXPRESSION "${PROJECT_FAIL_LINES}")
    endif()
  endif()
endif()
