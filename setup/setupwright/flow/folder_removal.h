// Removal of an old installation folder and everything in it, through handles: each entry is opened
// without following a link, checked, and deleted by its handle; a link (junction, symbolic link) is removed
// as an entry and never entered, so nothing outside the folder is deleted through it. A folder stays open
// without delete sharing while its entries are removed, so it cannot be swapped for a link meanwhile.
// Written over an entry type `E` (Win32FolderEntries is the real one):
//   e.Open(path) -> handle (invalid on failure), e.Info(handle, attributes) -> bool, e.PathIsLink(path)
//   e.List(handle, names) -> bool (through the held folder), e.MarkDeleted(handle, isLink) -> bool, e.Close(handle)
//   e.Attributes(path, error) -> bool (false with the error when the path cannot be read)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setupwright {

inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeReparsePoint = 0x400;

namespace folder_removal {

template <class E>
bool RemoveEntry(E& e, const std::u16string& path, int depth);

// Removes what the held folder holds, then the folder itself.
template <class E>
bool RemoveHeldFolder(E& e, const std::u16string& path, typename E::Handle& folder, int depth) {
    std::vector<std::u16string> names;
    if (!e.List(folder, names)) return false;
    for (const std::u16string& name : names) {
        if (!RemoveEntry(e, path + u"\\" + name, depth + 1)) return false;
    }
    return e.MarkDeleted(folder, false);
}

template <class E>
bool RemoveEntry(E& e, const std::u16string& path, int depth) {
    typename E::Handle entry = e.Open(path);
    if (!e.IsOpen(entry)) return false;
    uint32_t attributes = 0;
    bool removed = false;
    if (e.Info(entry, attributes)) {
        // Some file systems report the link flag only on the path, not on the opened handle.
        const bool link = (attributes & kAttributeReparsePoint) != 0 || e.PathIsLink(path);
        const bool folder = (attributes & kAttributeDirectory) != 0;
        constexpr int kMaxDepth = 256;
        if (folder && !link) {
            removed = depth < kMaxDepth && RemoveHeldFolder(e, path, entry, depth);
        } else {
            removed = e.MarkDeleted(entry, link);
        }
    }
    e.Close(entry);
    return removed;
}

}  // namespace folder_removal

// True when `folder` is gone afterwards: already absent (error 2 or 3), or a plain folder (no link) removed
// with all it holds.
template <class E>
bool RemoveFolderTree(E& e, const std::u16string& folder) {
    uint32_t attributes = 0;
    uint32_t error = 0;
    if (!e.Attributes(folder, attributes, error)) return error == 2 || error == 3;
    if ((attributes & kAttributeDirectory) == 0 || (attributes & kAttributeReparsePoint) != 0) return false;
    typename E::Handle top = e.Open(folder);
    if (!e.IsOpen(top)) return false;
    uint32_t held = 0;
    const bool removed = e.Info(top, held) && (held & kAttributeDirectory) != 0 &&
                         (held & kAttributeReparsePoint) == 0 && folder_removal::RemoveHeldFolder(e, folder, top, 0);
    e.Close(top);
    if (!removed) return false;
    return !e.Attributes(folder, attributes, error) && (error == 2 || error == 3);
}

}  // namespace setupwright
