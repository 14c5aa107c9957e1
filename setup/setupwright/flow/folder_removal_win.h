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

// The old installation folder through Win32FolderEntries.
bool RemoveFolderTree(const std::u16string& folder);

}  // namespace setupwright
