# setupwright: the install engine (everything but the window, the flow and the origin).
# The run's state record, header only: the window, the flow and the engine all include it.
add_library(setupwright_context INTERFACE)
target_include_directories(setupwright_context INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(setupwright_context INTERFACE setup_common)

if(BUILD_TESTS)
  project_add_gtest(setupwright_engine_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test/install_context_test.cpp
    LIBS setupwright_context)
endif()
