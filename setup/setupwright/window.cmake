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
  endif()
endif()
