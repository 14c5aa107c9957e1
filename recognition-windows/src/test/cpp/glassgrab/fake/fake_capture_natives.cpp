// Test-only natives of the linux glassgrab build: a JUnit suite scripts the capture bench through them.
#include <jni.h>

#include "fake_capture.h"
#include "jni_support.h"

using fakecap::bench;

extern "C" {

// Clears what an earlier test left on the process-wide bench, so a suite has to run it before
// scripting its own windows and failures.
JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_capture_FakeCaptureBench_reset(JNIEnv*, jclass) {
    bench().reset();
}

// The three answers change under one lock, so code that also takes the bench mutex never sees a
// mix of old and new values.
JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_capture_FakeCaptureBench_support(JNIEnv*, jclass,
                                                                                           jint apartmentHr,
                                                                                           jboolean supported,
                                                                                           jint supportHr) {
    std::lock_guard<std::mutex> lock(bench().mutex);
    bench().apartmentHresult = apartmentHr;
    // Comparing with JNI_TRUE turns the jboolean into a plain bool; any other value counts as
    // unsupported.
    bench().supported = supported == JNI_TRUE;
    bench().supportHresult = supportHr;
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_capture_FakeCaptureBench_fail(JNIEnv* env, jclass,
                                                                                        jstring step, jint hr) {
    // The step name is converted before the lock is taken, so no JNI call runs while the bench
    // mutex is held.
    const std::string name = jni::jstringToUtf8(env, step);
    std::lock_guard<std::mutex> lock(bench().mutex);
    // Assignment through the map keeps one HRESULT for each step: a second call for the same step
    // replaces the first.
    bench().failures[name] = hr;
}

// flags: 1 invisible, 2 cloaked, 4 tool window, 8 minimised, 16 refuses to restore, 32 gone
JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_capture_FakeCaptureBench_addWindow(
    JNIEnv* env, jclass, jlong handle, jstring title, jstring processPath, jint left, jint top, jint right, jint bottom,
    jint processId, jint flags) {
    // The window is built completely outside the lock; only the append at the end touches shared
    // state.
    fakecap::FakeWindow w;
    w.handle = static_cast<uint64_t>(handle);
    // A title that yields no string becomes an empty one, and the process path is handled the same
    // way.
    w.title = jni::jstringToUtf16(env, title).value_or(u"");
    w.processName = jni::jstringToUtf16(env, processPath).value_or(u"");
    w.rect = {left, top, right, bottom};
    w.processId = static_cast<uint32_t>(processId);
    // Each bit is tested on its own, so flags add up: 9 (1 + 8) gives an invisible, minimised
    // window that still restores and exists. Bits 1, 16 and 32 are negated because their fields
    // are true by default.
    w.visible = !(flags & 1);
    w.cloaked = flags & 2;
    w.exStyle = (flags & 4) ? 0x80 : 0;
    w.minimized = flags & 8;
    w.restores = !(flags & 16);
    w.exists = !(flags & 32);
    std::lock_guard<std::mutex> lock(bench().mutex);
    // Nothing checks for duplicates: adding a handle twice lists two windows with that handle.
    bench().windows.push_back(std::move(w));
}

// Delivers a frame with the bench's pixel pattern to the newest capture; false when there is none.
JNIEXPORT jboolean JNICALL Java_com_zunth_recognition_windows_capture_FakeCaptureBench_deliverFrame(
    JNIEnv*, jclass, jint contentW, jint contentH, jint surfaceW, jint surfaceH, jint rowPitch, jlong srt) {
    // The shared pointer keeps the source alive during the delivery. FrameArrived is raised on
    // this thread, so its handler has finished by the time the call returns.
    auto source = bench().newest();
    if (!source) return JNI_FALSE;
    source->deliver(fakecap::MakeFrame({contentW, contentH}, {surfaceW, surfaceH}, uint32_t(rowPitch), srt));
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_capture_FakeCaptureBench_closeItem(JNIEnv*, jclass) {
    if (auto source = bench().newest()) source->closeItem();
}

JNIEXPORT jint JNICALL Java_com_zunth_recognition_windows_capture_FakeCaptureBench_restoreRequests(JNIEnv*, jclass) {
    std::lock_guard<std::mutex> lock(bench().mutex);
    return bench().restoreRequests;
}

}  // extern "C"
