// The two ends of the elevated installation through Win32: the window instance starts this program again
// with the verb "runas" and waits for it; the elevated instance extracts, verifies, migrates and installs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "install_context.h"
#include "installed_products.h"
#include "log_path_hold.h"
#include "migration.h"
#include "msi_api.h"
#include "origin_result.h"
#include "payload.h"
#include "win32/owners.h"

namespace setupwright {

struct Win32Launcher {
    using Process = win32::ScopedHandle;

    // The own module's path, read whole however long it is.
    uint32_t OwnPath(std::u16string& path);
    uint32_t StartElevated(const std::u16string& file, const std::u16string& parameters, HWND owner, Process& process);
    bool HasProcess(const Process& process) const { return process.valid(); }
    std::optional<bool> Wait(Process& process, uint32_t milliseconds);
    std::optional<uint32_t> ExitCode(Process& process);
    void Close(Process& process) { process.reset(); }
    void PostProgress(HWND window, int percent);
};

// The elevated instance's calls. The Windows Installer table is given: the system's, or a test's stand-in.
struct Win32Elevated {
    explicit Win32Elevated(const setup::MsiApi& msiApi) : msi(msiApi) {}

    const setup::MsiApi& msi;
    setup::UpgradeCodes codes = setup::ProductUpgradeCodes();  // whose installations the migration lists
    bool eventsAllowed = true;
    std::optional<setup::PayloadHold> package;
    std::optional<setup::LogPathHold> log;

    bool CommandLineArguments(std::vector<std::u16string>& args);
    OriginResult DetermineOwnOrigin();
    static bool IsValidPackageName(std::u16string_view name);
    bool ExtractPayload(const std::u16string& name, std::u16string& tempDir, std::u16string& packagePath);
    bool HoldAndVerifyPackage(const std::u16string& path);
    void ReleasePackage() { package.reset(); }
    void DeletePackage(const std::u16string& path, const std::u16string& tempDir);
    bool HoldLog(const std::u16string& path);
    void EnableLog(const std::u16string& path);
    void ReleaseLog() { log.reset(); }
    void SetEventsAllowed(bool allowed) { eventsAllowed = allowed; }
    void SetInternalUINone();
    std::optional<std::u16string> BuildMsiCommandLine(const std::u16string& installDir, bool desktopShortcut);
    uint32_t InstallPackageWithRetry(const std::u16string& path, const std::u16string& commandLine, bool sameVersion);
    bool SaveInstallOrigin(const std::u16string& installDir, const OriginResult& origin, bool existingInstall);
    void WriteEvent(std::u16string_view text);

    // The migration's calls.
    std::vector<setup::InstalledProduct> EnumerateInstalledProducts();
    bool IsEligibleForMigration(const setup::InstalledProduct& product);
    uint32_t ConfigureProductEx(const std::u16string& code, int level, int state, const std::u16string& commandLine);
    bool BrandedKeyExists(RegistryRoot root);
    bool BrandedKeyBelongsTo(RegistryRoot root, const setup::InstalledProduct& product);
    long DeleteBrandedTree(RegistryRoot root);
    long DeleteBrandedKey(RegistryRoot root);
    std::u16string NormalisePath(const std::u16string& path);
    bool RemoveFolderTree(const std::u16string& folder);
};

// The window instance's end, with the process-wide origin.
uint32_t RunElevatedInstall(const setup::InstallContext& context, const std::u16string& payloadName,
                            const std::u16string& logPath);
// The elevated instance over the system's Windows Installer.
uint32_t ElevatedInstallMain();

}  // namespace setupwright
