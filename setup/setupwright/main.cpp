// setupwright's entry: process set-up and the switch between the window instance and the elevated instance.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "elevated_install.h"
#include "elevated_install_win.h"
#include "system_library.h"
#include "wide.h"
#include "win32/owners.h"
#include "window_main.h"

namespace {

// The DLL search of the whole process limited to the system folder where the system can (Windows 7 needs an
// update for it; looked up at run time so the program still starts without it), and the current folder
// taken out of the search either way.
void LimitDllSearch() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    auto set = setup::ProcAddress<SetDefaultDllDirectoriesFunction>(GetModuleHandleW(L"kernel32.dll"),
                                                                     "SetDefaultDllDirectories");
    if (set != nullptr) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
}

bool ElevatedModeRequested() {
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (split == nullptr) return false;  // a failed split counts as no argument
    std::vector<std::u16string> args;
    for (int i = 0; i < count; ++i) args.push_back(setup::FromWide(split[i]));
    LocalFree(split);
    return setupwright::IsElevatedMode(args);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    // Before anything loads a DLL at run time (COM, the shell, msi.dll): the elevated instance runs from the
    // installer's folder, often a downloads folder, and must never pick up a DLL planted there.
    LimitDllSearch();
    SetProcessDPIAware();
    win32::ComApartment apartment(COINIT_APARTMENTTHREADED);
    if (ElevatedModeRequested()) return static_cast<int>(setupwright::ElevatedInstallMain());
    return setup::RunWindowInstance(instance, showCommand);
}
