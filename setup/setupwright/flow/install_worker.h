// One installation run of the window instance: extraction, signature check, the installation itself (per
// user here, for all users through the elevated instance), the postcondition, the origin record, the kept
// installer log of a failed run, the run's events, and the progress and result messages to the window.
// Written over a platform type `P` (install_worker_win.h has the real one):
//   p.RemoveExtractedPayload(context), p.PostProgress(window, percent), p.PostResult(window, code)
//   p.IsValidPackageName(name), p.ExtractPayload(name, tempDir, payloadPath, failure) -> bool
//   p.VerifyPayloadSignature(path, status, onlineRetry) -> bool
//   p.EnsureLogFolder() -> bool, p.MsiInstallLogPath(), p.RemoveFile(path), p.EnableLog(path), p.WriteEvent(text)
//   p.RunElevatedInstall(context, payloadName, logPath) -> result
//   p.RunPerUserInstall(context) -> result (no installer UI, the progress handler for the call, its events)
//   p.CheckInstallPostcondition(scope, dir, counts) -> bool, p.SaveInstallOrigin(dir, existing) -> bool
//   p.InstallerLogFolder(), p.CopyLogFile(from, to) -> bool, p.FailedActionFromLog(path)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "install_context.h"

namespace setupwright {

namespace worker {
constexpr uint32_t kNotExtracted = 1619;
constexpr uint32_t kNotSigned = 0x800B0100;
constexpr uint32_t kUntrustedRoot = 0x800B0109;  // CERT_E_UNTRUSTEDROOT
constexpr uint32_t kFailure = 1603;
}  // namespace worker

// What a failed extraction reports.
struct ExtractFailureReport {
    std::u16string stage;
    uint32_t win32Error = 0;
    uint32_t resourceSize = 0;
};

struct PostconditionCounts {
    uint32_t current = 0;
    uint32_t legacy = 0;
    uint32_t branded = 0;
};

// The package file name: the installed one for a same-version reinstall when it is a valid name, else the
// default "Tallisk-0.1.94.msi".
std::u16string ChoosePayloadName(const setup::InstallContext& context, bool (*validPackageName)(std::u16string_view));

// Texts of the run.
std::u16string ExtractFailedText(const ExtractFailureReport& failure);
std::u16string ExtractFailedEvent(const ExtractFailureReport& failure);
std::u16string SignatureFailedText(uint32_t status);
std::u16string SignatureFailedEvent(uint32_t status, bool onlineRetry);
std::u16string InstallStartedEvent(const setup::InstallContext& context, std::u16string_view payloadName);
extern const char16_t kPostconditionFailedText[];
std::u16string PostconditionFailedEvent(const PostconditionCounts& counts);
std::u16string InstallCompletedEvent(const setup::InstallContext& context, uint32_t result, bool logRetained,
                                     std::u16string_view failedAction);

// Keeps the installer log of a run with this result.
constexpr bool KeepsFailedLog(uint32_t result) {
    return !setup::IsSuccessResult(result) && !setup::IsCancelResult(result);
}

template <class P>
void RunInstallWorker(P& p, setup::InstallContext& context) {
    const auto window = context.mainWindow;
    p.RemoveExtractedPayload(context);
    p.PostProgress(window, 3);
    const std::u16string payloadName = ChoosePayloadName(context, &P::IsValidPackageName);

    ExtractFailureReport failure;
    if (!p.ExtractPayload(payloadName, context.tempDir, context.payloadPath, failure)) {
        p.WriteEvent(ExtractFailedEvent(failure));
        context.messageText = ExtractFailedText(failure);
        p.PostResult(window, worker::kNotExtracted);
        return;
    }

    p.PostProgress(window, 8);
    uint32_t status = 0;
    bool onlineRetry = false;
    if (!p.VerifyPayloadSignature(context.payloadPath, status, onlineRetry)) {
        p.WriteEvent(SignatureFailedEvent(status, onlineRetry));
        context.messageText = SignatureFailedText(status);
        p.PostResult(window, worker::kNotSigned);
        return;
    }

    p.PostProgress(window, 12);
    // Without a log folder (a file may stand in its place) the run goes on without an installer log: Windows
    // Installer would fail the whole installation for a log it cannot open.
    const std::u16string logPath = p.EnsureLogFolder() ? p.MsiInstallLogPath() : std::u16string();
    if (!logPath.empty()) {
        p.RemoveFile(logPath);
        p.EnableLog(logPath);
    }
    p.WriteEvent(InstallStartedEvent(context, payloadName));

    uint32_t result = 0;
    if (context.installScope == setup::InstallScope::AllUsers) {
        result = p.RunElevatedInstall(context, payloadName, logPath);
    } else {
        result = p.RunPerUserInstall(context);
    }

    if (setup::IsSuccessResult(result)) {
        PostconditionCounts counts;
        if (!p.CheckInstallPostcondition(context.installScope, context.installDir, counts)) {
            context.messageText = kPostconditionFailedText;
            p.WriteEvent(PostconditionFailedEvent(counts));
            result = worker::kFailure;
        }
    }
    // For all users the elevated instance writes the record itself.
    if (context.installScope == setup::InstallScope::CurrentUser && setup::IsSuccessResult(result) &&
        !p.SaveInstallOrigin(context.installDir, context.existingInstall)) {
        p.WriteEvent(u"event=install_origin_save_failed");
    }

    bool retained = false;
    std::u16string failedAction;
    if (KeepsFailedLog(result) && !logPath.empty()) {
        const std::u16string copy = p.InstallerLogFolder() + u"\\msi-install-last-failed.log";
        retained = p.CopyLogFile(logPath, copy);
        if (retained) failedAction = p.FailedActionFromLog(copy);
    }
    p.WriteEvent(InstallCompletedEvent(context, result, retained, failedAction));
    p.PostResult(window, result);
}

}  // namespace setupwright
