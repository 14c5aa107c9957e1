// The shipped glyphreader.dll under Wine, where no recognition class is registered: the support test is
// false and recognition prints the platform's failure line and gives null, also on a thread that already
// lives in a single-threaded apartment.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "fake_jni.h"

namespace {

using IsSupportedFn = jboolean (*)(JNIEnv*, jclass, jstring);
using RecognizeFn = jstring (*)(JNIEnv*, jclass, jbyteArray, jint, jint, jint, jint, jint, jint, jint, jstring);

struct Dll {
    HMODULE module = LoadLibraryW(L"glyphreader.dll");
    IsSupportedFn isSupported = reinterpret_cast<IsSupportedFn>(reinterpret_cast<void*>(
        GetProcAddress(module, "Java_com_zunth_recognition_windows_ocr_WindowsOcrJni_isLanguageSupported")));
    RecognizeFn recognize = reinterpret_cast<RecognizeFn>(reinterpret_cast<void*>(
        GetProcAddress(module, "Java_com_zunth_recognition_windows_ocr_WindowsOcrJni_recognizeRgba")));
};

void expectFailureLine(Dll& dll) {
    fakejni::Env env;
    EXPECT_EQ(JNI_FALSE, dll.isSupported(env.env(), nullptr, env.utf8String("en-US")));
    jbyteArray frame = env.byteArray(std::vector<jbyte>(16 * 8 * 4, 0x40));
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, dll.recognize(env.env(), nullptr, frame, 16, 8, 64, 0, 0, 16, 8, env.utf8String("en-US")));
    EXPECT_EQ("Windows OCR failed: 0x80040154 \n", testing::internal::GetCapturedStderr());
    EXPECT_FALSE(env.exceptionPending());
    EXPECT_EQ(1, env.arrayElementReleases);
    EXPECT_EQ(std::vector<jint>{JNI_ABORT}, env.releaseModes);
}

TEST(OcrUnderWine, ClassesAreNotRegistered) {
    Dll dll;
    ASSERT_TRUE(dll.module && dll.isSupported && dll.recognize);
    expectFailureLine(dll);
}

TEST(OcrUnderWine, AThreadInASingleThreadedApartmentCountsAsEntered) {
    Dll dll;
    ASSERT_TRUE(dll.module && dll.isSupported && dll.recognize);
    std::thread sta([&] {
        ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        expectFailureLine(dll);  // still the activation failure, not 0x80010106
        CoUninitialize();
    });
    sta.join();
}

}  // namespace
