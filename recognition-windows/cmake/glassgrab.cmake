# glassgrab: capture of one window as RGBA frames, the capturable window list.
set(gg ${NATIVE_SRC}/glassgrab)
set(gg_test ${NATIVE_TEST_SRC}/glassgrab)
set(gg_fake ${gg_test}/fake)

# The portable core: window ids and title rules, the pixel kernel; the session and list logic are templates.
# It knows no JNI: only the boundary (glassgrab.cpp) and the tests that reach it do.
add_library(glassgrab_core STATIC ${gg}/window_id.cpp ${gg}/pixel_copy.cpp)
target_include_directories(glassgrab_core PUBLIC ${NATIVE_SRC})

if(BUILD_TESTS OR NOT WIN32)
  # The scripted capture bench: the platform of the linux library and of the core tests in both builds.
  add_library(glassgrab_fake STATIC ${gg_fake}/fake_capture.cpp)
  target_include_directories(glassgrab_fake PUBLIC ${gg_fake})
  target_link_libraries(glassgrab_fake PUBLIC glassgrab_core)
endif()

if(WIN32)
  # Windows Graphics Capture over Direct3D 11; the runtime's own entry points are resolved at run time.
  add_library(glassgrab_wgc STATIC ${gg}/win32/wgc_platform.cpp ${gg}/win32/win32_windows.cpp
    ${gg}/win32/staging_copy.cpp)
  target_include_directories(glassgrab_wgc PUBLIC ${gg}/win32)
  target_link_libraries(glassgrab_wgc PUBLIC glassgrab_core common_win32 d3d11 dwmapi ole32)
  project_deliverable_library(glassgrab ${NATIVE_SRC}/glassgrab.cpp)
  target_link_libraries(glassgrab PRIVATE glassgrab_wgc project_jni)
else()
  project_deliverable_library(glassgrab ${NATIVE_SRC}/glassgrab.cpp ${gg_fake}/fake_capture_natives.cpp)
  target_link_libraries(glassgrab PRIVATE glassgrab_fake project_jni)
endif()

if(BUILD_TESTS)
  project_add_gtest(glassgrab_core_tests
    SOURCES ${gg_test}/errors_test.cpp ${gg_test}/window_id_test.cpp ${gg_test}/pixel_copy_test.cpp
      ${gg_test}/session_test.cpp ${gg_test}/window_list_test.cpp
    LIBS glassgrab_fake project_jni)
  if(NOT WIN32)
    # The boundary over the bench and a fake JNIEnv: list building under failing JNI allocations.
    project_add_gtest(glassgrab_boundary_tests
      SOURCES ${gg_test}/boundary_test.cpp ${NATIVE_SRC}/glassgrab.cpp
      LIBS glassgrab_fake native_test_support)
    target_include_directories(glassgrab_boundary_tests PRIVATE ${gg_fake})
  endif()
  project_add_junit(junit_glassgrab
    CLASSES "com\\.zunth\\.recognition\\.windows\\.capture\\..*Test"
    LIBRARIES glassgrab=glassgrab)
endif()

if(BUILD_BENCHMARKS AND NOT WIN32)
  add_executable(glassgrab_copy_bench ${gg_test}/pixel_copy_bench.cpp)
  target_link_libraries(glassgrab_copy_bench PRIVATE glassgrab_core benchmark::benchmark)
endif()

if(BUILD_TESTS AND WIN32)
  # The real code under Wine: the shipped DLL, real windows owned by a helper process, a WARP device.
  add_executable(glassgrab_test_window WIN32 ${gg_test}/win32/test_window_main.cpp)
  target_link_options(glassgrab_test_window PRIVATE -municode)
  project_add_gtest(glassgrab_wine_tests SOURCES ${gg_test}/win32/wgc_wine_test.cpp
    LIBS glassgrab_wgc native_test_support)
  add_dependencies(glassgrab_wine_tests glassgrab glassgrab_test_window)
  # Wine's Direct3D needs OpenGL, which the headless bench lacks: this one runs on a virtual X display.
  add_executable(glassgrab_d3d_tests ${gg_test}/win32/staging_copy_wine_test.cpp)
  target_link_libraries(glassgrab_d3d_tests PRIVATE glassgrab_wgc ${PROJECT_GTEST_LIBS})
  project_add_wine_test(glassgrab_d3d_tests TIMEOUT 300
    COMMAND ${PROJECT_SCRIPTS_DIR}/wine-x11-run.sh ${CMAKE_BINARY_DIR}/wineprefix-x11
      $<TARGET_FILE:glassgrab_d3d_tests> --gtest_brief=1)
  # The DLL loads without the Windows Runtime: none of its entry points is imported.
  project_add_pe_check(glassgrab_pe_tables TARGET glassgrab
    ARGS --exports ${CMAKE_CURRENT_SOURCE_DIR}/exports/glassgrab.txt
      --imports-only KERNEL32.dll msvcrt.dll USER32.dll ole32.dll d3d11.dll dwmapi.dll
      --no-import-function RoGetActivationFactory WindowsCreateString WindowsDeleteString
        WindowsGetStringRawBuffer CreateDirect3D11DeviceFromDXGIDevice RoInitialize)
endif()
