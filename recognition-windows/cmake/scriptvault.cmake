# scriptvault: sandboxed Lua 5.4 states with an instruction budget and callbacks into the host.
set(sv ${NATIVE_SRC}/scriptvault)
set(sv_test ${NATIVE_TEST_SRC}/scriptvault)

# Lua is called, never carried: Debian's library on linux; on Windows the same release's patched source
# tree that scripts/setup.sh fetches, compiled here as a static library.
if(WIN32)
  file(GLOB scriptvault_lua_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/build/deps/lua/lua5.4-*/src)
  if(NOT scriptvault_lua_dirs)
    message(FATAL_ERROR "Lua source tree missing under ${CMAKE_SOURCE_DIR}/build/deps/lua: run scripts/setup.sh")
  endif()
  list(GET scriptvault_lua_dirs 0 scriptvault_lua_src)
  file(GLOB scriptvault_lua_sources ${scriptvault_lua_src}/*.c)
  list(REMOVE_ITEM scriptvault_lua_sources ${scriptvault_lua_src}/lua.c ${scriptvault_lua_src}/luac.c)
  add_library(scriptvault_lua STATIC ${scriptvault_lua_sources})
  # The same configuration as Debian's own build of the library.
  target_compile_definitions(scriptvault_lua PUBLIC LUA_COMPAT_5_3)
  target_compile_options(scriptvault_lua PRIVATE -w)
  target_include_directories(scriptvault_lua SYSTEM PUBLIC ${scriptvault_lua_src})
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SCRIPTVAULT_LUA REQUIRED IMPORTED_TARGET lua5.4)
  add_library(scriptvault_lua INTERFACE)
  target_link_libraries(scriptvault_lua INTERFACE PkgConfig::SCRIPTVAULT_LUA)
endif()

add_library(scriptvault_core STATIC
  ${sv}/budget.cpp
  ${sv}/sandbox.cpp
  ${sv}/text.cpp
  ${sv}/clock.cpp
  ${sv}/log_line.cpp
  ${sv}/dump.cpp
  ${sv}/native_table.cpp)
target_include_directories(scriptvault_core PUBLIC ${NATIVE_SRC})
target_link_libraries(scriptvault_core PUBLIC scriptvault_lua project_jni)

set(SCRIPTVAULT_BOUNDARY ${NATIVE_SRC}/scriptvault.cpp)
project_deliverable_library(scriptvault ${SCRIPTVAULT_BOUNDARY})
target_link_libraries(scriptvault PRIVATE scriptvault_core)

if(BUILD_TESTS)
  # The core (sandbox, budget, conversions, dump) and the boundary over a fake JNIEnv, in both builds.
  project_add_gtest(scriptvault_tests
    SOURCES
      ${sv_test}/budget_test.cpp
      ${sv_test}/sandbox_test.cpp
      ${sv_test}/text_test.cpp
      ${sv_test}/dump_test.cpp
      ${sv_test}/boundary_test.cpp
      ${SCRIPTVAULT_BOUNDARY}
    LIBS scriptvault_core native_test_support)
  target_include_directories(scriptvault_tests PRIVATE ${NATIVE_TEST_SRC})

  # The same tests under valgrind's memory check in the plain linux build: no read of memory nothing wrote.
  if(NOT WIN32 AND NOT SANITIZE)
    find_program(PROJECT_VALGRIND valgrind)
    if(PROJECT_VALGRIND)
      add_test(NAME scriptvault_tests_memcheck
        COMMAND ${PROJECT_VALGRIND} --tool=memcheck --error-exitcode=99 --track-origins=yes
          $<TARGET_FILE:scriptvault_tests> --gtest_brief=1)
      set_tests_properties(scriptvault_tests_memcheck PROPERTIES TIMEOUT 300
        FAIL_REGULAR_EXPRESSION "uninitialised value;Invalid read;Invalid write")
    endif()
  endif()

  project_add_junit(junit_scriptvault
    CLASSES "com\\.zunth\\.recognition\\.windows\\.lua\\..*Test"
    LIBRARIES scriptvault=scriptvault
    EXCLUDE_TAGS timing)

  project_add_pe_check(scriptvault_pe_tables TARGET scriptvault
    ARGS --exports ${CMAKE_CURRENT_SOURCE_DIR}/exports/scriptvault.txt --imports-only KERNEL32.dll msvcrt.dll)
  if(NOT WIN32)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME scriptvault_elf_exports
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SCRIPTS_DIR}/pe-tables.py --nm ${CMAKE_NM}
        --binary $<TARGET_FILE:scriptvault> --exports ${CMAKE_CURRENT_SOURCE_DIR}/exports/scriptvault.txt)
    set_tests_properties(scriptvault_elf_exports PROPERTIES TIMEOUT 60)
  endif()
endif()

if(BUILD_BENCHMARKS AND NOT WIN32)
  add_executable(scriptvault_budget_bench ${sv_test}/budget_bench.cpp)
  target_link_libraries(scriptvault_budget_bench PRIVATE scriptvault_core benchmark::benchmark)
endif()
