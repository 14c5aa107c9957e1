// A small program for the script-driven checks of the flow:
//   flow_probe load-by-name         loads msi.dll by name (the control of the planted-DLL check)
//   flow_probe run-elevated         starts itself elevated as the worker would and prints its own path and the
//                                   result; started with the elevated switch it exits 0 at once
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "elevated_install.h"
#include "elevated_install_win.h"
#include "wide.h"

namespace {

// Closes the message boxes this process shows (the shell's error box of a failed start), counting them.
std::atomic<int> boxesClosed{0};

BOOL CALLBACK CloseOwnBox(HWND window, LPARAM) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t type[16] = {};
    GetClassNameW(window, type, 16);
    if (owner == GetCurrentProcessId() && std::wstring(type) == L"#32770" && IsWindowVisible(window)) {
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        PostMessageW(window, WM_CLOSE, 0, 0);
        ++boxesClosed;
    }
    return TRUE;
}

}  // namespace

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
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            while (!done) {
                EnumWindows(&CloseOwnBox, 0);
                Sleep(50);
            }
        });
        setup::InstallContext context;
        context.installDir = u"C:\\Program Files\\BrinmoorWindows";
        const uint32_t result = setupwright::RunElevatedInstall(launcher, context, u"Tallisk-0.1.94.msi", u"",
                                                                setupwright::OriginWithStatus("no_stream"));
        done = true;
        watcher.join();
        std::printf("result=%u\n", result);
        std::printf("boxes=%d\n", boxesClosed > 0 ? 1 : 0);
        return 0;
    }
    return 2;
}
