/*
 * Runs one installation on a thread of its own: InstallWorker builds a Win32Worker and gives it to
 * the RunInstallWorker template, which calls the members here in a fixed order. Most members
 * forward to a setup function or a single Windows call and convert types where the two sides
 * differ. The hold taken by the signature check stays in the worker while the installation runs.
 * Progress and result go to the window as posted messages, so the thread does not wait for it.
 */
#include "install_worker_win.h"

#include "elevated_install_win.h"
#include "event_log.h"
#include "folders.h"
#include "install_postcondition.h"
#include "msi_install.h"
#include "msi_rules.h"
#include "origin_win32.h"
#include "payload.h"
#include "win32/owners.h"
#include "wide.h"

namespace setupwright {

using setup::Wide;

void Win32Worker::RemoveExtractedPayload(setup::InstallContext& context) {
    package.reset();
    // The hold is released before the files go, since a package that is kept unchangeable could
    // refuse its removal. At the start of a run the optional is empty and the reset does nothing.
    setup::RemoveExtractedPayload(context);
}

void Win32Worker::PostProgress(HWND window, int percent) {
    PostMessageW(window, setup::kProgressMessage, static_cast<WPARAM>(percent), 0);
}

void Win32Worker::PostResult(HWND window, uint32_t code) {
    // The unsigned code is widened with zeros: 0x800B0100 stays 0x800B0100 in a 64-bit WPARAM.
    // RunInstallWorker sets context.messageText before this call, so the text is there when the
    // message arrives.
    PostMessageW(window, setup::kResultMessage, static_cast<WPARAM>(code), 0);
}

bool Win32Worker::IsValidPackageName(std::u16string_view name) { return setup::IsValidPackageName(name); }

bool Win32Worker::ExtractPayload(const std::u16string& name, std::u16string& tempDir, std::u16string& payloadPath,
                                 ExtractFailureReport& failure) {
    setup::ExtractFailure engine{};
    const bool extracted = setup::ExtractPayload(name, tempDir, payloadPath, &engine);
    // On success `failure` keeps its defaults; the caller reads it after a false result only.
    if (!extracted) failure = ExtractFailureReport{engine.stage, engine.win32Error, engine.resourceSize};
    return extracted;
}

bool Win32Worker::VerifyPayloadSignature(const std::u16string& path, uint32_t& status, bool& onlineRetry) {
    package = setup::HoldAndVerifyPayload(path, &status, &onlineRetry);
    // An empty optional means the check failed; `status` and `onlineRetry` then feed the event.
    return package.has_value();
}

bool Win32Worker::EnsureLogFolder() { return setup::EnsureLogFolder(); }
std::u16string Win32Worker::MsiInstallLogPath() { return setup::MsiInstallLogPath(); }
void Win32Worker::RemoveFile(const std::u16string& path) { DeleteFileW(Wide(path)); }

void Win32Worker::EnableLog(const std::u16string& path) {
    msi.EnableLog(INSTALLLOGMODE_VERBOSE, Wide(path), INSTALLLOGATTRIBUTES_FLUSHEACHLINE);
}

void Win32Worker::WriteEvent(std::u16string_view text) { setup::WriteEventLog(text); }

uint32_t Win32Worker::RunElevatedInstall(const setup::InstallContext& context, const std::u16string& payloadName,
                                         const std::u16string& logPath) {
    // The namespace is needed: unqualified, the name would find this member, which would call
    // itself without end.
    return setupwright::RunElevatedInstall(context, payloadName, logPath);
}

uint32_t Win32Worker::RunPerUserInstall(setup::InstallContext& context) {
    return setup::RunPerUserInstall(msi, context, context.payloadPath);
}

bool Win32Worker::CheckInstallPostcondition(setup::InstallScope scope, const std::u16string& installDir,
                                            PostconditionCounts& counts) {
    int32_t current = 0, legacy = 0, branded = 0;
    const bool holds = setup::CheckInstallPostcondition(msi, scope, installDir, current, legacy, branded,
                                                        setup::SystemFolderApi(), codes);
    // Filled in whether or not the check holds, because the failure event reports the counts.
    counts = PostconditionCounts{static_cast<uint32_t>(current), static_cast<uint32_t>(legacy),
                                 static_cast<uint32_t>(branded)};
    return holds;
}

bool Win32Worker::SaveInstallOrigin(const std::u16string& installDir, bool existingInstall) {
    return setupwright::SaveInstallOrigin(installDir, CurrentOrigin, existingInstall, "windowsApp", "production");
}

std::u16string Win32Worker::InstallerLogFolder() { return setup::InstallerLogFolder(); }

bool Win32Worker::CopyLogFile(const std::u16string& from, const std::u16string& to) {
    // FALSE lets the copy replace the log of an earlier failed run; with TRUE the second failure
    // would leave the old log in place.
    return CopyFileW(Wide(from), Wide(to), FALSE) != FALSE;
}

std::u16string Win32Worker::FailedActionFromLog(const std::u16string& path) { return setup::FailedActionFromLog(path); }

DWORD WINAPI InstallWorker(LPVOID context) {
    // The shell asks for COM before it starts the elevated instance.
    win32::ComApartment apartment(COINIT_APARTMENTTHREADED);
    // Locals end in reverse order, so the worker and its package hold go before the apartment.
    Win32Worker worker(setup::SystemMsiApi());
    RunInstallWorker(worker, *static_cast<setup::InstallContext*>(context));
    return 0;
}

}  // namespace setupwright
