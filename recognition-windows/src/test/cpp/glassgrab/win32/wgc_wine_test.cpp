// The real capture code under Wine: the shipped DLL's natives (Wine has no capture classes, so the
// support test fails with 0x80040154), the window filters and records over real windows that a child
// process owns, the restore of a minimised window.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fake_jni.h"
#include "glassgrab/errors.h"
#include "glassgrab/session.h"
#include "glassgrab/window_list.h"
#include "wgc_platform.h"

namespace {

using winrt_lite::ComPtr;

// The window system with the capture support test answered by the test, so records can be built here.
struct SupportedWindows : wgc::Win32Windows {
    bool captureSupported() { return true; }
};

// Starts the helper and waits until its visible window exists; terminates it at the end.
class ChildWindows {
public:
    ChildWindows() {
        // The process id keeps the titles of concurrent test runs apart: process 1234 gets the tag
        // "gg1234" and looks for "gg1234 visible".
        tag_ = L"gg" + std::to_wstring(GetCurrentProcessId());
        std::wstring command = L"glassgrab_test_window.exe " + tag_;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        // CreateProcessW may write into the command line, so it gets the string's own mutable
        // buffer. With no application name given, the executable is the first word of that line
        // and is found by the system's search order.
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
            throw std::runtime_error("cannot start glassgrab_test_window.exe");
        }
        // The helper creates its minimised window last, so once that one is found the others have
        // been attempted too. The wait ends after about 10 s (200 x 50 ms) without an error, which
        // is why the tests assert the handles they need.
        for (int i = 0; i < 200 && (find(L" visible") == nullptr || find(L" minimised") == nullptr); ++i) {
            Sleep(50);
        }
    }
    ~ChildWindows() {
        // The helper's message loop has no exit of its own, so it has to be terminated. Waiting
        // for the process, for 5 s at most, keeps its windows from lingering into the next test.
        TerminateProcess(pi_.hProcess, 0);
        WaitForSingleObject(pi_.hProcess, 5000);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    // Matches the class and the whole title. It finds windows that were never shown as well, and
    // gives null when there is no match.
    HWND find(const std::wstring& suffix) const { return FindWindowW(L"GlassgrabTestWindow", (tag_ + suffix).c_str()); }
    // wchar_t is a 16-bit UTF-16 unit on Windows, so copying unit by unit gives the same text in
    // the type the records use.
    std::u16string title(const std::wstring& suffix) const {
        const std::wstring t = tag_ + suffix;
        return std::u16string(t.begin(), t.end());
    }
    DWORD pid() const { return pi_.dwProcessId; }

private:
    std::wstring tag_;
    PROCESS_INFORMATION pi_{};
};

// The natives of the built DLL, loaded like the host loads them.
struct Dll {
    // Null when the DLL cannot be loaded.
    HMODULE module = LoadLibraryW(L"glassgrab.dll");
    template <class F>
    F get(const char* method) {
        // JNI export names are "Java_", the class name with underscores for dots, then the method.
        // A missing export gives a null pointer, so check the result before calling it.
        const std::string name =
            std::string("Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_") + method;
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name.c_str())));
    }
};

TEST(WgcUnderWine, TheDllAnswersUnsupportedAndReportsTheActivationFailure) {
    ChildWindows child;
    ASSERT_NE(nullptr, child.find(L" visible"));
    Dll dll;
    ASSERT_NE(nullptr, dll.module);
    auto isSupported = dll.get<jboolean (*)(JNIEnv*, jclass)>("isSupported");
    auto open = dll.get<jlong (*)(JNIEnv*, jclass, jstring)>("open");
    auto listWindows = dll.get<jobjectArray (*)(JNIEnv*, jclass)>("listWindows");
    ASSERT_TRUE(isSupported && open && listWindows);

    fakejni::Env env;
    // A failed support test comes back as plain false with no Java exception pending, unlike open
    // and listWindows below.
    EXPECT_EQ(JNI_FALSE, isSupported(env.env(), nullptr));
    EXPECT_FALSE(env.exceptionPending());

    // The id of a real window is used, so the failure reported is the activation and not a
    // malformed or stale id.
    const std::string id = glassgrab::FormatWindowId(reinterpret_cast<uintptr_t>(child.find(L" visible")));
    EXPECT_EQ(0, open(env.env(), nullptr, env.utf8String(id)));
    EXPECT_EQ("java/lang/IllegalStateException", env.pendingClass);
    EXPECT_EQ("CAPTURE_START_FAILED: stage=open hresult=0x80040154", env.pendingMessage);

    fakejni::Env listEnv;  // the child's window qualifies, so the support test runs and fails
    EXPECT_EQ(nullptr, listWindows(listEnv.env(), nullptr));
    EXPECT_EQ("CAPTURE_START_FAILED: native window enumeration failed 0x80040154", listEnv.pendingMessage);
}

// COM does not let a thread change its apartment model once it is set. The natives meet that
// refusal here: isSupported turns it into false, the other two raise it as a Java exception.
TEST(WgcUnderWine, ApartmentRefusalOnASingleThreadedThread) {
    Dll dll;
    auto isSupported = dll.get<jboolean (*)(JNIEnv*, jclass)>("isSupported");
    auto open = dll.get<jlong (*)(JNIEnv*, jclass, jstring)>("open");
    auto listWindows = dll.get<jobjectArray (*)(JNIEnv*, jclass)>("listWindows");
    // The apartment belongs to the thread, so a thread of its own keeps the single-threaded model
    // away from the other tests, which run on the main thread.
    std::thread sta([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        fakejni::Env env;
        EXPECT_EQ(JNI_FALSE, isSupported(env.env(), nullptr));
        EXPECT_EQ(0, open(env.env(), nullptr, env.utf8String("hwnd:1")));
        EXPECT_EQ("CAPTURE_START_FAILED: stage=open hresult=0x80010106", env.pendingMessage);
        fakejni::Env listEnv;
        EXPECT_EQ(nullptr, listWindows(listEnv.env(), nullptr));
        EXPECT_EQ("java/lang/IllegalStateException", listEnv.pendingClass);
        EXPECT_EQ("CAPTURE_START_FAILED: native window enumeration failed 0x80010106", listEnv.pendingMessage);
        CoUninitialize();
    });
    sta.join();
}

TEST(WgcUnderWine, FiltersAndRecordsOverRealWindows) {
    ChildWindows child;
    HWND visible = child.find(L" visible");
    ASSERT_NE(nullptr, visible);
    ASSERT_NE(nullptr, child.find(L" hidden"));
    ASSERT_NE(nullptr, child.find(L" tool"));
    // A window of this process is never listed.
    HWND own = CreateWindowExW(0, L"STATIC", (L"own " + std::to_wstring(GetCurrentProcessId())).c_str(),
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);

    SupportedWindows windows;
    // The desktop may hold windows of other processes too, so the loop below checks properties of
    // the records and picks out the child's by title instead of expecting a fixed count.
    const std::vector<glassgrab::WindowRecord> records = glassgrab::EnumerateCaptureWindows(windows);
    // Both pointers refer into records, which is const and outlives them.
    const glassgrab::WindowRecord* found = nullptr;
    const glassgrab::WindowRecord* minimised = nullptr;
    for (const auto& r : records) {
        EXPECT_NE(r.title, child.title(L" hidden"));
        EXPECT_NE(r.title, child.title(L" tool"));
        EXPECT_FALSE(glassgrab::IsBlankTitle(r.title));
        EXPECT_NE(glassgrab::FormatWindowId(reinterpret_cast<uintptr_t>(own)), r.windowId);
        if (r.title == child.title(L" visible")) found = &r;
        if (r.title == child.title(L" minimised")) minimised = &r;
    }
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(glassgrab::FormatWindowId(reinterpret_cast<uintptr_t>(visible)), found->windowId);
    // Formatting and parsing must be inverse, because the id is the only form in which the handle
    // is handed on.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(visible), glassgrab::ParseWindowIdValue(found->windowId));
    EXPECT_EQ(u"glassgrab_test_window.exe", found->processName);
    RECT r;
    GetWindowRect(visible, &r);
    EXPECT_EQ(r.left, found->left);
    EXPECT_EQ(r.top, found->top);
    EXPECT_EQ(r.right - r.left, found->width);
    EXPECT_EQ(r.bottom - r.top, found->height);
    EXPECT_TRUE(found->captureSupported);
    ASSERT_NE(nullptr, minimised);  // listed with the rectangle the system reports for it
    DestroyWindow(own);
}

TEST(WgcUnderWine, AnExceptionInTheEnumerationCallbackStopsItAndIsRaisedAfterwards) {
    ChildWindows child;
    wgc::Win32Windows windows;
    int calls = 0;
    // The child owns several top-level windows, so a count of exactly one shows that the throw
    // ended the enumeration and was not merely remembered while it went on.
    EXPECT_THROW(windows.forEachTopLevel([&](HWND) {
        ++calls;
        throw std::runtime_error("from the callback");
    }),
                 std::runtime_error);
    EXPECT_EQ(1, calls);
}

TEST(WgcUnderWine, MinimisedWindowIsRestored) {
    ChildWindows child;
    HWND minimised = child.find(L" minimised");
    ASSERT_NE(nullptr, minimised);
    // Without this precondition the final check would pass even if the restore did nothing.
    ASSERT_TRUE(IsIconic(minimised));
    EXPECT_NO_THROW(glassgrab::RestoreMinimizedWindow<wgc::WgcPlatform>(minimised));
    // Checked with no wait in between, so the restore must have taken effect by the time the call
    // returns. That relies on the helper pumping its messages.
    EXPECT_FALSE(IsIconic(minimised));
}

}  // namespace
