// removewright: the uninstaller. Started by the product's uninstall entry with its product code, it checks,
// asks and hands the removal to a temporary copy of itself (launcher mode); the copy removes the product
// behind a progress window (execute mode).
#include <windows.h>

#include <string>

#include "arguments.h"
#include "execute.h"
#include "launcher.h"
#include "msi_api.h"
#include "system_calls.h"
#include "system_library.h"
#include "uninstall_texts.h"
#include "wide.h"
#include "win32/owners.h"

using namespace removewright;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // First of all: the copy may run elevated from the user's temporary folder and must never pick up a DLL
    // planted there; msi.dll then comes from the system folder.
    setup::LimitDllSearchToSystemFolder();
    const setup::MsiApi& msi = setup::SystemMsiApi();
    SetProcessDPIAware();
    win32::ComApartment apartment(COINIT_APARTMENTTHREADED);

    bool executeMode = false;
    std::u16string productCode;
    std::u16string logPath;
    if (!ParseUninstallArgs(executeMode, productCode, logPath)) {
        sys::ShowBox(setup::Wide(InvalidArgumentsText()), setup::Wide(FailureCaption()), MB_OK | MB_ICONERROR);
        return ERROR_INVALID_PARAMETER;
    }
    const DWORD code =
        executeMode ? UninstallExecute(msi, instance, productCode, logPath) : UninstallLauncher(msi, productCode);
    return int(code);
}
