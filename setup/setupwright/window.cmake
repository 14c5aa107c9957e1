# setupwright: the installer window's rules (start-up assessment, window states, install path entry) in every
# build, and its painting in the Windows build.
add_library(setupwright_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/path_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_state.cpp)
target_include_directories(setupwright_window PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(setupwright_window PUBLIC setupwright_context setup_common)

if(BUILD_TESTS)
  project_add_gtest(setupwright_window_rules_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/test/path_entry_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/test/window_state_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/test/startup_assessment_test.cpp
    LIBS setupwright_window)
endif()
