# tableseer: frame preprocessing sessions, built-in glyph templates, card ROI detection.
set(ts ${NATIVE_SRC}/tableseer)
set(ts_test ${NATIVE_TEST_SRC}/tableseer)
# The stage tests and benchmarks name the preprocess headers by their short names.
set(ts_stage_includes ${ts}/preprocess ${NATIVE_TEST_SRC})

# The core, shared by the shipped library and the test builds. Further sources join with target_sources.
add_library(tableseer_core STATIC
  ${ts}/preprocess/update_config.cpp
  ${ts}/preprocess/session.cpp
  ${ts}/preprocess/grid.cpp
  ${ts}/preprocess/classify.cpp
  ${ts}/preprocess/rings.cpp
  ${ts}/preprocess/regions.cpp
  ${ts}/preprocess/merge.cpp
  ${ts}/preprocess/tracker.cpp)
target_include_directories(tableseer_core PUBLIC ${NATIVE_SRC})

# The JNI side beside the boundary: argument decoding and result building. The core knows no JNI.
add_library(tableseer_binding STATIC
  ${ts}/binding/jni_decode.cpp
  ${ts}/binding/jni_results.cpp
  ${ts}/binding/scan_results.cpp)
target_link_libraries(tableseer_binding PUBLIC tableseer_core project_jni)

set(TABLESEER_BOUNDARY ${NATIVE_SRC}/tableseer.cpp)

project_deliverable_library(tableseer ${TABLESEER_BOUNDARY} ${ts}/failure_points_off.cpp)
target_link_libraries(tableseer PRIVATE tableseer_binding)

if(BUILD_TESTS)
  # The same library with armed failure points and a small test-only native (linux JVM tests only).
  if(NOT WIN32)
    add_library(tableseer_testkit SHARED ${TABLESEER_BOUNDARY} ${ts_test}/failure_points_armed.cpp
      ${ts_test}/fake/native_faults.cpp)
    target_link_libraries(tableseer_testkit PRIVATE tableseer_binding)
  endif()

  # The boundary is linked into the test programs with armed failure points, as in the testkit library.
  project_add_gtest(tableseer_session_tests
    SOURCES
      ${ts_test}/preprocess/update_config_test.cpp
      ${ts_test}/preprocess/session_test.cpp
      ${ts_test}/preprocess/boundary_test.cpp
      ${TABLESEER_BOUNDARY} ${ts_test}/failure_points_armed.cpp
    LIBS tableseer_binding native_test_support)
  target_include_directories(tableseer_session_tests PRIVATE ${ts_stage_includes})

  project_add_junit(junit_tableseer
    CLASSES "com\\.zunth\\.recognition\\.windows\\.(preprocess|detection|security)\\..*Test"
    LIBRARIES tableseer=tableseer
    EXCLUDE_TAGS failure-injection)
  project_add_junit(junit_tableseer_failures
    CLASSES "com\\.zunth\\.recognition\\.windows\\.(preprocess|detection|security)\\..*Test"
    LIBRARIES tableseer=tableseer_testkit
    TAGS failure-injection)

  project_add_pe_check(tableseer_pe_tables TARGET tableseer
    ARGS --exports ${CMAKE_CURRENT_SOURCE_DIR}/exports/tableseer.txt --imports-only KERNEL32.dll msvcrt.dll)
endif()

# ---- further stages and scans: add their sources and test programs below, each in a block of its own ----

# Preprocessing pipeline stages: grid, cell state, regions, merge and tracker.
if(BUILD_TESTS)
  project_add_gtest(tableseer_pipeline_tests
    SOURCES
      ${ts_test}/preprocess/grid_test.cpp
      ${ts_test}/preprocess/classify_test.cpp
      ${ts_test}/preprocess/regions_test.cpp
      ${ts_test}/preprocess/merge_test.cpp
      ${ts_test}/preprocess/tracker_test.cpp
      ${ts_test}/preprocess/pipeline_test.cpp
      ${ts_test}/failure_points_armed.cpp
    LIBS tableseer_core)
  target_include_directories(tableseer_pipeline_tests PRIVATE ${ts_stage_includes})
endif()

# The update against a floor that only reads the sample pixels: scripts/bench.sh tableseer_preprocess_bench
if(BUILD_BENCHMARKS AND NOT WIN32)
  add_executable(tableseer_preprocess_bench ${ts_test}/preprocess/preprocess_bench.cpp ${ts}/failure_points_off.cpp)
  target_link_libraries(tableseer_preprocess_bench PRIVATE tableseer_core benchmark::benchmark)
  target_include_directories(tableseer_preprocess_bench PRIVATE ${ts_stage_includes})
endif()

# Ring scan with its circle fit, and the three on-demand scans of the last update's cells.
target_sources(tableseer_core PRIVATE
  ${ts}/preprocess/circle_fit.cpp
  ${ts}/preprocess/hand_color_scan.cpp
  ${ts}/preprocess/special_area_scan.cpp
  ${ts}/preprocess/white_connections.cpp)
if(BUILD_TESTS)
  project_add_gtest(tableseer_scan_tests
    SOURCES
      ${ts_test}/preprocess/circle_fit_test.cpp
      ${ts_test}/preprocess/rings_test.cpp
      ${ts_test}/preprocess/scans_test.cpp
      ${ts_test}/preprocess/scan_boundary_test.cpp
      ${TABLESEER_BOUNDARY} ${ts_test}/failure_points_armed.cpp
    LIBS tableseer_binding native_test_support)
  target_include_directories(tableseer_scan_tests PRIVATE ${ts_stage_includes})
endif()
if(BUILD_BENCHMARKS AND NOT WIN32)
  # scripts/bench.sh tableseer_scan_bench: ring, special-area, white-connection and hand-colour scans.
  add_executable(tableseer_scan_bench ${ts_test}/preprocess/scan_bench.cpp ${ts}/failure_points_off.cpp)
  target_link_libraries(tableseer_scan_bench PRIVATE tableseer_core benchmark::benchmark)
  target_include_directories(tableseer_scan_bench PRIVATE ${ts_stage_includes})
endif()

# ---- built-in glyph templates, card ROI detection and the model passphrase ----
include(${CMAKE_CURRENT_LIST_DIR}/tableseer/passphrase.cmake)
target_sources(tableseer_core PRIVATE
  ${ts}/templates/glyph_templates.cpp
  ${ts}/roi/prepared_templates.cpp
  ${ts}/roi/mask.cpp
  ${ts}/roi/match.cpp
  ${ts}/roi/detect.cpp
  ${ts}/roi/model_passphrase.cpp)
target_include_directories(tableseer_core PRIVATE ${TABLESEER_GENERATED_DIR})

if(BUILD_TESTS)
  project_add_gtest(tableseer_roi_tests
    SOURCES
      ${ts_test}/templates/glyph_templates_test.cpp
      ${ts_test}/roi/prepared_templates_test.cpp
      ${ts_test}/roi/mask_test.cpp
      ${ts_test}/roi/match_test.cpp
      ${ts_test}/roi/detect_test.cpp
      ${TABLESEER_BOUNDARY} ${ts_test}/failure_points_armed.cpp
    LIBS tableseer_binding native_test_support)
  target_include_directories(tableseer_roi_tests PRIVATE ${ts_stage_includes})
  # First calls of the process: concurrent one-time builds of both tables, and the retry after a failed one.
  project_add_gtest(tableseer_glyph_once_tests
    SOURCES ${ts_test}/templates/glyph_once_test.cpp ${ts_test}/failure_points_armed.cpp
    LIBS tableseer_core)
  add_test(NAME tableseer_passphrase_scan
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:tableseer>
      -DPROBE=${TABLESEER_GENERATED_DIR}/passphrase_probe.cmake
      -P ${CMAKE_CURRENT_LIST_DIR}/tableseer/check_no_passphrase.cmake)
  set_tests_properties(tableseer_passphrase_scan PROPERTIES TIMEOUT 60)
  add_test(NAME tableseer_passphrase_config
    COMMAND ${CMAKE_COMMAND} -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/passphrase_config_cases
      -P ${CMAKE_CURRENT_LIST_DIR}/tableseer/check_passphrase_config.cmake)
  set_tests_properties(tableseer_passphrase_config PROPERTIES TIMEOUT 60)
endif()

if(BUILD_BENCHMARKS AND NOT WIN32)
  # OpenCV is the peer of this benchmark only: scripts/bench.sh installs it when the benchmark is asked for,
  # and nothing else links it.
  find_package(OpenCV QUIET COMPONENTS core imgproc)
  if(OpenCV_FOUND)
    add_executable(tableseer_roi_bench ${ts_test}/roi/roi_bench.cpp ${ts}/failure_points_off.cpp)
    target_link_libraries(tableseer_roi_bench PRIVATE tableseer_core benchmark::benchmark ${OpenCV_LIBS})
    target_include_directories(tableseer_roi_bench SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  else()
    message(STATUS "tableseer_roi_bench needs OpenCV (scripts/bench.sh tableseer_roi_bench installs it)")
  endif()
endif()
