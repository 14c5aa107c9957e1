# Test registration shared by every deliverable.
#   project_add_gtest(name SOURCES ... [LIBS ...] [TIMEOUT s])   GoogleTest program; under Wine in the windows build
#   project_add_junit(name CLASSES regex LIBRARIES prop=target ... [TAGS ...] [EXCLUDE_TAGS ...])  JUnit 5 on the real JVM (linux)
#   project_add_pe_check(name TARGET t ARGS ...)                  export/import table check of a Windows binary
#   project_add_wine_test(name COMMAND ... [TIMEOUT s])           any command that runs Windows programs under Wine

set(PROJECT_SCRIPTS_DIR ${CMAKE_SOURCE_DIR}/scripts)

if(WIN32)
  # GoogleTest from Debian's source tree; gtest-all.cc dominates the build, so it is compiled without optimisation.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
  foreach(t gtest gtest_main gmock gmock_main)
    target_compile_options(${t} PRIVATE -O0 -g0)
  endforeach()
  set(PROJECT_GTEST_LIBS GTest::gtest_main GTest::gmock)

  # The Wine bench: one prefix inside the build tree, a persistent wineserver, null display driver, no crash dialog.
  set(PROJECT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(PROJECT_WINE_ENV
    WINEPREFIX=${PROJECT_WINEPREFIX}
    WINEDEBUG=-all,err+module
    WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d)
  add_test(NAME wine_bench_up COMMAND ${PROJECT_SCRIPTS_DIR}/wine-bench.sh up ${PROJECT_WINEPREFIX})
  set_tests_properties(wine_bench_up PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
  add_test(NAME wine_bench_down COMMAND ${PROJECT_SCRIPTS_DIR}/wine-bench.sh down ${PROJECT_WINEPREFIX})
  set_tests_properties(wine_bench_down PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
else()
  find_package(GTest REQUIRED)
  set(PROJECT_GTEST_LIBS GTest::gtest_main GTest::gmock)
  find_package(Java 17 REQUIRED COMPONENTS Development Runtime)
  include(UseJava)
  set(PROJECT_JUNIT_CONSOLE /usr/share/java/junit-platform-console-standalone.jar)
  if(NOT EXISTS ${PROJECT_JUNIT_CONSOLE})
    message(FATAL_ERROR "JUnit console launcher missing: run scripts/setup.sh")
  endif()
  if(SANITIZE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
      OUTPUT_VARIABLE PROJECT_LIBASAN OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
      OUTPUT_VARIABLE PROJECT_LIBUBSAN OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
endif()

# Lines that fail a test whatever its exit code: JNI misuse reported by -Xcheck:jni, sanitizer reports.
set(PROJECT_FAIL_LINES
  "WARNING: JNI local refs"
  "WARNING in native method"
  "FATAL ERROR in native method"
  "JNI call made with exception pending"
  "runtime error:"
  "ERROR: AddressSanitizer"
  "ERROR: LeakSanitizer")

function(project_add_gtest name)
  cmake_parse_arguments(arg "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} ${PROJECT_GTEST_LIBS})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} FAIL_REGULAR_EXPRESSION "${PROJECT_FAIL_LINES}")
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${PROJECT_WINE_ENV}")
  elseif(SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
  endif()
endfunction()

function(project_add_wine_test name)
  cmake_parse_arguments(arg "" "TIMEOUT;WORKING_DIRECTORY" "COMMAND" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${name} COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} FIXTURES_REQUIRED wine
    ENVIRONMENT "${PROJECT_WINE_ENV}" FAIL_REGULAR_EXPRESSION "${PROJECT_FAIL_LINES}")
endfunction()

# The host-side test jar: every Java fixture and test under recognition-windows/src/test/java.
function(project_add_host_test_jar)
  if(WIN32)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/recognition-windows/src/test/java/*.java)
  add_jar(host_tests SOURCES ${sources} INCLUDE_JARS ${PROJECT_JUNIT_CONSOLE} OUTPUT_NAME host-tests)
endfunction()

function(project_add_junit name)
  cmake_parse_arguments(arg "" "CLASSES;TIMEOUT" "LIBRARIES;TAGS;EXCLUDE_TAGS" ${ARGN})
  if(WIN32)
    return()
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 180)
  endif()
  get_target_property(jar host_tests JAR_FILE)
  set(props)
  foreach(pair ${arg_LIBRARIES})
    string(REPLACE "=" ";" kv "${pair}")
    list(GET kv 0 key)
    list(GET kv 1 target)
    list(APPEND props "-Dnative.lib.${key}=$<TARGET_FILE:${target}>")
  endforeach()
  set(filters --include-classname "${arg_CLASSES}")
  foreach(t ${arg_TAGS})
    list(APPEND filters --include-tag ${t})
  endforeach()
  foreach(t ${arg_EXCLUDE_TAGS})
    list(APPEND filters --exclude-tag ${t})
  endforeach()
  add_test(NAME ${name}
    COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni ${props} -jar ${PROJECT_JUNIT_CONSOLE}
      --disable-banner --details=tree --fail-if-no-tests --disable-ansi-colors
      --class-path ${jar} --scan-class-path ${filters})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} FAIL_REGULAR_EXPRESSION "${PROJECT_FAIL_LINES}")
  if(SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "LD_PRELOAD=${PROJECT_LIBASAN} ${PROJECT_LIBUBSAN};ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1;UBSAN_OPTIONS=print_stacktrace=1")
  endif()
endfunction()

# Checks a built Windows binary's export and import tables (scripts/pe-tables.py; see its --help).
function(project_add_pe_check name)
  cmake_parse_arguments(arg "" "TARGET" "ARGS" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME ${name}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SCRIPTS_DIR}/pe-tables.py
      --objdump ${CMAKE_OBJDUMP} --binary $<TARGET_FILE:${arg_TARGET}> ${arg_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 60)
endfunction()
