// Test-only native of the testkit builds: arms a named failure point of the library it is linked into.
#include <jni.h>

#include "jni_support.h"
#include "tableseer/failure_points.h"

extern "C" JNIEXPORT void JNICALL Java_com_zunth_recognition_testkit_NativeFaults_arm(JNIEnv* env, jclass,
                                                                                      jstring site, jint nth) {
    tableseer::armFailurePoint(jni::jstringToUtf8(env, site).c_str(), nth);
}
