// Helper of the watch tests: waits the given milliseconds, then exits with the given code.
//   endwarden_test_child CODE [WAIT_MS]      CODE in decimal or 0x hex
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    const unsigned long code = argc > 1 ? std::wcstoul(argv[1], nullptr, 0) : 0;
    const unsigned long waitMs = argc > 2 ? std::wcstoul(argv[2], nullptr, 0) : 0;
    Sleep(waitMs);
    ExitProcess(static_cast<UINT>(code));
}
