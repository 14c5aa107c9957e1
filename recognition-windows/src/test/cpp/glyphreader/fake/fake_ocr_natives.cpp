// Test-only natives of the linux glyphreader build: a JUnit suite scripts the stand-in engine with them.
#include <jni.h>

#include "jni_support.h"
#include "ocr_engine.h"

using glyphreader::ocrBench;

extern "C" {

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_ocr_FakeOcrBench_reset(JNIEnv*, jclass) {
    ocrBench().reset();
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_ocr_FakeOcrBench_answer(JNIEnv* env, jclass, jstring text) {
    auto units = jni::jstringToUtf16(env, text);
    std::lock_guard<std::mutex> lock(ocrBench().mutex);
    ocrBench().text = units;
}

JNIEXPORT jstring JNICALL Java_com_zunth_recognition_windows_ocr_FakeOcrBench_lastTag(JNIEnv* env, jclass) {
    std::lock_guard<std::mutex> lock(ocrBench().mutex);
    if (ocrBench().tags.empty()) return nullptr;
    return jni::newStringUtf8(env, ocrBench().tags.back());
}

// The last recognised bitmap's pixels as B,G,R,A rows (w' x 4 bytes each), null when none.
JNIEXPORT jbyteArray JNICALL Java_com_zunth_recognition_windows_ocr_FakeOcrBench_lastBitmap(JNIEnv* env, jclass) {
    std::lock_guard<std::mutex> lock(ocrBench().mutex);
    const auto& bytes = ocrBench().bgra;
    if (bytes.empty()) return nullptr;
    jbyteArray out = env->NewByteArray(jsize(bytes.size()));
    if (out) env->SetByteArrayRegion(out, 0, jsize(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    return out;
}

JNIEXPORT jint JNICALL Java_com_zunth_recognition_windows_ocr_FakeOcrBench_lastWidth(JNIEnv*, jclass) {
    std::lock_guard<std::mutex> lock(ocrBench().mutex);
    return ocrBench().width;
}

}  // extern "C"
