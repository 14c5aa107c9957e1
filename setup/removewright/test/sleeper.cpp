// A stand-in for the installed application in the tests: stays alive for the milliseconds it is given.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    Sleep(argc > 1 ? DWORD(std::wcstoul(argv[1], nullptr, 10)) : 10000);
    return 0;
}
