// The boundary of glassgrab over the capture bench and a fake JNIEnv: the catch order of every native and
// the window list under failing JNI allocations.
#include <jni.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_capture.h"
#include "fake_jni.h"

extern "C" {
// Declared by hand, so the signatures have to be kept in step with the definitions: C linkage
// leaves parameter types out of the symbol, and the linker would not notice a difference.
jboolean Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_isSupported(JNIEnv*, jclass);
jlong Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_open(JNIEnv*, jclass, jstring);
jobject Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_nextFrameInto(JNIEnv*, jclass, jlong,
                                                                                               jlong, jbyteArray);
jobjectArray Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_listWindows(JNIEnv*, jclass);
void Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_close(JNIEnv*, jclass, jlong);
}

namespace {

using fakecap::bench;
constexpr auto isSupported = Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_isSupported;
constexpr auto openNative = Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_open;
constexpr auto nextFrame = Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_nextFrameInto;
constexpr auto listWindows = Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_listWindows;
constexpr auto closeNative = Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_close;

// Lets failures be written as the usual hex codes, which do not fit a signed 32-bit literal:
// hr(0x80070057) is -2147024809.
constexpr int32_t hr(uint32_t v) { return static_cast<int32_t>(v); }

// Changes the bench without taking its mutex, so it is called before the native under test runs.
void addWindow(uint64_t handle, std::u16string title, std::u16string process = u"C:\\x\\client.exe") {
    fakecap::FakeWindow w;
    w.handle = handle;
    w.title = std::move(title);
    w.processName = std::move(process);
    bench().windows.push_back(w);
}

// One scripted failure. The script changes the bench after the loop has reset it and added window
// 0x42, then the call runs the native with a fresh Env, and the message is compared with what is
// left pending.
struct Row {
    const char* what;
    std::function<void()> script;
    std::function<void(fakejni::Env&)> call;
    const char* message;  // "" = nothing thrown
};

// Each row drives one native into a failure and checks the exact text of the exception. The shared
// lambdas cover the usual paths, so most rows differ only in the script.
TEST(GlassgrabBoundary, EveryFailureReachesJavaAsOneErrorWordMessage) {
    // Makes the call for a row whose open must fail, with 0 as the handle returned; a null id is
    // passed on as a null jstring.
    auto open = [](const char* id) {
        return [id](fakejni::Env& e) { EXPECT_EQ(0, openNative(e.env(), nullptr, id ? e.utf8String(id) : nullptr)); };
    };
    // The open has to succeed here, so that the pending message can only come from the close.
    auto openAndClose = [](fakejni::Env& e) {
        const jlong h = openNative(e.env(), nullptr, e.utf8String("hwnd:42"));
        ASSERT_FALSE(e.exceptionPending()) << e.pendingMessage;
        closeNative(e.env(), nullptr, h);
    };
    auto openAndNext = [](fakejni::Env& e) {
        const jlong h = openNative(e.env(), nullptr, e.utf8String("hwnd:42"));
        ASSERT_FALSE(e.exceptionPending()) << e.pendingMessage;
        // The frame is queued before nextFrame asks for one, so the call has something to copy.
        // The pitch of 256 is 64 pixels of 4 bytes, without padding.
        bench().newest()->deliver(fakecap::MakeFrame({64, 32}, {64, 32}, 256));
        EXPECT_EQ(nullptr, nextFrame(e.env(), nullptr, h, 500, nullptr));
        // Runs while the exception of nextFrame is still pending, so the close may not make a JNI
        // call that is barred in that state; the loop checks the count.
        closeNative(e.env(), nullptr, h);
    };
    auto list = [](fakejni::Env& e) { EXPECT_EQ(nullptr, listWindows(e.env(), nullptr)); };
    // The digits of an id are hexadecimal: hwnd:42 finds the window 0x42 added by the loop. The 17
    // digits of the too large id exceed 64 bits, and hwnd:0 parses but matches no window.
    const Row rows[] = {
        {"open: unsupported", [] { bench().supported = false; }, open("hwnd:42"),
         "WGC_UNSUPPORTED: Windows Graphics Capture is unsupported"},
        {"open: support test fails", [] { bench().supportHresult = hr(0x80040154); }, open("hwnd:42"),
         "CAPTURE_START_FAILED: stage=open hresult=0x80040154"},
        {"open: apartment refused", [] { bench().apartmentHresult = hr(0x80010106); }, open("hwnd:42"),
         "CAPTURE_START_FAILED: stage=open hresult=0x80010106"},
        {"open: null id", [] {}, open(nullptr), "WINDOW_NOT_FOUND: invalid window id"},
        {"open: empty id", [] {}, open(""), "WINDOW_NOT_FOUND: invalid window id"},
        {"open: no digits", [] {}, open("hwnd:"), "CAPTURE_START_FAILED: invalid stoull argument"},
        {"open: too large", [] {}, open("hwnd:123456789ABCDEF01"),
         "CAPTURE_START_FAILED: stoull argument out of range"},
        {"open: window gone", [] {}, open("hwnd:0"), "WINDOW_NOT_FOUND: window no longer exists"},
        {"open: refused window", [] { bench().failures["create_item"] = hr(0x80070057); }, open("hwnd:42"),
         "WINDOW_NOT_CAPTURABLE: stage=open hresult=0x80070057"},
        {"open: device lost", [] { bench().failures["create_pool"] = hr(0x887A0005); }, open("hwnd:42"),
         "CAPTURE_DEVICE_LOST: stage=open hresult=0x887A0005"},
        {"open: stays minimised",
         [] {
             bench().windows[0].minimized = true;
             // With restores off, RequestRestore leaves the window minimised however often it is
             // asked. The bench only counts sleeps, so the row does not wait.
             bench().windows[0].restores = false;
         },
         open("hwnd:42"), "WINDOW_MINIMIZED: unable to restore the capture window"},
        {"list: apartment refused", [] { bench().apartmentHresult = hr(0x80010106); }, list,
         "CAPTURE_START_FAILED: native window enumeration failed 0x80010106"},
        {"list: support test fails", [] { bench().supportHresult = hr(0x80040154); }, list,
         "CAPTURE_START_FAILED: native window enumeration failed 0x80040154"},
        {"close: step fails", [] { bench().failures["frame_pool_close"] = hr(0x887A0005); }, openAndClose,
         "CAPTURE_START_FAILED: stage=frame_pool_close hresult=0x887A0005"},
        {"close: later step fails", [] { bench().failures["unsubscribe_frame_arrived"] = hr(0x80004005); },
         openAndClose, "CAPTURE_START_FAILED: stage=unsubscribe_frame_arrived hresult=0x80004005"},
        {"next: copy call fails", [] { bench().failures["map"] = hr(0x887A0005); }, openAndNext,
         "CAPTURE_DEVICE_LOST: stage=next_frame hresult=0x887A0005"},
        {"next: content size fails", [] { bench().failures["content_size"] = hr(0x80000013); }, openAndNext,
         "WINDOW_NOT_FOUND: stage=next_frame hresult=0x80000013"},
        {"next: invalid handle", [] {},
         [](fakejni::Env& e) { EXPECT_EQ(nullptr, nextFrame(e.env(), nullptr, 987654, 1, nullptr)); },
         "CAPTURE_START_FAILED: capture session handle is invalid"},
        {"next: array cannot be made", [] {},
         [&](fakejni::Env& e) {
             // Makes the first NewByteArray call fail. The expected text names memory as the
             // reason, and the loop still wants an IllegalStateException rather than the JVM's own
             // error.
             e.failOnCall["NewByteArray"] = 1;
             openAndNext(e);
         },
         "CAPTURE_START_FAILED: stage=frame_copy reason=out_of_memory"},
        {"next: array cannot be pinned", [] {},
         [&](fakejni::Env& e) {
             // Here the array exists but its bytes cannot be reached; Java gets the same message
             // as when it could not be made.
             e.failOnCall["GetPrimitiveArrayCritical"] = 1;
             openAndNext(e);
         },
         "CAPTURE_START_FAILED: stage=frame_copy reason=out_of_memory"},
        {"close: unknown handles", [] {},
         [](fakejni::Env& e) {
             // Neither 0 nor an unknown handle is an error for close, unlike for nextFrame, where
             // an invalid handle throws.
             closeNative(e.env(), nullptr, 0);
             closeNative(e.env(), nullptr, 123456);
         },
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The bench is shared by the whole process, so each row starts from a clean one. The
        // window is added before the script runs because some scripts change windows[0].
        bench().reset();
        addWindow(0x42, u"game");
        row.script();
        fakejni::Env env;
        row.call(env);
        if (*row.message) {
            EXPECT_EQ("java/lang/IllegalStateException", env.pendingClass);
        }
        // Also compared when the expected text is empty, so a row that should throw nothing fails
        // on an unexpected exception.
        EXPECT_EQ(row.message, env.pendingMessage);
        EXPECT_EQ(0, env.callsWithExceptionPending);
    }
    bench().reset();
}

TEST(GlassgrabBoundary, SupportTestIsFalseOnEveryFailure) {
    fakejni::Env env;
    bench().reset();
    EXPECT_EQ(JNI_TRUE, isSupported(env.env(), nullptr));
    bench().supported = false;
    EXPECT_EQ(JNI_FALSE, isSupported(env.env(), nullptr));
    // Puts supported back to true, so the apartment failure alone has to produce the false below.
    bench().reset();
    bench().apartmentHresult = hr(0x80010106);
    EXPECT_EQ(JNI_FALSE, isSupported(env.env(), nullptr));
    bench().reset();
    bench().supportHresult = hr(0x80040154);
    EXPECT_EQ(JNI_FALSE, isSupported(env.env(), nullptr));
    // The failures are reported only through the return value; nothing may be thrown into Java.
    EXPECT_FALSE(env.exceptionPending());
    bench().reset();
}

TEST(GlassgrabBoundary, WindowListStopsAtTheFirstFailedAllocationWithTheJvmErrorPending) {
    for (const char* function : {"NewObjectArray", "NewStringUTF", "NewString", "NewObject"}) {
        // The first call fails on a fresh list, the second one after part of the work has been
        // done; both must end in null.
        for (int nth : {1, 2}) {
            SCOPED_TRACE(std::string(function) + " #" + std::to_string(nth));
            bench().reset();
            addWindow(1, u"one");
            addWindow(2, u"two");
            fakejni::Env env;
            env.failOnCall[function] = nth;
            // The array is made once per list, so a second NewObjectArray never comes and the list
            // succeeds. The other functions are called at least twice for two windows.
            const bool reachable = std::string(function) != "NewObjectArray" || nth == 1;
            jobjectArray result = listWindows(env.env(), nullptr);
            if (!reachable) {
                EXPECT_NE(nullptr, result);
                continue;
            }
            EXPECT_EQ(nullptr, result);
            // Here the JVM's own error is left pending and is not replaced by the
            // IllegalStateException that the other failures raise.
            EXPECT_EQ("java/lang/OutOfMemoryError", env.pendingClass);
            EXPECT_EQ(0, env.callsWithExceptionPending);
        }
    }
    bench().reset();
}

TEST(GlassgrabBoundary, WindowListRecordsWithNullProcessNameWhenUnreadable) {
    bench().reset();
    addWindow(0x1A, u"named");
    // An empty process name must not drop the window: both windows are expected in the array.
    addWindow(0x1B, u"anonymous", u"");
    fakejni::Env env;
    jobjectArray result = listWindows(env.env(), nullptr);
    ASSERT_NE(nullptr, result);
    const fakejni::Value* array = env.value(result);
    ASSERT_EQ(2u, array->elements.size());
    EXPECT_EQ("com/zunth/recognition/windows/capture/WindowsNativeWindowInfo", array->elements[0]->className);
    bench().reset();
    // With the bench emptied, the result has to be an array without elements; null is kept for
    // failures.
    fakejni::Env empty;
    result = listWindows(empty.env(), nullptr);
    ASSERT_NE(nullptr, result);
    EXPECT_TRUE(empty.value(result)->elements.empty());
}

}  // namespace
