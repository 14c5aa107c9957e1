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
    setup::LimitDllSearchToSystemFolder();
    SetProcessDPIAware();
    win32::ComApartment apartment(COINIT_APARTMENTTHREADED);
    if (ElevatedModeRequested()) return static_cast<int>(setupwright::ElevatedInstallMain());
    return setup::RunWindowInstance(instance, showCommand);
}
