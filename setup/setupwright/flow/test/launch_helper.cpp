// A stand-in for the installed application's launcher (built as Tallisk.exe), steered by FLOW_LAUNCH_HELPER
// since the launcher gets no arguments:
//   window   shows a visible window titled "Tallisk" until it is closed (at most 4 s)
//   exit0    ends at once with 0;  exit3  ends at once with 3;  linger  runs 4 s without a window
// It writes what it was given (argument count and the two variables) to launch-helper-seen.txt beside itself.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Variable(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? value : L"(unset)";
}

void RecordWhatWasGiven() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring file(path);
    file.resize(file.find_last_of(L'\\') + 1);
    file += L"launch-helper-seen.txt";
    int count = 0;
    LocalFree(CommandLineToArgvW(GetCommandLineW(), &count));
    FILE* out = _wfopen(file.c_str(), L"wb");
    if (!out) return;
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    std::fprintf(out, "args=%d\nfolder=%ls\nZUNTH_STARTUP_ID=%ls\nZUNTH_INSTALLER_LAUNCH_LOG=%ls\n", count - 1, folder,
                 Variable(L"ZUNTH_STARTUP_ID").c_str(), Variable(L"ZUNTH_INSTALLER_LAUNCH_LOG").c_str());
    std::fclose(out);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    RecordWhatWasGiven();
    const std::wstring mode = Variable(L"FLOW_LAUNCH_HELPER");
    if (mode == L"exit0") return 0;
    if (mode == L"exit3") return 3;
    if (mode == L"linger") {
        Sleep(4000);
        return 0;
    }
    WNDCLASSW type{};
    type.lpfnWndProc = &Procedure;
    type.hInstance = instance;
    type.lpszClassName = L"LaunchHelperWindow";
    RegisterClassW(&type);
    HWND window = CreateWindowExW(0, type.lpszClassName, L"Tallisk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                  nullptr, nullptr, instance, nullptr);
    SetTimer(window, 1, 4000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER) DestroyWindow(window);
        DispatchMessageW(&message);
    }
    return 0;
}
