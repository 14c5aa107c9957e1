# setupwright: the installer flow (the install worker, the elevated instance, the migration, the launch) and
# the program itself. The steps are templates over their platform, tested in every tree over scripted ones;
# the Win32 halves and setupwright.exe are built in the windows tree and tested there under Wine.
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

  project_deliverable_program(setupwright gui ${flow_dir}/main.cpp ${flow_dir}/setupwright.rc ${SETUPWRIGHT_PAYLOAD_OBJECT})
  target_link_libraries(setupwright PRIVATE setupwright_flow_win)
  target_compile_options(setupwright PRIVATE -municode)
  target_link_options(setupwright PRIVATE -municode)
  set_source_files_properties(${flow_dir}/setupwright.rc PROPERTIES OBJECT_DEPENDS ${flow_dir}/setupwright.manifest)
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

  # GUI program, known system DLLs only: no msi.dll or wintrust.dll import (both are loaded from the system
  # folder at run time), and the manifest.
  project_add_pe_check(setupwright_pe_tables TARGET setupwright
    ARGS --subsystem gui --imports-only KERNEL32.dll msvcrt.dll USER32.dll GDI32.dll SHELL32.dll ole32.dll ADVAPI32.dll
      --imports-required KERNEL32.dll)
endif()
