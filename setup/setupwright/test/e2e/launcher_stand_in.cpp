// The launcher of the end-to-end package: stands in for the product's Tallisk.exe. It shows a visible
// window titled like the product's, writes what it was started with into "launched.txt" beside itself
// (the startup id and the event log path, one a line, UTF-16), and ends when its window is closed or after
// a minute.
#include <windows.h>

#include <string>

namespace {

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER: DestroyWindow(window); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

std::wstring Variable(const wchar_t* name) {
    wchar_t value[2048] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 2048);
    return length < 2048 ? std::wstring(value, length) : std::wstring();
}

void RecordStart() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path.resize(path.find_last_of(L'\\') + 1);
    path += L"launched.txt";
    const std::wstring text = Variable(L"ZUNTH_STARTUP_ID") + L"\n" + Variable(L"ZUNTH_INSTALLER_LAUNCH_LOG") + L"\n";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    RecordStart();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = StandInProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"LauncherStandIn";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"LauncherStandIn", L"Tallisk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400,
                                  300, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 3;
    SetTimer(window, 1, 60000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
