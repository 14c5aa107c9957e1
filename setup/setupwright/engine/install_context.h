// The state of one installer run in the window instance: one process-wide record that start-up, the window,
// the painting, the install worker, the preflight checks and the elevated hand-off read and write. Texts are
// UTF-16 in both builds; on Windows the handle fields are the real handle types, elsewhere opaque pointers
// (the pure rules and their linux tests never touch them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install_scope.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace setup {

#ifdef _WIN32
using WindowHandle = HWND;
using WindowProc = WNDPROC;
using ThreadHandle = HANDLE;
using FontHandle = HFONT;
using BrushHandle = HBRUSH;
using IconHandle = HICON;
#else
using WindowHandle = void*;
using WindowProc = void*;
using ThreadHandle = void*;
using FontHandle = void*;
using BrushHandle = void*;
using IconHandle = void*;
#endif

// The window state; what each one shows is the window's business.
enum class InstallerState : int32_t {
    Ready = 0,       // waiting for the user: summary card, or the settings card when settingsShown
    Installing = 1,  // an install worker run is in progress
    Done = 2,        // the last run succeeded (0, 1641 or 3010)
    Failed = 3,      // the last run failed
};

// Private window messages, posted to mainWindow with lParam 0; the window reads the low 32 bits of wParam
// as a signed integer. WM_APP is 0x8000.
constexpr uint32_t kProgressMessage = 0x8000 + 1;  // wParam: percent done
constexpr uint32_t kResultMessage = 0x8000 + 2;    // wParam: the run's result code; always a run's last message

// Result codes a run hands to the window: Windows Installer results, or Win32/HRESULT codes where noted.
namespace result {
constexpr uint32_t kSuccess = 0;
constexpr uint32_t kBadArguments = 87;         // the elevated instance refused its command line
constexpr uint32_t kElevationRefused = 740;    // ERROR_ELEVATION_REQUIRED
constexpr uint32_t kCancelled = 1223;          // ERROR_CANCELLED: elevation prompt declined
constexpr uint32_t kUserExit = 1602;           // ERROR_INSTALL_USEREXIT
constexpr uint32_t kFailure = 1603;            // ERROR_INSTALL_FAILURE, also a failed postcondition
constexpr uint32_t kUnknownProduct = 1605;     // ERROR_UNKNOWN_PRODUCT
constexpr uint32_t kPackageOpenFailed = 1619;  // ERROR_INSTALL_PACKAGE_OPEN_FAILED: package not extracted
constexpr uint32_t kPolicyRefused = 1625;      // ERROR_INSTALL_PACKAGE_REJECTED
constexpr uint32_t kOtherVersion = 1638;       // ERROR_PRODUCT_VERSION: another version is installed
constexpr uint32_t kRestartInitiated = 1641;   // ERROR_SUCCESS_REBOOT_INITIATED
constexpr uint32_t kRightsRefused = 1925;      // Windows Installer: no rights to install for all users
constexpr uint32_t kRestartNeeded = 3010;      // ERROR_SUCCESS_REBOOT_REQUIRED
constexpr uint32_t kNotSigned = 0x800B0100;    // TRUST_E_NOSIGNATURE: the package signature is not valid
}  // namespace result

constexpr bool IsSuccessResult(uint32_t code) {
    return code == result::kSuccess || code == result::kRestartInitiated || code == result::kRestartNeeded;
}
constexpr bool IsCancelResult(uint32_t code) { return code == result::kCancelled || code == result::kUserExit; }
constexpr bool IsRestartResult(uint32_t code) {
    return code == result::kRestartInitiated || code == result::kRestartNeeded;
}

// Field order and initial values are part of the record's contract.
struct InstallContext {
    WindowHandle mainWindow = nullptr;
    WindowHandle primaryButton = nullptr;     // control 1001
    WindowHandle secondaryButton = nullptr;   // control 1002
    WindowHandle installDirEdit = nullptr;    // control 1003
    WindowHandle browseButton = nullptr;      // control 1004
    WindowHandle shortcutCheckBox = nullptr;  // control 1005
    WindowProc checkBoxBaseProc = nullptr;    // the check box's procedure before it was subclassed
    ThreadHandle workerThread = nullptr;      // the running install worker; null when none runs
    InstallerState uiState = InstallerState::Ready;
    int32_t progressTotal = 1;  // total ticks of the installer's progress, never below 1
    int32_t progressCurrent = 0;
    int32_t progressBackward = 0;   // non-zero while the progress runs backwards
    int32_t displayedProgress = 0;  // percent shown on the installing page, 0 to 100
    bool rebootRequired = false;    // the last result was 1641 or 3010
    bool sameVersion = false;       // same product version installed: the run is a forced-repair reinstall
    bool settingsShown = false;
    bool desktopShortcut = true;
    bool scopeLocked = false;  // the scope no longer follows the install folder
    bool disableUserInstalls = false;
    bool existingInstall = false;
    bool policyConflict = false;
    bool familyConflict = false;
    InstallScope installScope = InstallScope::CurrentUser;
    int32_t resultCode = 0;
    std::u16string startupId;
    std::u16string installDir;
    std::u16string messageText;  // failure or block text the window shows
    std::u16string existingPackageName;
    std::vector<std::u16string> migrateProductCodes;  // braced codes of per-user installations to remove first
    std::u16string tempDir;                           // temporary folder of the extracted package
    std::u16string payloadPath;                       // full path of the extracted package
    FontHandle brandFont = nullptr;
    FontHandle titleFont = nullptr;
    FontHandle headingFont = nullptr;
    FontHandle bodyFont = nullptr;
    FontHandle smallFont = nullptr;
    FontHandle controlFont = nullptr;
    FontHandle checkMarkFont = nullptr;
    BrushHandle backgroundBrush = nullptr;
    IconHandle appIcon = nullptr;
};

// Before every run: the progress starts afresh whatever the previous run left.
inline void ResetRunProgress(InstallContext& context) {
    context.progressTotal = 1;
    context.progressCurrent = 0;
    context.progressBackward = 0;
    context.displayedProgress = 0;
    context.resultCode = 0;
}

}  // namespace setup
