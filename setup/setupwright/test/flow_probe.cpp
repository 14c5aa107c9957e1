// A small program for the script-driven checks of the flow:
//   flow_probe load-by-name         loads msi.dll by name (the control of the planted-DLL check)
//   flow_probe run-elevated         starts itself elevated as the worker would and prints its own path and the
//                                   result; started with the elevated switch it exits 0 at once
#include <windows.h>

#include <cstdio>
#include <string>

#include "elevated_install.h"
#include "elevated_install_win.h"
#include "wide.h"

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"--zunth-elevated-install") return 0;
    if (mode == L"load-by-name") return LoadLibraryW(L"msi.dll") != nullptr ? 0 : 1;
    if (mode == L"run-elevated") {
        setupwright::Win32Launcher launcher;
        std::u16string own;
        const uint32_t error = launcher.OwnPath(own);
        std::printf("own_error=%u own_length=%u\n", error, static_cast<unsigned>(own.size()));
        std::fwprintf(stdout, L"own=%ls\n", setup::Wide(own));
        setup::InstallContext context;
        context.installDir = u"C:\\Program Files\\BrinmoorWindows";
        const uint32_t result = setupwright::RunElevatedInstall(launcher, context, u"Tallisk-0.1.94.msi", u"",
                                                                setupwright::OriginWithStatus("no_stream"));
        std::printf("result=%u\n", result);
        return 0;
    }
    return 2;
}
