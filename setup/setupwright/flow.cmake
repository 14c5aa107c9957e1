# setupwright: the installer flow (the install worker, the elevated instance, the migration, the launch) and
# the program itself. The steps are templates over their platform, tested in every tree over scripted ones;
# the Win32 halves and setupwright.exe are built in the windows tree and tested there under Wine.
set(flow_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(setupwright_flow STATIC
  ${flow_dir}/elevated_install.cpp
  ${flow_dir}/install_worker.cpp
  ${flow_dir}/migration.cpp)
target_include_directories(setupwright_flow PUBLIC ${flow_dir})
target_link_libraries(setupwright_flow PUBLIC setupwright_context setupwright_origin setup_common)

if(BUILD_TESTS)
  set(flow_test_dir ${flow_dir}/test)
  project_add_gtest(setupwright_flow_tests
    SOURCES
      ${flow_test_dir}/elevated_install_test.cpp
      ${flow_test_dir}/migration_test.cpp
      ${flow_test_dir}/worker_test.cpp
    LIBS setupwright_flow $<$<BOOL:${WIN32}>:shell32>)
  target_include_directories(setupwright_flow_tests PRIVATE ${flow_test_dir})
endif()
