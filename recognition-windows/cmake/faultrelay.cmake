# faultrelay: crash reporting for the host process through the crash-reporting SDK (sentry.dll).
# The linux build exists only for the JVM tests: there the recording fake SDK stands in for the SDK.
if(NOT WIN32 AND NOT BUILD_TESTS)
  return()
endif()
set(fr ${NATIVE_SRC}/faultrelay)
set(fr_test ${NATIVE_TEST_SRC}/faultrelay)
set(fake_sdk_src ${fr_test}/fake)

add_library(faultrelay_core STATIC ${fr}/crash_runtime.cpp)
target_include_directories(faultrelay_core PUBLIC ${NATIVE_SRC})
target_link_libraries(faultrelay_core PUBLIC project_jni)

if(WIN32)
  # The SDK is not on this machine: its import library is made from our own list of the calls we make.
  find_program(PROJECT_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
  set(sentry_implib ${CMAKE_CURRENT_BINARY_DIR}/crash-sdk/libsentry.dll.a)
  add_custom_command(OUTPUT ${sentry_implib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/crash-sdk
    COMMAND ${PROJECT_DLLTOOL} --input-def ${fr}/sentry.def --dllname sentry.dll --output-lib ${sentry_implib}
    DEPENDS ${fr}/sentry.def VERBATIM)
  add_custom_target(sentry_import_library DEPENDS ${sentry_implib})
  add_dependencies(faultrelay_core sentry_import_library)
  target_link_libraries(faultrelay_core PUBLIC ${sentry_implib})
endif()

if(BUILD_TESTS)
  # The fake SDK: libsentry.so on linux (linked as the SDK), a sentry.dll of its own folder under Wine.
  set(fake_sdk_sources ${fake_sdk_src}/fake_sentry.cpp)
  if(NOT WIN32)
    list(APPEND fake_sdk_sources ${fake_sdk_src}/fake_sentry_jni.cpp)
  endif()
  add_library(fake_sentry SHARED ${fake_sdk_sources})
  target_include_directories(fake_sentry PRIVATE ${NATIVE_SRC} ${fake_sdk_src})
  target_link_libraries(fake_sentry PRIVATE project_jni)
  set_target_properties(fake_sentry PROPERTIES OUTPUT_NAME sentry)
  if(WIN32)
    # Kept out of bin/: only the bench folder holds the fake beside a copy of faultrelay.dll.
    set(faultrelay_bench_dir ${CMAKE_BINARY_DIR}/faultrelay-bench)
    set_target_properties(fake_sentry PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${faultrelay_bench_dir})
  else()
    target_link_libraries(faultrelay_core PUBLIC fake_sentry)
  endif()
endif()

project_deliverable_library(faultrelay ${NATIVE_SRC}/faultrelay.cpp)
target_link_libraries(faultrelay PRIVATE faultrelay_core)

if(BUILD_TESTS)
  project_add_junit(junit_faultrelay
    CLASSES "com\\.zunth\\.recognition\\.windows\\.crash\\..*Test"
    LIBRARIES faultrelay=faultrelay fakesentry=fake_sentry)

  if(WIN32)
    # The shipped faultrelay.dll called through our own JNIEnv table, with the fake sentry.dll beside it.
    project_add_gtest(faultrelay_exports_tests SOURCES ${fr_test}/exports_test.cpp LIBS native_test_support)
    target_include_directories(faultrelay_exports_tests PRIVATE ${fake_sdk_src})
    set_target_properties(faultrelay_exports_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${faultrelay_bench_dir})
    add_custom_command(OUTPUT ${faultrelay_bench_dir}/faultrelay.dll
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:faultrelay> ${faultrelay_bench_dir}/faultrelay.dll
      DEPENDS faultrelay VERBATIM)
    add_custom_target(faultrelay_bench_copy ALL DEPENDS ${faultrelay_bench_dir}/faultrelay.dll)
    add_dependencies(faultrelay_exports_tests fake_sentry faultrelay_bench_copy)
  endif()

  project_add_pe_check(faultrelay_pe_tables TARGET faultrelay
    ARGS --exports ${CMAKE_CURRENT_SOURCE_DIR}/exports/faultrelay.txt
      --imports-only KERNEL32.dll msvcrt.dll sentry.dll
      --import-functions sentry.dll ${fr}/sentry.def)
endif()
