# reelwriter: numbered video sessions that write H.264 files through the Media Foundation sink writer.
# The sink writer is a link-time choice: the shipped DLL links Media Foundation's (sink_writer_mf.cpp), the test
# builds a recording fake. The linux builds, which ship nothing, compile the same core over stand-ins of ours
# for COM and Media Foundation.
set(rw ${NATIVE_SRC}/reelwriter)
set(rw_test ${NATIVE_TEST_SRC}/reelwriter)
set(rw_fake ${rw_test}/fake)
set(REELWRITER_BOUNDARY ${NATIVE_SRC}/reelwriter.cpp)

if(WIN32)
  add_library(reelwriter_core STATIC ${rw}/video_session.cpp ${rw}/mf_error.cpp)
  target_include_directories(reelwriter_core PUBLIC ${NATIVE_SRC})
  # mfuuid is static (the attribute and format GUIDs); mfplat and ole32 are system DLLs.
  target_link_libraries(reelwriter_core PUBLIC project_jni common_win32 mfplat ole32 mfuuid)

  project_deliverable_library(reelwriter ${REELWRITER_BOUNDARY} ${rw}/sink_writer_mf.cpp)
  target_link_libraries(reelwriter PRIVATE reelwriter_core mfreadwrite)
elseif(BUILD_TESTS)
  add_library(reelwriter_core STATIC ${rw}/video_session.cpp ${rw}/mf_error.cpp)
  # fake/sdk: windows.h and mfapi.h over the stand-ins, for the shared owner headers.
  target_include_directories(reelwriter_core PUBLIC ${NATIVE_SRC} ${rw_fake} ${rw_fake}/sdk)
  target_link_libraries(reelwriter_core PUBLIC project_jni common_win32 reelwriter_fake_media)
endif()

if(BUILD_TESTS)
  # The fake writer and its controls; on linux also the stand-ins the core runs over.
  set(fake_sources ${rw_fake}/fake_media.cpp ${rw_fake}/fake_sink_writer.cpp)
  if(NOT WIN32)
    list(APPEND fake_sources ${rw_fake}/mf_standins.cpp)
  endif()
  add_library(reelwriter_fake_media STATIC ${fake_sources})
  target_include_directories(reelwriter_fake_media PUBLIC ${NATIVE_SRC} ${rw_fake})
  if(WIN32)
    target_link_libraries(reelwriter_fake_media PUBLIC mfplat mfuuid)
  endif()

  # The session through its natives, over the fake writer: under Wine with the real COM and Media Foundation.
  project_add_gtest(reelwriter_session_tests
    SOURCES ${rw_test}/video_session_test.cpp ${REELWRITER_BOUNDARY}
    LIBS reelwriter_core reelwriter_fake_media native_test_support)

  if(WIN32)
    # The shipped DLL itself under Wine, with Media Foundation's sink writer.
    project_add_gtest(reelwriter_dll_tests SOURCES ${rw_test}/shipped_dll_test.cpp LIBS native_test_support ole32)
    add_dependencies(reelwriter_dll_tests reelwriter)

    project_add_pe_check(reelwriter_pe_tables TARGET reelwriter
      ARGS --exports ${CMAKE_CURRENT_SOURCE_DIR}/exports/reelwriter.txt
           --imports-only mfplat.dll mfreadwrite.dll ole32.dll KERNEL32.dll msvcrt.dll)
  else()
    # The natives on the real JVM: the boundary over the fake writer and stand-ins, with the fake's controls.
    add_library(reelwriter_testkit SHARED ${REELWRITER_BOUNDARY} ${rw_fake}/fake_media_natives.cpp)
    target_link_libraries(reelwriter_testkit PRIVATE reelwriter_core reelwriter_fake_media)

    project_add_junit(junit_reelwriter
      CLASSES "com\\.zunth\\.recognition\\.windows\\.video\\..*Test"
      LIBRARIES reelwriter=reelwriter_testkit
      EXCLUDE_TAGS fresh-process)
    # Handle numbers are per process: their test runs in a JVM of its own.
    project_add_junit(junit_reelwriter_numbering
      CLASSES "com\\.zunth\\.recognition\\.windows\\.video\\..*Test"
      LIBRARIES reelwriter=reelwriter_testkit
      TAGS fresh-process)
  endif()
endif()
