// The Win32 entries of the folder removal (folder_removal.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "win32/owners.h"

namespace setupwright {

struct Win32FolderEntries {
    using Handle = win32::ScopedHandle;

    Handle Open(const std::u16string& path);
    bool IsOpen(const Handle& handle) const { return handle.valid(); }
    bool Info(Handle& handle, uint32_t& attributes);
    bool PathIsLink(const std::u16string& path);
    bool List(Handle& folder, std::vector<std::u16string>& names);
    bool MarkDeleted(Handle& handle, bool isLink);
    void Close(Handle& handle) { handle.reset(); }
    bool Attributes(const std::u16string& path, uint32_t& attributes, uint32_t& error);
};

// Windows rewrites a Win32 path before it opens it: the last component loses trailing dots and spaces, and
// "." and ".." are resolved, so an entry named "x." would open "x" and one named ".. " the folder's parent.
// Every entry of the walk is named in the "\\?\" form, which takes each name as it stands. The folder the
// walk starts from is a full path already.
std::u16string Verbatim(const std::u16string& path);

// The old installation folder through Win32FolderEntries.
bool RemoveFolderTree(const std::u16string& folder);

}  // namespace setupwright
