// JNI boundary of faultrelay: start and stop crash reporting for the host process. Neither native throws into
// Java: every failure, a JVM error while reading the arguments included, ends as a false result.
#include <jni.h>

#include <string>

#include "faultrelay/crash_runtime.h"
#include "jni_support.h"

namespace {

// A JVM error raised while reading an argument must not reach Java: it is cleared and the text reads as "".
void dropPendingError(JNIEnv* env) {
    if (jni::pending(env)) {
        env->ExceptionClear();
    }
}

std::u16string jstringToWide(JNIEnv* env, jstring value) {
    std::optional<std::u16string> units = jni::jstringToUtf16(env, value);
    dropPendingError(env);
    return units ? std::move(*units) : std::u16string();
}

std::string utf8Argument(JNIEnv* env, jstring value) {
    std::string bytes = jni::jstringToUtf8(env, value);
    dropPendingError(env);
    return bytes;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_zunth_recognition_windows_crash_WindowsNativeCrashRuntime_nativeInitialize(
    JNIEnv* env, jclass, jstring databasePath, jstring handlerPath, jstring release, jstring environment) {
    try {
        if (faultrelay::crashReportingRunning()) {
            return JNI_TRUE;  // already running: the arguments are not even read
        }
        faultrelay::CrashStartRequest request;
        request.databasePath = jstringToWide(env, databasePath);
        request.handlerPath = jstringToWide(env, handlerPath);
        request.release = utf8Argument(env, release);
        request.environment = utf8Argument(env, environment);
        return faultrelay::startCrashReporting(request) ? JNI_TRUE : JNI_FALSE;
    } catch (...) {
        dropPendingError(env);
        return JNI_FALSE;
    }
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_crash_WindowsNativeCrashRuntime_nativeClose(JNIEnv*,
                                                                                                      jclass) {
    faultrelay::closeCrashReporting();
}

}  // extern "C"
