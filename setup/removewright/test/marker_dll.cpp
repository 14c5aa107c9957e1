// A DLL planted beside the program in the tests. When anything loads it, it leaves a file named after
// itself in the folder that REMOVEWRIGHT_MARKER_DIR names. It exports what the program imports from the
// library it pretends to be, so a load by name would go through unnoticed but for the marker.
#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) BOOL WINAPI InitCommonControlsEx(const void*) { return TRUE; }

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t folder[MAX_PATH] = {};
    wchar_t self[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"REMOVEWRIGHT_MARKER_DIR", folder, MAX_PATH) == 0) return TRUE;
    GetModuleFileNameW(module, self, MAX_PATH);
    std::wstring name(self);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    HANDLE marker = CreateFileW((std::wstring(folder) + L"\\" + name + L".loaded").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    return TRUE;
}
