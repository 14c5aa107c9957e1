# setupwright: the install engine (everything but the window, the flow and the origin).
# The run's state record, header only: the window, the flow and the engine all include it.
add_library(setupwright_context INTERFACE)
target_include_directories(setupwright_context INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(setupwright_context INTERFACE setup_common)

set(engine_dir ${CMAKE_CURRENT_SOURCE_DIR})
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
    ${engine_dir}/msi_install.cpp)
  target_link_libraries(setupwright_engine PUBLIC setupwright_rules setup_common_win advapi32)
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
      ${engine_dir}/test/installed_products_test.cpp)
    set(engine_test_libs setupwright_engine setup_common_fakes)
  endif()
  project_add_gtest(setupwright_engine_tests SOURCES ${engine_tests} LIBS ${engine_test_libs})
  if(WIN32)
    # The branded key and the product registration are machine state: one test at a time touches them.
    set_tests_properties(setupwright_engine_tests PROPERTIES RESOURCE_LOCK setup_product_registry)
  endif()
endif()
