/* A DLL planted beside a program under the name of a system DLL (msi.dll, wintrust.dll). If it is ever
   loaded, it leaves a marker file in the current folder and ends the process with 99. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        HANDLE marker = CreateFileW(L"planted-dll-loaded", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
        ExitProcess(99);
    }
    return TRUE;
}
