// Log paths a second instance writes or deletes on behalf of the user who started it. A path is held only
// when it passes IsSafeLogPathForm and its folder and file are no reparse points (junctions, symbolic links)
// and the file, when it exists, has one link; while held, the folder stays open without delete sharing, so it
// cannot be renamed, removed or swapped for a link. What stays open: Windows Installer opens its log by path
// itself (MsiEnableLogW), so the file can still be replaced between the last check and that open.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "win32/owners.h"

namespace setup {

// The path's own attributes (a link's, not its target's) carry no reparse point; true for an absent path.
// Checked beside the handle's attributes, which Wine reports without the reparse flag.
bool PathIsNoReparsePoint(const std::u16string& path);
// Opens an existing folder that is no reparse point, sharing read and write but not delete. Invalid on
// failure (a link: ERROR_CANT_ACCESS_FILE).
win32::ScopedHandle OpenUnlinkedFolder(const std::u16string& folder);
// The handle's file is a plain file (no folder, no reparse point) with exactly one link.
bool IsPlainSingleLinkFile(HANDLE file);

class LogPathHold {
public:
    // nullopt when the path is refused. An empty path is held as "no log".
    static std::optional<LogPathHold> Acquire(const std::u16string& path, std::u16string_view fileName);

    const std::u16string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    // The file is absent, or a plain file with one link (checked again: it may have changed since).
    bool FileIsSafe() const;
    // Deletes the file through a handle that passed the checks; true when it is gone (or was never there).
    bool DeleteChecked() const;

private:
    LogPathHold(std::u16string path, win32::ScopedHandle folder) : path_(std::move(path)), folder_(std::move(folder)) {}

    std::u16string path_;
    win32::ScopedHandle folder_;
};

}  // namespace setup
