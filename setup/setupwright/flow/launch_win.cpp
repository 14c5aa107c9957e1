/*
 * Carries out the launch steps with Win32 calls: file checks, process start, window search,
 * shortcut and warning box. The two-argument LaunchInstalledApp template decides the order and
 * polls; Win32Launch answers its questions from the borrowed context. Process handles live in the
 * Process record from StartProcess until CloseProcess, and windows are found by enumerating the
 * desktop, filtered by process and title.
 */
#include "launch_win.h"

#include <shlobj.h>

#include "event_log.h"
#include "folders.h"
#include "install_dir.h"
#include "launch.h"
#include "payload.h"
#include "product.h"
#include "wide.h"

namespace setupwright {

using setup::FromWide;
using setup::Wide;

namespace {

struct WindowSearch {
    DWORD processId;
    HWND found;
};

}  // namespace

// Returning TRUE goes on to the next window, FALSE ends the enumeration at the first match.
BOOL CALLBACK FindProductWindowProc(HWND window, LPARAM record) {
    auto& search = *reinterpret_cast<WindowSearch*>(record);
    if (!IsWindowVisible(window)) return TRUE;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Windows of the installer itself are skipped, as they may bear the product name too; the
    // warning box does.
    if (owner == GetCurrentProcessId()) return TRUE;
    // Id 0 switches this filter off, which lets the caller find an instance that was already
    // running.
    if (search.processId != 0 && owner != search.processId) return TRUE;
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (FromWide(title) != setup::product::kDisplayName) return TRUE;
    search.found = window;
    return FALSE;
}

HWND FindProductWindow(DWORD processId) {
    WindowSearch search{processId, nullptr};
    EnumWindows(&FindProductWindowProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool BringWindowToFront(HWND window) {
    if (window == nullptr) return false;
    // SW_SHOW would leave a minimized window minimized. The asynchronous call does not wait for
    // the other process, so a hung application cannot block the installer.
    ShowWindowAsync(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    BringWindowToTop(window);
    return SetForegroundWindow(window) != FALSE;
}

std::u16string InstalledAppPath(const setup::InstallContext& context) {
    return LauncherPath(setup::CurrentInstallDir(context, setup::SystemFolderApi()));
}

std::u16string StartMenuShortcutPath(setup::InstallScope scope) {
    wchar_t folder[MAX_PATH] = {};
    const int csidl = scope == setup::InstallScope::AllUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS;
    // The empty path tells LaunchInstalledApp that there is no shortcut to try.
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
    const std::u16string name(setup::product::kDisplayName);
    return FromWide(folder) + u"\\" + name + u"\\" + name + u".lnk";
}

std::u16string Win32Launch::InstallDir() { return setup::CurrentInstallDir(context, setup::SystemFolderApi()); }

bool Win32Launch::FileStatus(const std::u16string& path, uint64_t& size, uint32_t& error) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data)) {
        error = GetLastError();
        return false;
    }
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. High
    // part 1 and low part 5 give 4294967301.
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

bool Win32Launch::VerifySignature(const std::u16string& path) { return setup::VerifyPayloadSignature(path); }

bool Win32Launch::Exists(const std::u16string& path) {
    return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES;
}

std::u16string Win32Launch::NewStartupId() { return setup::NewStartupId(); }
std::u16string Win32Launch::EventLogPath() { return setup::EventLogPath(); }

void Win32Launch::SetEnvironment(const std::u16string& name, const std::optional<std::u16string>& value) {
    // A null value removes the variable. StartProcess passes no environment block, so the child
    // inherits these variables and they must be set before it starts.
    SetEnvironmentVariableW(Wide(name), value ? Wide(*value) : nullptr);
}

void Win32Launch::WriteEvent(std::u16string_view text) { setup::WriteEventLog(text); }

uint32_t Win32Launch::StartProcess(const std::u16string& application, const std::u16string& commandLine,
                                   const std::u16string& folder, Process& process, uint32_t& processId) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring line(Wide(commandLine));  // CreateProcessW may write into its command line
    if (!CreateProcessW(Wide(application), line.data(), nullptr, nullptr, FALSE, 0, nullptr, Wide(folder), &startup,
                        &info)) {
        return GetLastError();
    }
    // Both handles pass to their owners here; on the failure path above, `process` and `processId`
    // stay untouched.
    process.process.reset(info.hProcess);
    process.thread.reset(info.hThread);
    processId = info.dwProcessId;
    return 0;
}

// A timeout of 0 asks without waiting, which keeps the polling loop free to look for windows.
bool Win32Launch::HasEnded(Process& process) { return WaitForSingleObject(process.process.get(), 0) == WAIT_OBJECT_0; }

// Call it after HasEnded returns true: for a running process Windows reports 259 (STILL_ACTIVE).
uint32_t Win32Launch::ExitCode(Process& process) {
    DWORD code = 0;
    GetExitCodeProcess(process.process.get(), &code);
    return code;
}

// Closes the handles only; the application keeps running.
void Win32Launch::CloseProcess(Process& process) {
    process.thread.reset();
    process.process.reset();
}

int64_t Win32Launch::OpenShortcut(const std::u16string& path) {
    // The returned HINSTANCE is really a number: above 32 means success, while 2, for example,
    // means file not found and ends up as "-L2" in the diagnostic code.
    return reinterpret_cast<INT_PTR>(
        ShellExecuteW(context.mainWindow, L"open", Wide(path), nullptr, nullptr, SW_SHOWNORMAL));
}

void Win32Launch::ShowWarning(std::u16string_view text) {
    const std::u16string body(text);
    const std::u16string caption(setup::product::kDisplayName);
    MessageBoxW(context.mainWindow, Wide(body), Wide(caption), MB_OK | MB_ICONWARNING);
}

std::u16string Win32Launch::InstallerLogFolder() { return setup::InstallerLogFolder(); }

bool LaunchInstalledApp(const setup::InstallContext& context) {
    Win32Launch platform(context);
    // Two arguments select the template from launch.h, so this is no recursion.
    return LaunchInstalledApp(platform, context);
}

}  // namespace setupwright
