// JNI boundary of glyphreader: text recognition in a rectangle of an RGBA frame. It never throws into
// Java: failures end in false or null, platform failures also print one line on standard error. The
// recogniser engine comes from ocr_engine.h, chosen by the build.
#include <jni.h>

#include "glyphreader/binding/recognizer.h"
#include "ocr_engine.h"

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_zunth_recognition_windows_ocr_WindowsOcrJni_isLanguageSupported(JNIEnv* env, jclass, jstring languageTag) {
    return glyphreader::IsLanguageSupported<glyphreader::Engine>(env, languageTag) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_zunth_recognition_windows_ocr_WindowsOcrJni_recognizeRgba(
    JNIEnv* env, jclass, jbyteArray rgba, jint width, jint height, jint stride, jint x, jint y, jint w, jint h,
    jstring languageTag) {
    return glyphreader::RecognizeRgba<glyphreader::Engine>(env, rgba, width, height, stride, x, y, w, h, languageTag);
}

}  // extern "C"
