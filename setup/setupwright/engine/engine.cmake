# setupwright: the install engine (everything but the window, the flow and the origin).
set(engine_dir ${CMAKE_CURRENT_LIST_DIR})
# The run's state record, header only: the window, the flow and the engine all include it.
add_library(setupwright_context INTERFACE)
target_include_directories(setupwright_context INTERFACE ${engine_dir})
target_link_libraries(setupwright_context INTERFACE setup_common)

# The engine's portable rules, built and tested in every tree.
add_library(setupwright_rules STATIC
  ${engine_dir}/install_dir.cpp
  ${engine_dir}/msi_rules.cpp)
target_link_libraries(setupwright_rules PUBLIC setupwright_context)

# The engine itself: Windows Installer, products and keys, postcondition, payload, preflight.
if(WIN32)
  add_library(setupwright_engine STATIC
    ${engine_dir}/install_postcondition.cpp
    ${engine_dir}/installed_products.cpp
    ${engine_dir}/msi_install.cpp
    ${engine_dir}/payload.cpp
    ${engine_dir}/preflight.cpp)
  target_link_libraries(setupwright_engine PUBLIC setupwright_rules setup_common_win advapi32 ole32)
  include(${engine_dir}/payload.cmake)
endif()

if(BUILD_TESTS)
  set(engine_tests
    ${engine_dir}/test/install_context_test.cpp
    ${engine_dir}/test/install_dir_test.cpp
    ${engine_dir}/test/msi_rules_test.cpp)
  set(engine_test_libs setupwright_rules)
  if(WIN32)
    list(APPEND engine_tests
      ${engine_dir}/test/msi_install_test.cpp
      ${engine_dir}/test/installed_products_test.cpp
      ${engine_dir}/test/preflight_test.cpp)
    set(engine_test_libs setupwright_engine setup_common_fakes)
  endif()
  project_add_gtest(setupwright_engine_tests SOURCES ${engine_tests} LIBS ${engine_test_libs})
  target_include_directories(setupwright_engine_tests PRIVATE ${CMAKE_SOURCE_DIR}/setup/common/test)
  if(WIN32)
    # The branded key and the product registration are machine state: one test at a time touches them.
    set_tests_properties(setupwright_engine_tests PROPERTIES RESOURCE_LOCK setup_product_registry)
  endif()
endif()

# Payload fixtures and tests (windows build): resource modules of chosen sizes, the development package signed
# and unsigned, and a signed program with one byte changed after signing.
if(BUILD_TESTS AND WIN32)
  set(fixture_bin ${CMAKE_CURRENT_BINARY_DIR}/payload_fixtures)
  file(MAKE_DIRECTORY ${fixture_bin})
  string(REPEAT "P" 1048576 one_mebibyte)
  file(CONFIGURE OUTPUT ${fixture_bin}/one-mebibyte.bin CONTENT "${one_mebibyte}")
  file(CONFIGURE OUTPUT ${fixture_bin}/one-mebibyte-and-one.bin CONTENT "${one_mebibyte}P")
  file(CONFIGURE OUTPUT ${fixture_bin}/empty.bin CONTENT "")
  unset(one_mebibyte)
  foreach(module one-mebibyte one-mebibyte-and-one empty)
    setup_payload_object(${fixture_bin}/${module}.o ${fixture_bin}/${module}.bin)
    add_library(payload_module_${module} MODULE ${engine_dir}/test/resource_module.c ${fixture_bin}/${module}.o)
    set_target_properties(payload_module_${module} PROPERTIES PREFIX "" OUTPUT_NAME payload-${module})
  endforeach()
  add_library(payload_module_none MODULE ${engine_dir}/test/resource_module.c)
  set_target_properties(payload_module_none PROPERTIES PREFIX "" OUTPUT_NAME payload-none)

  add_executable(setup_sign_fixture ${engine_dir}/test/resource_module.c)
  target_compile_definitions(setup_sign_fixture PRIVATE SETUP_SIGN_FIXTURE_PROGRAM)
  set(signed_program ${fixture_bin}/signed-program.exe)
  set(tampered_program ${fixture_bin}/tampered-program.exe)
  setup_sign_command(${signed_program} $<TARGET_FILE:setup_sign_fixture>)
  add_custom_command(OUTPUT ${tampered_program}
    COMMAND ${CMAKE_COMMAND} -E copy ${signed_program} ${tampered_program}
    # One byte of the code section changed after signing: the signature no longer matches.
    COMMAND sh -c "printf 'Z' | dd of='${tampered_program}' bs=1 seek=1100 conv=notrunc status=none"
    DEPENDS ${signed_program} VERBATIM)
  add_custom_target(setupwright_payload_fixtures
    DEPENDS ${signed_program} ${tampered_program} ${DEV_PACKAGE_UNSIGNED} ${DEV_PACKAGE_SIGNED})

  function(setup_wine_path out path)
    string(REPLACE "/" "\\\\" path "${path}")
    set(${out} "Z:${path}" PARENT_SCOPE)
  endfunction()
  setup_wine_path(w_signed_package ${DEV_PACKAGE_SIGNED})
  setup_wine_path(w_unsigned_package ${DEV_PACKAGE_UNSIGNED})
  setup_wine_path(w_signed_program ${signed_program})
  setup_wine_path(w_tampered_program ${tampered_program})
  setup_wine_path(w_fixture_bin ${CMAKE_BINARY_DIR}/bin)
  file(CONFIGURE OUTPUT ${fixture_bin}/payload_fixtures.h CONTENT
"// Generated: the payload test fixtures as Wine sees them.
#pragma once
namespace setup::test {
constexpr wchar_t kSignedPackage[] = L\"${w_signed_package}\";
constexpr wchar_t kUnsignedPackage[] = L\"${w_unsigned_package}\";
constexpr wchar_t kSignedProgram[] = L\"${w_signed_program}\";
constexpr wchar_t kTamperedProgram[] = L\"${w_tampered_program}\";
constexpr wchar_t kModuleFolder[] = L\"${w_fixture_bin}\";
}  // namespace setup::test
")

  project_add_gtest(setupwright_payload_tests
    SOURCES ${engine_dir}/test/payload_test.cpp ${SETUPWRIGHT_PAYLOAD_OBJECT}
    LIBS setupwright_engine)
  target_include_directories(setupwright_payload_tests PRIVATE ${fixture_bin} ${CMAKE_SOURCE_DIR}/setup/common/test)
  add_dependencies(setupwright_payload_tests setupwright_payload_fixtures payload_module_one-mebibyte
    payload_module_one-mebibyte-and-one payload_module_empty payload_module_none)
  project_add_pe_check(setupwright_payload_tests_imports TARGET setupwright_payload_tests
    ARGS --imports-only KERNEL32.dll msvcrt.dll ADVAPI32.dll SHELL32.dll ole32.dll USER32.dll)
endif()

if(BUILD_TESTS AND WIN32)
  project_add_gtest(setupwright_install_tests
    SOURCES ${engine_dir}/test/install_wine_test.cpp ${SETUPWRIGHT_PAYLOAD_OBJECT}
    LIBS setupwright_engine setup_common_fakes)
  set_tests_properties(setupwright_install_tests PROPERTIES RESOURCE_LOCK setup_product_registry)
  foreach(program setupwright_engine_tests setupwright_install_tests)
    project_add_pe_check(${program}_imports TARGET ${program}
      ARGS --imports-only KERNEL32.dll msvcrt.dll ADVAPI32.dll SHELL32.dll ole32.dll USER32.dll)
  endforeach()
endif()

# Planted msi.dll and wintrust.dll beside a program never load (windows build).
if(BUILD_TESTS AND WIN32)
  add_library(setup_planted_dll MODULE ${engine_dir}/test/planted_dll.c)
  set_target_properties(setup_planted_dll PROPERTIES PREFIX "" OUTPUT_NAME planted
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/planted RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/planted)
  add_executable(setup_dll_probe ${engine_dir}/test/dll_probe.cpp)
  target_link_options(setup_dll_probe PRIVATE -municode)
  target_link_libraries(setup_dll_probe PRIVATE setupwright_engine)
  project_add_wine_test(setup_planted_dlls
    COMMAND ${engine_dir}/test/planted_dll_test.sh $<TARGET_FILE:setup_dll_probe> $<TARGET_FILE:setup_planted_dll>
      ${CMAKE_CURRENT_BINARY_DIR}/planted_run
    TIMEOUT 60)
  project_add_pe_check(setup_dll_probe_imports TARGET setup_dll_probe
    ARGS --imports-only KERNEL32.dll msvcrt.dll ADVAPI32.dll SHELL32.dll ole32.dll USER32.dll)
endif()

# Fuzz run of the failed-action scanner (linux tree): clang's libFuzzer, a few seconds from the seeds.
if(BUILD_TESTS AND NOT WIN32 AND NOT SANITIZE)
  find_program(SETUP_FUZZ_CLANGXX NAMES clang++-14 clang++)
  if(SETUP_FUZZ_CLANGXX)
    add_test(NAME setupwright_failed_action_fuzz
      COMMAND ${engine_dir}/test/fuzz/run_fuzzer.sh ${SETUP_FUZZ_CLANGXX} ${CMAKE_CURRENT_BINARY_DIR}/fuzz/failed_action
        5 ${engine_dir}/test/fuzz/failed_action_seeds --
        -I${engine_dir} -I${CMAKE_SOURCE_DIR}/setup/common
        ${engine_dir}/test/fuzz/failed_action_fuzz.cpp ${engine_dir}/msi_rules.cpp ${CMAKE_SOURCE_DIR}/setup/common/text.cpp)
    set_tests_properties(setupwright_failed_action_fuzz PROPERTIES TIMEOUT 120)
  endif()
endif()
