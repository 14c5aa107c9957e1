// The all-users installation through a second, elevated instance of the installer: the command line between
// the two ends, the window instance's side (RunElevatedInstall) and the elevated instance (ElevatedInstallMain).
// Both ends are written over a platform type; elevated_install_win.h has the real ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install_context.h"
#include "migration.h"
#include "origin_result.h"

namespace setupwright {

inline constexpr std::u16string_view kElevatedSwitch = u"--zunth-elevated-install";

namespace elevated {
constexpr uint32_t kBadArguments = 87;
constexpr uint32_t kNotExtracted = 1619;
constexpr uint32_t kNotSigned = 0x800B0100;
constexpr uint32_t kFailure = 1603;
constexpr uint32_t kNoProcess = 6;  // ERROR_INVALID_HANDLE: started, but no process handle came back
constexpr int kFirstProgress = 12;
constexpr int kLastProgress = 90;
constexpr uint32_t kWaitStepMs = 400;
}  // namespace elevated

// The elevated mode: the first argument after the program is exactly the switch (letter case counts).
bool IsElevatedMode(const std::vector<std::u16string>& args);

// What the window instance hands over.
struct ElevatedHandoff {
    std::u16string installDir;
    std::u16string payloadName;
    std::u16string logPath;
    bool desktopShortcut = true;
    bool sameVersion = false;
    bool existingInstall = false;
    OriginResult origin;  // the window instance's CurrentOrigin
    std::vector<std::u16string> removeCodes;
};

// The parameter text: every value through QuoteCommandLineArg, the token only when it is valid and was not read
// from the certificate table (the elevated instance reads that itself).
std::u16string BuildElevatedParameters(const ElevatedHandoff& handoff);

// What the elevated instance was asked to do, defaults first.
struct ElevatedRequest {
    std::u16string installDir;
    std::u16string packageName;  // DefaultPackageName() unless given
    std::u16string logPath;
    bool desktopShortcut = true;
    bool sameVersion = false;
    bool existingInstall = false;
    std::vector<std::u16string> removeCodes;
    OriginResult origin;  // the own origin, possibly adopting a handed-over token
};

ElevatedRequest DefaultElevatedRequest(OriginResult ownOrigin);

// Reads the switch and value pairs after the mode switch into `request` and checks the result; 0, or 87 for
// an unknown switch, a bad product code or token, a token that contradicts the own origin, an install folder
// not in drive form or holding a double quote, a bad package name, or a log path other than empty or the
// installer log "msi-install.log" in the installer log folder.
uint32_t ReadElevatedArguments(const std::vector<std::u16string>& args, ElevatedRequest& request,
                               bool (*validPackageName)(std::u16string_view));

// The elevated instance. `P` gives, beside the migration's calls (migration.h):
//   p.CommandLineArguments(args) -> bool, p.DetermineOwnOrigin(), p.IsValidPackageName(name)
//   p.ExtractPayload(name, tempDir, packagePath) -> bool, p.DeletePackage(path, tempDir)
//   p.HoldAndVerifyPackage(path) -> bool (held without write or delete sharing, then verified), p.ReleasePackage()
//   p.HoldLog(path) -> bool (false: the path was found linked; no installer log and no events this run)
//   p.EnableLog(path), p.ReleaseLog(), p.SetEventsAllowed(bool), p.SetInternalUINone()
//   p.BuildMsiCommandLine(installDir, desktopShortcut) -> optional text (none: refused)
//   p.InstallPackageWithRetry(packagePath, commandLine, sameVersion) -> result
//   p.SaveInstallOrigin(installDir, origin, existingInstall) -> bool
template <class P>
uint32_t ElevatedInstallMain(P& p) {
    std::vector<std::u16string> args;
    if (!p.CommandLineArguments(args)) return elevated::kBadArguments;
    ElevatedRequest request = DefaultElevatedRequest(p.DetermineOwnOrigin());
    if (uint32_t refused = ReadElevatedArguments(args, request, &P::IsValidPackageName)) return refused;

    std::u16string tempDir;
    std::u16string packagePath;
    if (!p.ExtractPayload(request.packageName, tempDir, packagePath)) return elevated::kNotExtracted;
    // From here the package is held open without write or delete sharing, so what was verified is what the
    // migration runs beside and what Windows Installer installs.
    const auto finish = [&](uint32_t code) {
        p.ReleaseLog();
        p.ReleasePackage();
        p.DeletePackage(packagePath, tempDir);
        return code;
    };
    if (!p.HoldAndVerifyPackage(packagePath)) return finish(elevated::kNotSigned);

    if (!request.logPath.empty()) {
        const bool held = p.HoldLog(request.logPath);
        if (held) p.EnableLog(request.logPath);
        p.SetEventsAllowed(held);
    }
    p.SetInternalUINone();

    const uint32_t migrated = RemoveMigratedProducts(p, request.removeCodes);
    if (migrated != 0) return finish(migrated);

    const std::optional<std::u16string> commandLine =
        p.BuildMsiCommandLine(request.installDir, request.desktopShortcut);
    if (!commandLine) return finish(elevated::kBadArguments);
    const uint32_t result = p.InstallPackageWithRetry(packagePath, *commandLine, request.sameVersion);
    if (setup::IsSuccessResult(result) &&
        !p.SaveInstallOrigin(request.installDir, request.origin, request.existingInstall)) {
        p.WriteEvent(u"event=install_origin_save_failed");
    }
    return finish(result);
}

// The window instance's side. `P` gives:
//   p.OwnPath(path) -> 0 or the Windows error, the whole path however long
//   p.StartElevated(file, parameters, owner, process) -> 0 or the Windows error (never 0 on failure)
//   p.HasProcess(process), p.Wait(process, ms) -> true when it ended, false on time-out, nullopt on failure
//   p.ExitCode(process) -> optional code, p.Close(process), p.PostProgress(window, percent)
template <class P>
uint32_t RunElevatedInstall(P& p, const setup::InstallContext& context, const std::u16string& payloadName,
                            const std::u16string& logPath, const OriginResult& origin) {
    std::u16string own;
    if (const uint32_t error = p.OwnPath(own)) return error;
    ElevatedHandoff handoff;
    handoff.installDir = context.installDir;
    handoff.payloadName = payloadName;
    handoff.logPath = logPath;
    handoff.desktopShortcut = context.desktopShortcut;
    handoff.sameVersion = context.sameVersion;
    handoff.existingInstall = context.existingInstall;
    handoff.origin = origin;
    handoff.removeCodes = context.migrateProductCodes;

    typename P::Process process{};
    if (const uint32_t error = p.StartElevated(own, BuildElevatedParameters(handoff), context.mainWindow, process)) {
        return error;  // 1223: the user declined the elevation prompt
    }
    if (!p.HasProcess(process)) return elevated::kNoProcess;
    int progress = elevated::kFirstProgress;
    std::optional<bool> ended;
    while ((ended = p.Wait(process, elevated::kWaitStepMs)) && !*ended) {
        if (progress < elevated::kLastProgress) ++progress;
        p.PostProgress(context.mainWindow, progress);
    }
    uint32_t result = elevated::kFailure;
    if (ended) result = p.ExitCode(process).value_or(elevated::kFailure);
    p.Close(process);
    return result;
}

}  // namespace setupwright
