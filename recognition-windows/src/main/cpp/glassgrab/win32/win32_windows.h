// The window system as the window list sees it: EnumWindows and the per-window questions (Win32).
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>

#include "glassgrab/window_list.h"

namespace wgc {

struct Win32Windows {
    using Handle = HWND;

    // Calls f for each top-level window. An exception thrown by f stops the enumeration inside the
    // callback (it must not unwind through the system) and is raised again once EnumWindows has returned.
    template <class F>
    void forEachTopLevel(F&& f) {
        struct Context {
            F* f;
            std::exception_ptr error;
        } context{&f, nullptr};
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto* c = reinterpret_cast<Context*>(param);
                try {
                    (*c->f)(window);
                    return TRUE;
                } catch (...) {
                    c->error = std::current_exception();
                    return FALSE;
                }
            },
            reinterpret_cast<LPARAM>(&context));
        if (context.error) {
            std::rethrow_exception(context.error);
        }
    }

    bool isVisible(HWND window) { return IsWindowVisible(window) != FALSE; }
    bool isCloaked(HWND window);
    uint32_t extendedStyle(HWND window) { return static_cast<uint32_t>(GetWindowLongPtrW(window, GWL_EXSTYLE)); }
    uint32_t ownerProcessId(HWND window) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        return pid;
    }
    uint32_t currentProcessId() { return GetCurrentProcessId(); }
    std::u16string title(HWND window);
    bool rect(HWND window, glassgrab::WindowRect& out);
    std::u16string processImageName(HWND window);
    uint64_t handleValue(HWND window) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)); }
    bool captureSupported();
};

}  // namespace wgc
