// JVM access to the fake SDK's controls for the JUnit suites (class FakeCrashSdk of the crash tests).
#include <jni.h>

#include "fake_sentry.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_crash_FakeCrashSdk_reset(JNIEnv*, jclass, jboolean noOptions,
                                                                                   jint initResult) {
    fake_sentry_reset(noOptions ? 1 : 0, initResult);
}

JNIEXPORT jstring JNICALL Java_com_zunth_recognition_windows_crash_FakeCrashSdk_calls(JNIEnv* env, jclass) {
    return env->NewStringUTF(fake_sentry_calls());
}

JNIEXPORT jint JNICALL Java_com_zunth_recognition_windows_crash_FakeCrashSdk_liveOptions(JNIEnv*, jclass) {
    return fake_sentry_live_options();
}

}  // extern "C"
