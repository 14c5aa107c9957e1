// Test-only export of the video test library: an open video session over the recording sink writer, whose
// writer release runs `onRelease`.
#include <windows.h>

#include <string>

#include "fake_jni.h"
#include "fake_media.h"

extern "C" {

jlong JNICALL Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeCreate(JNIEnv*, jclass,
                                                                                                      jstring, jint,
                                                                                                      jint, jint, jint);

// 0 once the session is open; 1 when it did not open.
__declspec(dllexport) int OpenVideoSession(void (*onRelease)()) {
    static fakejni::Env* const jni = new fakejni::Env;  // outlives the library's own statics
    fakemedia::onEvent([onRelease](const std::string& event) {
        if (event == "writer.release") onRelease();
    });
    const jlong handle = Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeCreate(
        jni->env(), nullptr, jni->string(u"exit-test.mp4"), 64, 32, 30, 1000000);
    return handle == 0 ? 1 : 0;
}

}  // extern "C"
