# setupwright: the installer window's rules (start-up assessment, window states, install path entry) in every
# build; its painting, the folder picker and the start-up registry reads in the Windows build.
add_library(setupwright_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/path_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_state.cpp)
target_include_directories(setupwright_window PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(setupwright_window PUBLIC setupwright_rules setup_common)

if(BUILD_TESTS)
  project_add_gtest(setupwright_window_rules_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/test/path_entry_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/test/window_state_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/test/startup_assessment_test.cpp
    LIBS setupwright_window)
endif()

# Windows only: the painting (tested in DIB sections under Wine), the folder picker, the registry reads, the
# dark title bar and the controls set from the control table.
if(WIN32)
  target_sources(setupwright_window PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/paint_primitives.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paint_controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paint_resources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/path_entry_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/startup_assessment_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_title_bar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_controls.cpp)
  target_link_libraries(setupwright_window PUBLIC setupwright_engine common_win32 gdi32 user32 advapi32 ole32 shell32
    uuid)

  # The window instance: start-up, the main window and its procedure over the install flow, the message loop.
  add_library(setupwright_window_instance STATIC
    ${CMAKE_CURRENT_LIST_DIR}/window_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_proc.cpp)
  target_link_libraries(setupwright_window_instance PUBLIC setupwright_window setupwright_flow_win setupwright_origin)

  # Icon resource 1, drawn at build time; the resource script takes it from the build tree.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(setupwright_icon ${CMAKE_CURRENT_BINARY_DIR}/setupwright.ico)
  add_custom_command(OUTPUT ${setupwright_icon}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/setup/common/make_icon.py ${setupwright_icon}
    DEPENDS ${CMAKE_SOURCE_DIR}/setup/common/make_icon.py VERBATIM)
  set(SETUPWRIGHT_ICON_RC ${CMAKE_CURRENT_BINARY_DIR}/setupwright_icon.rc)
  file(CONFIGURE OUTPUT ${SETUPWRIGHT_ICON_RC} CONTENT "1 ICON \"${setupwright_icon}\"\n")
  set_source_files_properties(${SETUPWRIGHT_ICON_RC} PROPERTIES OBJECT_DEPENDS ${setupwright_icon})

  if(BUILD_TESTS)
    # The product's face is missing in the prefix: map it onto the installed CJK face first.
    project_add_wine_test(setupwright_wine_fonts COMMAND ${CMAKE_CURRENT_LIST_DIR}/test/wine_fonts.sh TIMEOUT 60)
    set_tests_properties(setupwright_wine_fonts PROPERTIES FIXTURES_SETUP setupwright_fonts)

    project_add_gtest(setupwright_window_win_tests
      SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/test/paint_page_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test/paint_controls_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test/startup_registry_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test/window_title_bar_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test/window_controls_test.cpp
      LIBS setupwright_window setup_common_fakes)
    target_include_directories(setupwright_window_win_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    set_tests_properties(setupwright_window_win_tests PROPERTIES FIXTURES_REQUIRED "wine;setupwright_fonts")

    # The real window on a real display, with its screenshots (one PNG a page) in screenshots/ of this folder:
    # ctest -R setupwright_window_x11 in the windows tree makes them.
    set(window_x11 ${CMAKE_CURRENT_LIST_DIR}/test/window_x11.sh ${CMAKE_CURRENT_BINARY_DIR}/wineprefix-x11)
    add_executable(setupwright_window_instance_tests
      ${CMAKE_CURRENT_LIST_DIR}/test/window_instance_test.cpp ${SETUPWRIGHT_ICON_RC})
    target_link_libraries(setupwright_window_instance_tests PRIVATE setupwright_window_instance ${PROJECT_GTEST_LIBS})
    target_include_directories(setupwright_window_instance_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/test)
    project_add_wine_test(setupwright_window_x11
      COMMAND ${CMAKE_COMMAND} -E env SETUPWRIGHT_SCREENSHOTS=${CMAKE_CURRENT_BINARY_DIR}/screenshots
        ${window_x11} $<TARGET_FILE:setupwright_window_instance_tests> --gtest_brief=1
      TIMEOUT 300)

    # End to end: the program itself, carrying a signed package whose launcher is the flow checks' stand-in,
    # clicked through an all-users installation by its elevated instance and the launch.
    set(e2e_bin ${CMAKE_CURRENT_BINARY_DIR}/e2e)
    add_custom_command(OUTPUT ${e2e_bin}/launcher/${PRODUCT_DISPLAY_NAME}.exe
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:setupwright_launch_helper>
        ${e2e_bin}/launcher/${PRODUCT_DISPLAY_NAME}.exe
      DEPENDS setupwright_launch_helper VERBATIM)
    get_property(SETUP_PRODUCT_UPGRADE_CODE GLOBAL PROPERTY SETUP_PRODUCT_UPGRADE_CODE)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/test/e2e/package.wxs.in ${e2e_bin}/package.wxs @ONLY)
    add_custom_command(OUTPUT ${e2e_bin}/package-unsigned.msi
      COMMAND ${SETUP_WIXL} -a x64 -o ${e2e_bin}/package-unsigned.msi package.wxs
      # wixl writes HKMU as 4; -1 is the per-user-or-machine root.
      COMMAND ${SETUP_MSIBUILD} ${e2e_bin}/package-unsigned.msi -q "UPDATE Registry SET Root=-1"
      DEPENDS ${e2e_bin}/package.wxs ${e2e_bin}/launcher/${PRODUCT_DISPLAY_NAME}.exe
      WORKING_DIRECTORY ${e2e_bin} VERBATIM)
    setup_sign_command(${e2e_bin}/package.msi ${e2e_bin}/package-unsigned.msi)
    setup_payload_object(${e2e_bin}/package_resource.o ${e2e_bin}/package.msi)
    # Wine's msi.dll never finds an installation by its product code: the program takes the tests' filtered
    # table, linked in place of the shipped one, whose loader it carries under another name.
    add_library(setupwright_e2e_msi OBJECT ${CMAKE_SOURCE_DIR}/setup/common/msi_api.cpp
      ${CMAKE_SOURCE_DIR}/setup/common/test/wine_msi.cpp)
    target_compile_definitions(setupwright_e2e_msi PRIVATE SystemMsiApi=LoadedMsiApi
      SystemMsiApiLoaded=LoadedMsiApiLoaded)
    target_include_directories(setupwright_e2e_msi PRIVATE ${CMAKE_SOURCE_DIR}/setup/common/test)
    target_link_libraries(setupwright_e2e_msi PRIVATE setup_common_win)
    add_executable(setupwright_e2e WIN32 ${setupwright_dir}/main.cpp ${setupwright_dir}/setupwright.rc
      ${SETUPWRIGHT_ICON_RC} ${e2e_bin}/package_resource.o ${CMAKE_CURRENT_LIST_DIR}/test/e2e/system_msi_substitute.cpp
      $<TARGET_OBJECTS:setupwright_e2e_msi>)
    target_include_directories(setupwright_e2e PRIVATE ${CMAKE_SOURCE_DIR}/setup/common/test)
    target_link_libraries(setupwright_e2e PRIVATE setupwright_window_instance)
    target_compile_options(setupwright_e2e PRIVATE -municode)
    target_link_options(setupwright_e2e PRIVATE -municode)

    add_executable(setupwright_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/test/e2e/installer_e2e_test.cpp)
    target_link_libraries(setupwright_e2e_tests PRIVATE ${PROJECT_GTEST_LIBS})
    target_include_directories(setupwright_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/test)
    add_dependencies(setupwright_e2e_tests setupwright_e2e)
    project_add_wine_test(setupwright_e2e_x11
      COMMAND ${CMAKE_COMMAND} -E env SETUPWRIGHT_E2E_PROGRAM=$<TARGET_FILE:setupwright_e2e>
        SETUPWRIGHT_E2E_PACKAGE=${e2e_bin}/package.msi
        ${window_x11} $<TARGET_FILE:setupwright_e2e_tests> --gtest_brief=1
      TIMEOUT 300)
    # They share their prefix: one after the other.
    set_tests_properties(setupwright_window_x11 setupwright_e2e_x11 PROPERTIES RESOURCE_LOCK setupwright_x11)
  endif()
endif()
