#include "folder_removal_win.h"

#include "folder_removal.h"
#include "log_path_hold.h"
#include "wide.h"

namespace setupwright {

using setup::FromWide;
using setup::Wide;

std::u16string Verbatim(const std::u16string& path) {
    if (path.rfind(u"\\\\?\\", 0) == 0) return path;
    if (path.rfind(u"\\\\", 0) == 0) return u"\\\\?\\UNC\\" + path.substr(2);
    return u"\\\\?\\" + path;
}

Win32FolderEntries::Handle Win32FolderEntries::Open(const std::u16string& path) {
    // No delete sharing: while an entry is open it cannot be renamed or replaced. Backup semantics open
    // folders too; the reparse flag opens a link itself, never its target.
    return Handle(CreateFileW(Wide(Verbatim(path)),
                              DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool Win32FolderEntries::Info(Handle& handle, uint32_t& attributes) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle.get(), &info)) return false;
    attributes = info.dwFileAttributes;
    return true;
}

bool Win32FolderEntries::PathIsLink(const std::u16string& path) { return !setup::PathIsNoReparsePoint(Verbatim(path)); }

bool Win32FolderEntries::List(Handle& folder, std::vector<std::u16string>& names) {
    // Read through the held handle, never by path: what is listed is the folder that was checked.
    alignas(8) unsigned char buffer[64 * 1024];
    FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
    for (;;) {
        if (!GetFileInformationByHandleEx(folder.get(), kind, buffer, sizeof(buffer))) {
            return GetLastError() == ERROR_NO_MORE_FILES;
        }
        kind = FileFullDirectoryInfo;
        for (size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer + at);
            const std::u16string name = FromWide(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != u"." && name != u"..") names.push_back(name);
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
}

bool Win32FolderEntries::MarkDeleted(Handle& handle, bool) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof(disposition))) return true;
    if (GetLastError() != ERROR_ACCESS_DENIED) return false;
    // A read-only entry is deleted too, as a shell deletion would: clear the flag through the same handle.
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof(basic)) ||
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) {
        return false;
    }
    basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle.get(), FileBasicInfo, &basic, sizeof(basic)) &&
           SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof(disposition));
}

bool Win32FolderEntries::Attributes(const std::u16string& path, uint32_t& attributes, uint32_t& error) {
    const DWORD value = GetFileAttributesW(Wide(Verbatim(path)));
    if (value == INVALID_FILE_ATTRIBUTES) {
        error = GetLastError();
        return false;
    }
    attributes = value;
    return true;
}

bool RemoveFolderTree(const std::u16string& folder) {
    Win32FolderEntries entries;
    return RemoveFolderTree(entries, folder);
}

}  // namespace setupwright
