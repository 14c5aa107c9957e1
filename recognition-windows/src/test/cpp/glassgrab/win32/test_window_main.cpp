// Test helper: a process that owns the windows the window-list tests look for, and pumps their messages
// (a restore request needs the owner thread to pump). Argument: a tag that makes the titles unique.
// Windows: "<tag> visible", "<tag> hidden" (never shown), "<tag> tool" (tool window), a blank-titled one,
// and "<tag> minimised" (shown minimised). Runs until it is terminated.
#include <windows.h>

#include <string>

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(window, message, w, l);
}

HWND make(const std::wstring& title, DWORD exStyle, int show) {
    HWND window = CreateWindowExW(exStyle, L"GlassgrabTestWindow", title.c_str(), WS_OVERLAPPEDWINDOW, 40, 50, 320, 200,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window != nullptr && show >= 0) ShowWindow(window, show);
    return window;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring tag = argc > 1 ? argv[1] : L"glassgrab";
    WNDCLASSW wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GlassgrabTestWindow";
    RegisterClassW(&wc);
    make(tag + L" visible", 0, SW_SHOWNORMAL);
    make(tag + L" hidden", 0, -1);
    make(tag + L" tool", WS_EX_TOOLWINDOW, SW_SHOWNORMAL);
    make(L" \t\x3000", 0, SW_SHOWNORMAL);
    make(tag + L" minimised", 0, SW_SHOWMINIMIZED);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
