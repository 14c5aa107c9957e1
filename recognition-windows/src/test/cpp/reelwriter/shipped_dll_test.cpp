// The shipped reelwriter.dll under Wine, with Media Foundation's own sink writer: Wine has no video encoder,
// so creation fails at the writer, and must leave the thread's COM as it found it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "fake_jni.h"

namespace {

using CreateFn = jlong(JNICALL*)(JNIEnv*, jclass, jstring, jint, jint, jint, jint);

struct ShippedDll : ::testing::Test {
    HMODULE dll = LoadLibraryW(L"reelwriter.dll");
    CreateFn create =
        dll ? reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(
                  dll, "Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeCreate")))
            : nullptr;
    fakejni::Env jni;

    void SetUp() override { ASSERT_NE(create, nullptr) << "reelwriter.dll or its nativeCreate not found"; }

    // Creates a session and returns the pending IllegalStateException's message.
    std::string failedCreate() {
        const jlong handle = create(jni.env(), nullptr, jni.string(u"reelwriter-test.mp4"), 640, 480, 30, 4000000);
        EXPECT_EQ(handle, 0);
        EXPECT_EQ(jni.pendingClass, "java/lang/IllegalStateException");
        std::string message = jni.pendingMessage;
        jni.pendingClass.clear();
        return message;
    }
};

TEST_F(ShippedDll, CreationFailsAtTheSinkWriterAndLeavesComAsItWas) {
    EXPECT_EQ(failedCreate(), "MF_VIDEO_ERROR stage=sink_writer_create hresult=0x80070057");
    // The session's multithreaded entry is gone: a single-threaded one is the thread's first again.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
}

TEST_F(ShippedDll, AThreadInASingleThreadedApartmentCannotRecord) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(failedCreate(), "MF_VIDEO_ERROR stage=co_initialize hresult=0x80010106");
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);  // nothing of the session's was left
    CoUninitialize();
}

}  // namespace
