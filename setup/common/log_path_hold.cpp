/*
 * Checks and holds the one log file a second instance may write or delete. Acquire tests the
 * path's form first, then opens the log folder without delete sharing, then inspects the file.
 * Holding the folder first matters, because the file check is worth little if the folder above it
 * can still be exchanged. The open folder handle moves into the returned object, and FileIsSafe
 * and DeleteChecked later open the file afresh by path under it.
 */
#include "log_path_hold.h"

#include "log_path_rule.h"
#include "wide.h"

namespace setup {
namespace {

bool Information(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileInformationByHandle(handle, &info) != FALSE;
}

// Opens the file itself (never a link's target) for `access`; an absent file gives an invalid handle with
// ERROR_FILE_NOT_FOUND.
win32::ScopedHandle OpenUnfollowed(const std::u16string& path, DWORD access) {
    return win32::ScopedHandle(CreateFileW(Wide(path), access | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// A missing folder gives ERROR_PATH_NOT_FOUND and a refused open ERROR_ACCESS_DENIED; neither
// counts as an absent file, so the callers answer false for them.
bool IsAbsent(DWORD error) { return error == ERROR_FILE_NOT_FOUND; }

}  // namespace

bool PathIsNoReparsePoint(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

win32::ScopedHandle OpenUnlinkedFolder(const std::u16string& folder) {
    if (!PathIsNoReparsePoint(folder)) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return win32::ScopedHandle();
    }
    // Read access so that the missing delete sharing binds other openers.
    win32::ScopedHandle handle(CreateFileW(Wide(folder), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                           nullptr));
    if (!handle) return handle;
    BY_HANDLE_FILE_INFORMATION info;
    if (!Information(handle.get(), info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // The handle is closed before the error is set, so that closing it cannot replace the code
        // the caller reads.
        handle.reset();
        SetLastError(ERROR_CANT_ACCESS_FILE);
    }
    return handle;
}

bool IsPlainSingleLinkFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    return Information(file, info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           info.nNumberOfLinks == 1;
}

std::optional<LogPathHold> LogPathHold::Acquire(const std::u16string& path, std::u16string_view fileName) {
    if (!IsSafeLogPathForm(path, fileName)) return std::nullopt;
    // The form rule accepts an empty path, and there is no folder to open for it; the hold then
    // carries an invalid handle.
    if (path.empty()) return LogPathHold(std::u16string(), win32::ScopedHandle());
    // The form rule has required a "\" before the file name, so a separator is found:
    // "C:\Logs\a.log" would give the folder "C:\Logs".
    const size_t slash = path.find_last_of(u"\\/");
    win32::ScopedHandle folder = OpenUnlinkedFolder(path.substr(0, slash));
    if (!folder) return std::nullopt;
    LogPathHold hold(path, std::move(folder));
    if (!hold.FileIsSafe()) return std::nullopt;
    return hold;
}

bool LogPathHold::FileIsSafe() const {
    if (path_.empty()) return true;
    // Access 0 leaves just FILE_READ_ATTRIBUTES, enough for the checks.
    win32::ScopedHandle file = OpenUnfollowed(path_, 0);
    if (!file) return IsAbsent(GetLastError());
    return IsPlainSingleLinkFile(file.get()) && PathIsNoReparsePoint(path_);
}

bool LogPathHold::DeleteChecked() const {
    if (path_.empty()) return true;
    win32::ScopedHandle file = OpenUnfollowed(path_, DELETE);
    if (!file) return IsAbsent(GetLastError());
    if (!IsPlainSingleLinkFile(file.get()) || !PathIsNoReparsePoint(path_)) return false;
    // The deletion is set on the handle that was checked, not by path, so it hits the same file
    // even if the name now leads elsewhere.
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

}  // namespace setup
