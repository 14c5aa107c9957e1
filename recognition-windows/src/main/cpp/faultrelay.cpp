// JNI boundary of faultrelay: start and stop crash reporting for the host process. Neither native throws into
// Java: every failure, a JVM error while reading the arguments included, ends as a false result.
#include <jni.h>

#include <string>

#include "faultrelay/crash_runtime.h"
#include "jni_support.h"

namespace {

// Every failure ends as false; a JVM error left by it must not reach Java either.
struct StartFailures {
    void unknown(JNIEnv* env) const {
        if (jni::pending(env)) {
            env->ExceptionClear();
        }
    }
};

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_zunth_recognition_windows_crash_WindowsNativeCrashRuntime_nativeInitialize(
    JNIEnv* env, jclass, jstring databasePath, jstring handlerPath, jstring release, jstring environment) {
    return jni::guarded(env, StartFailures{}, jboolean{JNI_FALSE}, [&]() -> jboolean {
        if (faultrelay::crashReportingRunning()) {
            return JNI_TRUE;  // already running: the arguments are not even read
        }
        // A JVM error raised while reading an argument must not reach Java: the text then reads as "".
        faultrelay::CrashStartRequest request;
        request.databasePath = jni::textOrEmpty<char16_t>(env, databasePath);
        request.handlerPath = jni::textOrEmpty<char16_t>(env, handlerPath);
        request.release = jni::textOrEmpty<char>(env, release);
        request.environment = jni::textOrEmpty<char>(env, environment);
        return faultrelay::startCrashReporting(request) ? JNI_TRUE : JNI_FALSE;
    });
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_crash_WindowsNativeCrashRuntime_nativeClose(JNIEnv*, jclass) {
    faultrelay::closeCrashReporting();
}

}  // extern "C"
