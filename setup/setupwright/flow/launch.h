// The first start of the installed application after a successful installation: the launcher Tallisk.exe
// from the install folder (three attempts), its window brought to the front, the start-menu shortcut when the
// launcher cannot be started at all, one event per outcome, and a warning box with a diagnostic code when
// nothing works. Written over a platform type `P` (launch_win.h has the real one):
//   p.InstallDir(), p.FileStatus(path, size, error) -> bool, p.VerifySignature(path) -> bool, p.Exists(path)
//   p.NewStartupId(), p.EventLogPath(), p.SetEnvironment(name, optional value), p.WriteEvent(text)
//   p.StartProcess(application, commandLine, folder, process, processId) -> 0 or the Windows error
//   p.Sleep(ms), p.Now() -> milliseconds, p.FindProductWindow(processId) -> window or null
//   p.BringWindowToFront(window), p.HasEnded(process) -> bool, p.ExitCode(process), p.CloseProcess(process)
//   p.StartMenuShortcutPath(), p.OpenShortcut(path) -> the shell's value, p.ShowWarning(text)
//   p.InstallerLogFolder()
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "install_context.h"

namespace setupwright {

namespace launch {
constexpr int kAttempts = 3;
constexpr uint32_t kRetryPauseMs = 400;
constexpr uint64_t kWindowWaitMs = 15000;
constexpr uint32_t kPollMs = 150;
}  // namespace launch

struct LaunchFacts {
    bool fileExists = false;
    uint32_t fileStatusError = 0;
    uint64_t fileSize = 0;
    bool signatureValid = false;
    bool runtimeExists = false;
    uint32_t createError = 0;
    uint32_t processId = 0;
    bool processCreated = false;
    bool exitedEarly = false;
    uint32_t exitCode = 0;
    bool windowVisible = false;
    bool shortcutExists = false;
    int64_t shortcutResult = 0;
};

std::u16string LauncherPath(std::u16string_view installDir);
std::u16string RuntimeMarkerPath(std::u16string_view installDir);

// "WIN-F<file>S<signature>R<runtime>-C<create error>-X<early exit code>-W<window>-L<shortcut result>".
std::u16string DiagnosticCode(const LaunchFacts& facts);

std::u16string LaunchStartedEvent(std::u16string_view startupId);
std::u16string LaunchSuccessEvent(const LaunchFacts& facts, std::u16string_view startupId,
                                  std::u16string_view launcher);
std::u16string LaunchExistingInstanceEvent(const LaunchFacts& facts, std::u16string_view startupId);
std::u16string LaunchPendingEvent(const LaunchFacts& facts, std::u16string_view startupId,
                                  std::u16string_view launcher);
std::u16string ShortcutSuccessEvent(std::u16string_view shortcut);
std::u16string ShortcutPendingEvent(std::u16string_view shortcut);
std::u16string LaunchFailedEvent(const LaunchFacts& facts, std::u16string_view startupId, std::u16string_view launcher);
// The warning box's text; `logFolder` is the folder that holds the event log.
std::u16string LaunchFailureText(const LaunchFacts& facts, std::u16string_view logFolder);

// True: started or handed over (the installer window closes); false: the warning box was shown.
template <class P>
bool LaunchInstalledApp(P& p, const setup::InstallContext& context) {
    const std::u16string installDir = p.InstallDir();
    const std::u16string launcher = LauncherPath(installDir);
    LaunchFacts facts;
    if (p.FileStatus(launcher, facts.fileSize, facts.fileStatusError)) {
        facts.fileExists = true;
        facts.fileStatusError = 0;
        // A diagnostic only: a badly signed launcher is still started.
        facts.signatureValid = p.VerifySignature(launcher);
    } else {
        facts.fileSize = 0;
    }
    facts.runtimeExists = p.Exists(RuntimeMarkerPath(installDir));

    const std::u16string startupId = context.startupId.empty() ? p.NewStartupId() : context.startupId;
    p.SetEnvironment(u"ZUNTH_INSTALLER_LAUNCH_LOG", std::optional<std::u16string>(p.EventLogPath()));
    p.SetEnvironment(u"ZUNTH_STARTUP_ID",
                     startupId.empty() ? std::optional<std::u16string>() : std::optional<std::u16string>(startupId));
    p.WriteEvent(LaunchStartedEvent(startupId));

    typename P::Process process{};
    for (int attempt = 1; attempt <= launch::kAttempts; ++attempt) {
        const uint32_t error = p.StartProcess(launcher, u"\"" + launcher + u"\"", installDir, process, facts.processId);
        if (error == 0) {
            facts.processCreated = true;
            break;
        }
        facts.createError = error;
        if (attempt < launch::kAttempts) p.Sleep(launch::kRetryPauseMs);
    }

    if (facts.processCreated) {
        const uint64_t deadline = p.Now() + launch::kWindowWaitMs;
        for (;;) {
            auto window = p.FindProductWindow(facts.processId);
            if (!window) window = p.FindProductWindow(0);
            if (window) {
                p.BringWindowToFront(window);
                facts.windowVisible = true;
                break;
            }
            if (!facts.exitedEarly && p.HasEnded(process)) {
                facts.exitedEarly = true;
                facts.exitCode = p.ExitCode(process);
                if (facts.exitCode != 0) break;
            }
            p.Sleep(launch::kPollMs);
            if (p.Now() >= deadline) break;
        }
        p.CloseProcess(process);

        if (facts.windowVisible) {
            p.WriteEvent(LaunchSuccessEvent(facts, startupId, launcher));
            return true;
        }
        if (!facts.exitedEarly || facts.exitCode == 0) {
            if (facts.exitedEarly) {
                if (auto window = p.FindProductWindow(0)) {
                    p.BringWindowToFront(window);
                    p.WriteEvent(LaunchExistingInstanceEvent(facts, startupId));
                    return true;
                }
            }
            p.WriteEvent(LaunchPendingEvent(facts, startupId, launcher));
            return true;
        }
    }

    // The shortcut is tried only when no launcher process could be started; its presence is reported either way.
    const std::u16string shortcut = p.StartMenuShortcutPath();
    facts.shortcutExists = !shortcut.empty() && p.Exists(shortcut);
    if (!facts.processCreated && facts.shortcutExists) {
        facts.shortcutResult = p.OpenShortcut(shortcut);
        if (facts.shortcutResult > 32) {
            const uint64_t deadline = p.Now() + launch::kWindowWaitMs;
            for (;;) {
                if (auto window = p.FindProductWindow(0)) {
                    p.BringWindowToFront(window);
                    p.WriteEvent(ShortcutSuccessEvent(shortcut));
                    return true;
                }
                p.Sleep(launch::kPollMs);
                if (p.Now() >= deadline) break;
            }
            p.WriteEvent(ShortcutPendingEvent(shortcut));
            return true;
        }
    }

    p.WriteEvent(LaunchFailedEvent(facts, startupId, launcher));
    p.ShowWarning(LaunchFailureText(facts, p.InstallerLogFolder()));
    return false;
}

}  // namespace setupwright
