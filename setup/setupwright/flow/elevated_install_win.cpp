/*
 * Binds the two ends of the elevated installation to Win32 and to the shared setup helpers. In the
 * window instance, Win32Launcher finds its own executable, starts it through the shell's "runas"
 * verb, then polls the process handle while posting progress. In the elevated instance,
 * Win32Elevated mostly forwards to setup functions and keeps the state that must last between
 * calls: the package hold, the log hold and the event switch. The templates in elevated_install.h
 * decide the order of calls; the two functions at the end pick the platform type for each side.
 */
#include "elevated_install_win.h"

#include <shellapi.h>

#include "elevated_install.h"
#include "event_log.h"
#include "folder_removal_win.h"
#include "folders.h"
#include "msi_install.h"
#include "msi_rules.h"
#include "origin_win32.h"
#include "payload.h"
#include "product.h"
#include "wide.h"

namespace setupwright {

using setup::FromWide;
using setup::Wide;

namespace {

// Anything but LocalMachine means the current user, which in the elevated process is the account
// that process runs as.
HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

}  // namespace

uint32_t Win32Launcher::OwnPath(std::u16string& path) {
    // A full buffer means the path was cut (some systems also leave it unterminated): grow and ask again.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // The returned length leaves out the terminator when the path fits and equals the buffer
        // size when it was cut, so only a strictly smaller length is a whole path.
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return GetLastError();
        if (length < buffer.size()) {
            path = FromWide(buffer.c_str(), length);
            return 0;
        }
        // The size doubles from 260 through 16640 to 33280, which is past the longest Windows
        // path; if that is still full, the loop gives up instead of growing forever.
        if (buffer.size() >= 32768) return ERROR_INSUFFICIENT_BUFFER;
        buffer.assign(buffer.size() * 2, L'\0');
    }
}

uint32_t Win32Launcher::StartElevated(const std::u16string& file, const std::u16string& parameters, HWND owner,
                                      Process& process) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The first flag makes the shell hand back a process handle, which the caller then owns; the
    // second makes the call complete its work before returning.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.hwnd = owner;
    info.lpVerb = L"runas";
    info.lpFile = Wide(file);
    info.lpParameters = Wide(parameters);
    info.nShow = SW_HIDE;
    // Cleared first so that an error left by an earlier call is not reported as the reason for
    // this failure.
    SetLastError(ERROR_SUCCESS);
    if (!ShellExecuteExW(&info)) {
        const DWORD error = GetLastError();
        // A failure without an error code (the shell showed its own box) is still a failure.
        return error != ERROR_SUCCESS ? error : setup::result::kFailure;
    }
    // The shell can succeed without giving a handle, so the caller asks HasProcess before it
    // waits.
    process.reset(info.hProcess);
    return 0;
}

// Each false lets the caller's loop raise the progress by one, from 12 up to 90: 78 time-outs of
// 400 ms, about 31 seconds, reach the cap. Nullopt ends that loop too, and the result stays 1603.
std::optional<bool> Win32Launcher::Wait(Process& process, uint32_t milliseconds) {
    const DWORD waited = WaitForSingleObject(process.get(), milliseconds);
    if (waited == WAIT_TIMEOUT) return false;
    if (waited == WAIT_OBJECT_0) return true;
    return std::nullopt;
}

// Meaningful only after Wait returned true, since a running process reports STILL_ACTIVE (259) as
// its code.
std::optional<uint32_t> Win32Launcher::ExitCode(Process& process) {
    DWORD code = setup::result::kFailure;
    if (!GetExitCodeProcess(process.get(), &code)) return std::nullopt;
    return code;
}

void Win32Launcher::PostProgress(HWND window, int percent) {
    // Posted, not sent, so the waiting loop never blocks on the window's thread.
    PostMessageW(window, setup::kProgressMessage, static_cast<WPARAM>(percent), 0);
}

bool Win32Elevated::CommandLineArguments(std::vector<std::u16string>& args) {
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (split == nullptr) return false;
    for (int i = 0; i < count; ++i) args.push_back(FromWide(split[i]));
    // The array and its strings are one allocation, freed by this single call; the arguments were
    // copied out above.
    LocalFree(split);
    return true;
}

OriginResult Win32Elevated::DetermineOwnOrigin() { return DetermineInstallOrigin(LoadAcceptedDownloadHosts()); }

// Static, because ElevatedInstallMain passes its address as a plain function pointer.
bool Win32Elevated::IsValidPackageName(std::u16string_view name) { return setup::IsValidPackageName(name); }

bool Win32Elevated::ExtractPayload(const std::u16string& name, std::u16string& tempDir, std::u16string& packagePath) {
    return setup::ExtractPayload(name, tempDir, packagePath, nullptr);
}

bool Win32Elevated::HoldAndVerifyPackage(const std::u16string& path) {
    package = setup::HoldAndVerifyPayload(path);
    return package.has_value();
}

// Runs after ReleasePackage, as the hold denies deletion. The file goes first because
// RemoveDirectoryW takes only an empty folder.
void Win32Elevated::DeletePackage(const std::u16string& path, const std::u16string& tempDir) {
    if (!path.empty()) DeleteFileW(Wide(path));
    if (!tempDir.empty()) RemoveDirectoryW(Wide(tempDir));
}

// The hold stays in the member until ReleaseLog, so it spans both the migration and the
// installation.
bool Win32Elevated::HoldLog(const std::u16string& path) {
    log = setup::LogPathHold::Acquire(path, setup::kMsiInstallLogName);
    return log.has_value();
}

void Win32Elevated::EnableLog(const std::u16string& path) {
    // Windows Installer creates and overwrites the file itself: checked once more just before.
    if (log && log->FileIsSafe()) msi.EnableLog(INSTALLLOGMODE_VERBOSE, Wide(path), INSTALLLOGATTRIBUTES_FLUSHEACHLINE);
}

// The setting applies to later Windows Installer calls of this process, so it comes before the
// migration's removals.
void Win32Elevated::SetInternalUINone() { msi.SetInternalUI(INSTALLUILEVEL_NONE, nullptr); }

std::optional<std::u16string> Win32Elevated::BuildMsiCommandLine(const std::u16string& installDir,
                                                                 bool desktopShortcut) {
    return setup::BuildMsiCommandLine(setup::InstallScope::AllUsers, installDir, desktopShortcut);
}

uint32_t Win32Elevated::InstallPackageWithRetry(const std::u16string& path, const std::u16string& commandLine,
                                                bool sameVersion) {
    return setup::InstallPackageWithRetry(msi, path, commandLine, sameVersion, false);
}

bool Win32Elevated::SaveInstallOrigin(const std::u16string& installDir, const OriginResult& origin,
                                      bool existingInstall) {
    return setupwright::SaveInstallOrigin(installDir, origin, existingInstall, "windowsApp", "production");
}

void Win32Elevated::WriteEvent(std::u16string_view text) {
    // A request without a log path never calls SetEventsAllowed, so the initial true stands and
    // events are written.
    if (eventsAllowed) setup::WriteEventLog(text);
}

std::vector<setup::InstalledProduct> Win32Elevated::EnumerateInstalledProducts() {
    return setup::EnumerateInstalledProducts(msi, codes);
}

bool Win32Elevated::IsEligibleForMigration(const setup::InstalledProduct& product) {
    return setup::IsEligibleForMigration(product);
}

uint32_t Win32Elevated::ConfigureProductEx(const std::u16string& code, int level, int state,
                                           const std::u16string& commandLine) {
    return msi.ConfigureProductEx(Wide(code), level, static_cast<INSTALLSTATE>(state), Wide(commandLine));
}

bool Win32Elevated::BrandedKeyExists(RegistryRoot root) { return setup::BrandedKeyExists(RootKey(root)); }

bool Win32Elevated::BrandedKeyBelongsTo(RegistryRoot root, const setup::InstalledProduct& product) {
    return setup::BrandedKeyBelongsTo(RootKey(root), product);
}

// Takes subkeys along, whereas RegDeleteKeyW in DeleteBrandedKey refuses a key that still has
// some. Both return the Windows error itself, 0 on success.
long Win32Elevated::DeleteBrandedTree(RegistryRoot root) {
    return RegDeleteTreeW(RootKey(root), Wide(setup::BrandedUninstallKeyPath()));
}

long Win32Elevated::DeleteBrandedKey(RegistryRoot root) {
    return RegDeleteKeyW(RootKey(root), Wide(setup::BrandedUninstallKeyPath()));
}

std::u16string Win32Elevated::NormalisePath(const std::u16string& path) { return setup::NormalisePath(path); }

// The namespace qualifier matters: the bare name would find this member and recurse without end.
bool Win32Elevated::RemoveFolderTree(const std::u16string& folder) { return setupwright::RemoveFolderTree(folder); }

uint32_t RunElevatedInstall(const setup::InstallContext& context, const std::u16string& payloadName,
                            const std::u16string& logPath) {
    Win32Launcher launcher;
    // The extra launcher argument selects the template overload.
    return RunElevatedInstall(launcher, context, payloadName, logPath, CurrentOrigin);
}

uint32_t ElevatedInstallMain() {
    Win32Elevated platform(setup::SystemMsiApi());
    return ElevatedInstallMain(platform);
}

}  // namespace setupwright
