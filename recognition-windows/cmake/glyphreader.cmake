# glyphreader: text recognition in a rectangle of an RGBA frame.
set(gr ${NATIVE_SRC}/glyphreader)
set(gr_test ${NATIVE_TEST_SRC}/glyphreader)
set(gr_fake ${gr_test}/fake)

# The core knows no JNI: the natives' bodies over an engine are in binding/, included by the boundary.
add_library(glyphreader_core STATIC ${gr}/crop.cpp ${gr}/utf8.cpp)
target_include_directories(glyphreader_core PUBLIC ${NATIVE_SRC})

if(BUILD_TESTS OR NOT WIN32)
  # The stand-in engine: the engine of the linux library and of the boundary tests.
  add_library(glyphreader_fake STATIC ${gr_fake}/fake_ocr.cpp)
  target_include_directories(glyphreader_fake PUBLIC ${gr_fake})
  target_link_libraries(glyphreader_fake PUBLIC glyphreader_core)
endif()

if(WIN32)
  add_library(glyphreader_winocr STATIC ${gr}/win32/ocr_engine.cpp)
  target_include_directories(glyphreader_winocr PUBLIC ${gr}/win32)
  target_link_libraries(glyphreader_winocr PUBLIC glyphreader_core ole32)
  project_deliverable_library(glyphreader ${NATIVE_SRC}/glyphreader.cpp)
  target_link_libraries(glyphreader PRIVATE glyphreader_winocr project_jni)
else()
  project_deliverable_library(glyphreader ${NATIVE_SRC}/glyphreader.cpp ${gr_fake}/fake_ocr_natives.cpp)
  target_link_libraries(glyphreader PRIVATE glyphreader_fake project_jni)
endif()

if(BUILD_TESTS)
  project_add_gtest(glyphreader_tests
    SOURCES ${gr_test}/crop_test.cpp ${gr_test}/binding/recognizer_test.cpp
    LIBS glyphreader_fake native_test_support)
  project_add_junit(junit_glyphreader
    CLASSES "com\\.zunth\\.recognition\\.windows\\.ocr\\..*Test"
    LIBRARIES glyphreader=glyphreader)
  if(WIN32)
    # The shipped DLL's failure path under Wine, where no recognition class is registered.
    project_add_gtest(glyphreader_wine_tests SOURCES ${gr_test}/win32/ocr_wine_test.cpp LIBS native_test_support)
    add_dependencies(glyphreader_wine_tests glyphreader)
    project_add_pe_check(glyphreader_pe_tables TARGET glyphreader
      ARGS --exports ${CMAKE_CURRENT_SOURCE_DIR}/exports/glyphreader.txt
        --imports-only KERNEL32.dll msvcrt.dll ole32.dll
        --no-import-function RoGetActivationFactory WindowsCreateString WindowsDeleteString
          WindowsGetStringRawBuffer RoInitialize)
  endif()
endif()

if(BUILD_BENCHMARKS AND NOT WIN32)
  add_executable(glyphreader_copy_bench ${gr_test}/crop_bench.cpp)
  target_link_libraries(glyphreader_copy_bench PRIVATE glyphreader_core benchmark::benchmark)
endif()
