// The install worker's thread and its Win32 calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "install_context.h"
#include "install_worker.h"
#include "installed_products.h"
#include "msi_api.h"
#include "payload.h"

namespace setupwright {

// The platform type for RunInstallWorker. It carries state between calls: VerifyPayloadSignature
// stores the hold that must last through the install step, so one object has to serve the whole
// run.
struct Win32Worker {
    explicit Win32Worker(const setup::MsiApi& msiApi) : msi(msiApi) {}

    // Borrowed: the MsiApi given to the constructor must outlive the worker.
    const setup::MsiApi& msi;
    setup::UpgradeCodes codes = setup::ProductUpgradeCodes();  // whose installations the postcondition counts
    std::optional<setup::PayloadHold> package;  // the verified package, unchangeable until the run ends

    void RemoveExtractedPayload(setup::InstallContext& context);
    void PostProgress(HWND window, int percent);
    void PostResult(HWND window, uint32_t code);
    // Static because RunInstallWorker passes its address as a plain function pointer, which a
    // non-static member cannot become.
    static bool IsValidPackageName(std::u16string_view name);
    bool ExtractPayload(const std::u16string& name, std::u16string& tempDir, std::u16string& payloadPath,
                        ExtractFailureReport& failure);
    bool VerifyPayloadSignature(const std::u16string& path, uint32_t& status, bool& onlineRetry);
    bool EnsureLogFolder();
    std::u16string MsiInstallLogPath();
    void RemoveFile(const std::u16string& path);
    void EnableLog(const std::u16string& path);
    void WriteEvent(std::u16string_view text);
    uint32_t RunElevatedInstall(const setup::InstallContext& context, const std::u16string& payloadName,
                                const std::u16string& logPath);
    // Takes no log path, as EnableLog has already switched logging on in this process; the
    // elevated instance is another process and gets the path as an argument.
    uint32_t RunPerUserInstall(setup::InstallContext& context);
    bool CheckInstallPostcondition(setup::InstallScope scope, const std::u16string& installDir,
                                   PostconditionCounts& counts);
    bool SaveInstallOrigin(const std::u16string& installDir, bool existingInstall);
    std::u16string InstallerLogFolder();
    bool CopyLogFile(const std::u16string& from, const std::u16string& to);
    std::u16string FailedActionFromLog(const std::u16string& path);
};

// The thread procedure of one run: `context` is the InstallContext. Returns 0.
DWORD WINAPI InstallWorker(LPVOID context);

}  // namespace setupwright
