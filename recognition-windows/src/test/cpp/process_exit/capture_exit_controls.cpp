// Test-only export of the capture test library: an open capture whose session close runs `onClose`.
#include <windows.h>

#include "fake_capture.h"
#include "fake_jni.h"

extern "C" {

jlong JNICALL Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_open(JNIEnv*, jclass, jstring);

// 0 once the capture is open; 1 when it did not open.
__declspec(dllexport) int OpenCapture(void (*onClose)()) {
    static fakejni::Env* const jni = new fakejni::Env;  // outlives the library's own statics
    fakecap::FakeWindow window;
    window.handle = 0x2A;
    window.title = u"table";
    fakecap::bench().windows.push_back(window);
    const jlong handle = Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_open(
        jni->env(), nullptr, jni->utf8String("hwnd:2A"));
    if (handle == 0) return 1;
    fakecap::bench().newest()->onCloseSession = onClose;
    return 0;
}

}  // extern "C"
