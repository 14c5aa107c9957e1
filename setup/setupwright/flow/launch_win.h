// The launch through Win32.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "install_context.h"
#include "win32/owners.h"

namespace setupwright {

// The first visible window titled exactly "Tallisk" of `processId`, or of any process but this one for 0.
HWND FindProductWindow(DWORD processId);
// `record` must point to the WindowSearch that FindProductWindow fills; the callback casts it back
// unchecked.
BOOL CALLBACK FindProductWindowProc(HWND window, LPARAM record);
// False for a null window or when Windows refuses the foreground change; the window may still have
// been shown or restored.
bool BringWindowToFront(HWND window);
std::u16string InstalledAppPath(const setup::InstallContext& context);
// Empty when the programs folder cannot be resolved.
std::u16string StartMenuShortcutPath(setup::InstallScope scope);

struct Win32Launch {
    // Starts out empty and stays so while StartProcess fails, so the retry loop can pass the same
    // record to each attempt.
    struct Process {
        win32::ScopedHandle process;
        win32::ScopedHandle thread;
    };
    explicit Win32Launch(const setup::InstallContext& c) : context(c) {}

    // Borrowed: the context must outlive this object.
    const setup::InstallContext& context;

    std::u16string InstallDir();
    // Sets `size` only on true and `error` only on false; the caller resets the other one.
    bool FileStatus(const std::u16string& path, uint64_t& size, uint32_t& error);
    bool VerifySignature(const std::u16string& path);
    bool Exists(const std::u16string& path);
    std::u16string NewStartupId();
    std::u16string EventLogPath();
    void SetEnvironment(const std::u16string& name, const std::optional<std::u16string>& value);
    void WriteEvent(std::u16string_view text);
    uint32_t StartProcess(const std::u16string& application, const std::u16string& commandLine,
                          const std::u16string& folder, Process& process, uint32_t& processId);
    void Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }
    // Counts from system start, so a change of the clock cannot shorten or stretch the 15-second
    // window wait.
    uint64_t Now() { return GetTickCount64(); }
    // The namespace reaches the free function; the bare name would call this member again.
    HWND FindProductWindow(uint32_t processId) { return setupwright::FindProductWindow(processId); }
    void BringWindowToFront(HWND window) { setupwright::BringWindowToFront(window); }
    bool HasEnded(Process& process);
    uint32_t ExitCode(Process& process);
    void CloseProcess(Process& process);
    std::u16string StartMenuShortcutPath() { return setupwright::StartMenuShortcutPath(context.installScope); }
    int64_t OpenShortcut(const std::u16string& path);
    void ShowWarning(std::u16string_view text);
    std::u16string InstallerLogFolder();
};

// True: the application was started or handed over (the installer window closes); false: the warning was shown.
bool LaunchInstalledApp(const setup::InstallContext& context);

}  // namespace setupwright
