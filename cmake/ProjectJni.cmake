# JNI headers: the JDK's platform-neutral jni.h, plus the platform's jni_md.h.
# The JDK is found from javac's real path (so JAVA_HOME or the alternatives link decide), because
# FindJNI wants the AWT/JVM libraries and cannot see the build host's JDK from a cross build.
if(DEFINED ENV{JAVA_HOME} AND EXISTS "$ENV{JAVA_HOME}/include/jni.h")
  set(jdk_home "$ENV{JAVA_HOME}")
else()
  find_program(JAVAC_EXECUTABLE javac NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(REAL_PATH "${JAVAC_EXECUTABLE}" javac_real)
  get_filename_component(jdk_bin "${javac_real}" DIRECTORY)
  get_filename_component(jdk_home "${jdk_bin}" DIRECTORY)
endif()
if(NOT EXISTS "${jdk_home}/include/jni.h")
  message(FATAL_ERROR "no jni.h under ${jdk_home}/include")
endif()
set(PROJECT_JDK_HOME "${jdk_home}" CACHE INTERNAL "")

add_library(project_jni INTERFACE)
if(WIN32)
  # Our own jni_md.h for win32; include/linux must stay off the path.
  target_include_directories(project_jni SYSTEM INTERFACE
    ${CMAKE_SOURCE_DIR}/recognition-windows/src/main/cpp/jni/win32 "${jdk_home}/include")
else()
  target_include_directories(project_jni SYSTEM INTERFACE "${jdk_home}/include" "${jdk_home}/include/linux")
endif()
