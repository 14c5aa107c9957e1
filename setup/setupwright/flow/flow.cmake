# setupwright: the installer flow (the install worker, the elevated instance, the migration, the launch).
# The steps are templates over their platform, tested in every tree over scripted ones; the Win32 halves are
# built in the windows tree and tested there under Wine.
set(flow_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(setupwright_flow STATIC
  ${flow_dir}/elevated_install.cpp
  ${flow_dir}/install_worker.cpp
  ${flow_dir}/launch.cpp
  ${flow_dir}/migration.cpp)
target_include_directories(setupwright_flow PUBLIC ${flow_dir})
target_link_libraries(setupwright_flow PUBLIC setupwright_context setupwright_origin setup_common)

if(WIN32)
  # The Win32 halves of the flow, over the engine.
  add_library(setupwright_flow_win STATIC
    ${flow_dir}/elevated_install_win.cpp
    ${flow_dir}/folder_removal_win.cpp
    ${flow_dir}/install_worker_win.cpp
    ${flow_dir}/launch_win.cpp)
  target_link_libraries(setupwright_flow_win PUBLIC setupwright_flow setupwright_engine setupwright_origin shell32 advapi32)
endif()

if(BUILD_TESTS)
  set(flow_test_dir ${flow_dir}/test)
  project_add_gtest(setupwright_flow_tests
    SOURCES
      ${flow_test_dir}/elevated_install_test.cpp
      ${flow_test_dir}/launch_test.cpp
      ${flow_test_dir}/migration_test.cpp
      ${flow_test_dir}/worker_test.cpp
    LIBS setupwright_flow $<$<BOOL:${WIN32}>:shell32>)
  target_include_directories(setupwright_flow_tests PRIVATE ${flow_test_dir})

  if(WIN32)
    # The flow for real under Wine, with link fixtures made from Linux by the script.
    add_executable(setupwright_flow_win_tests ${flow_test_dir}/flow_win_test.cpp ${SETUPWRIGHT_PAYLOAD_OBJECT})
    target_link_libraries(setupwright_flow_win_tests PRIVATE setupwright_flow_win setup_common_fakes ${PROJECT_GTEST_LIBS})
    target_include_directories(setupwright_flow_win_tests PRIVATE ${flow_test_dir})
    add_executable(setupwright_flow_probe ${flow_test_dir}/flow_probe.cpp)
    target_link_libraries(setupwright_flow_probe PRIVATE setupwright_flow_win)
    target_compile_options(setupwright_flow_probe PRIVATE -municode)
    target_link_options(setupwright_flow_probe PRIVATE -municode)
    project_add_wine_test(setupwright_flow_win_tests
      COMMAND ${flow_test_dir}/flow_win_test.sh $<TARGET_FILE:setupwright_flow_win_tests> $<TARGET_FILE:setupwright>
        $<TARGET_FILE:setupwright_flow_probe> $<TARGET_FILE:setup_planted_dll>
        ${CMAKE_CURRENT_BINARY_DIR}/flow_fixture
      TIMEOUT 300)
    # Installs and removes the product for real: one test at a time touches the registration.
    set_tests_properties(setupwright_flow_win_tests PROPERTIES RESOURCE_LOCK setup_product_registry)

    # The launch with a stand-in launcher, signed and unsigned, under the name the launch looks for.
    add_executable(setupwright_launch_helper WIN32 ${flow_test_dir}/launch_helper.cpp)
    target_compile_options(setupwright_launch_helper PRIVATE -municode)
    target_link_options(setupwright_launch_helper PRIVATE -municode)
    set(launch_helpers ${CMAKE_CURRENT_BINARY_DIR}/launch_helpers)
    add_custom_command(OUTPUT ${launch_helpers}/unsigned/Tallisk.exe
      COMMAND ${CMAKE_COMMAND} -E make_directory ${launch_helpers}/unsigned ${launch_helpers}/signed
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:setupwright_launch_helper> ${launch_helpers}/unsigned/Tallisk.exe
      DEPENDS setupwright_launch_helper VERBATIM)
    setup_sign_command(${launch_helpers}/signed/Tallisk.exe ${launch_helpers}/unsigned/Tallisk.exe)
    add_custom_target(setupwright_launch_helpers DEPENDS ${launch_helpers}/signed/Tallisk.exe)
    project_add_gtest(setupwright_launch_win_tests SOURCES ${flow_test_dir}/launch_win_test.cpp
      LIBS setupwright_flow_win setup_common_fakes ole32 uuid TIMEOUT 180)
    add_dependencies(setupwright_launch_win_tests setupwright_launch_helpers)
    string(REPLACE "/" "\\" w_launch_helpers "Z:${launch_helpers}")
    set_property(TEST setupwright_launch_win_tests APPEND PROPERTY ENVIRONMENT "FLOW_HELPERS=${w_launch_helpers}")
    # Windows, shortcuts and the event log are shared with the other flow checks.
    set_tests_properties(setupwright_launch_win_tests PROPERTIES RESOURCE_LOCK setup_product_registry)
  endif()
endif()
