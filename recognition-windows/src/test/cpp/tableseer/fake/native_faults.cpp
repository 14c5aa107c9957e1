// Test-only native of the testkit builds: arms a named failure point of the library it is linked into.
#include <jni.h>

#include <string>

#include "jni_support.h"
#include "tableseer/failure_points.h"

extern "C" JNIEXPORT void JNICALL Java_com_zunth_recognition_testkit_NativeFaults_arm(JNIEnv* env, jclass, jstring site,
                                                                                      jint nth) {
    tableseer::armFailurePoint(jni::jstringToUtf8(env, site).c_str(), nth);
}

#include "tableseer/binding/jni_results.h"

// Builds a PreprocessFrame from synthetic records, so a JVM test can check the result builder on sizes the
// stages rarely produce (every local reference must be given back as it goes).
extern "C" JNIEXPORT jobject JNICALL Java_com_zunth_recognition_testkit_PreprocessResultProbe_build(
    JNIEnv* env, jclass, jint regions, jint matches, jint diagnostics, jboolean withNumber) {
    tableseer::PreprocessFrameResult result;
    result.width = 640;
    result.height = 480;
    result.frameRef = 7;
    result.timeMs = 123456;
    for (jint i = 0; i < regions; ++i) {
        tableseer::RegionRecord r;
        r.id = "region-track-" + std::to_string(i + 1);
        r.parentId = i % 2 == 0 ? "track-" + std::to_string(i + 1) : "";
        r.box = {i, i + 1, i + 10, i + 11};
        r.score = 0.5;
        r.hits = i;
        r.state = "active";
        r.nonExcludedCells = 40 + i;
        r.specialCells = i % 3;
        result.regions.push_back(r);
    }
    for (jint i = 0; i < matches; ++i) {
        tableseer::RingMatchRecord m;
        m.colorName = "red";
        m.matchId = i % 2 == 0 ? "global-ring-" + std::to_string(i) : "";
        m.box = {1, 2, 3, 4};
        m.sectorCount = i;
        result.ringMatches.push_back(m);
    }
    for (jint i = 0; i < diagnostics; ++i) {
        tableseer::RingDiagnosticRecord d;
        d.colorName = "blue";
        d.reason = "";
        d.outerHitCount = i;
        result.ringDiagnostics.push_back(d);
    }
    try {
        return tableseer::buildPreprocessFrame(env, result, "normal_active_region", withNumber ? "area" : "",
                                               withNumber ? "text" : "", withNumber == JNI_TRUE);
    } catch (const jni::JavaPending&) {
        return nullptr;
    }
}
