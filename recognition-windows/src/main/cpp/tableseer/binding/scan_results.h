// Java result objects of the hand-colour and white-component scans. Classes and constructors are looked up
// on every call. A failed lookup leaves the JVM's error pending and raises jni::JavaPending; in the white
// builder a failed Java allocation clears its error and raises std::bad_alloc, so the native reports its own
// failure instead.
#pragma once

#include <jni.h>

#include "tableseer/preprocess/hand_color_scan.h"
#include "tableseer/preprocess/white_connections.h"

namespace tableseer {

jobject buildHandColorScanResult(JNIEnv* env, const HandColorScanResult& result);
jobject buildWhiteComponentConnectionFrame(JNIEnv* env, const WhiteConnectionResult& result);

// "hand-color-" and the time in signed decimal.
std::string handColorScanId(int64_t timeMs);

}  // namespace tableseer
