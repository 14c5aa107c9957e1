// Install folders and path rules: where the system folders are, the default install folders, path
// normalisation and containment, and the installer log folder. The rules are plain functions over a table
// of the four platform lookups they need; on Windows the real table is SystemFolderApi() (folders_win.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "install_scope.h"

namespace setup {

struct FolderApi {
    // SHGetFolderPathW(no window, csidl, no token, SHGFP_TYPE_CURRENT) into 260 units: true and the text on
    // success. `csidl` carries CSIDL_FLAG_CREATE.
    bool (*shellFolder)(int csidl, std::u16string& out);
    // GetEnvironmentVariableW into 260 units: the length it returned; `out` is the value when it fits.
    uint32_t (*environment)(const char16_t* name, std::u16string& out);
    // GetTempPathW into 260 units: the length it returned; `out` is the path when it fits.
    uint32_t (*tempPath)(std::u16string& out);
    // GetFullPathNameW into 260 units: the length it returned; `out` is the path when it fits.
    uint32_t (*fullPath)(const std::u16string& path, std::u16string& out);
};

constexpr int kCsidlProgramFilesCreate = 0x8026;  // CSIDL_PROGRAM_FILES | CSIDL_FLAG_CREATE
constexpr int kCsidlLocalAppDataCreate = 0x801C;  // CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE

// Never empty: the shell folder, else %ProgramFiles% (unchecked), else "C:\Program Files".
std::u16string ProgramFilesFolder(const FolderApi& api);
std::u16string AllUsersDefaultDir(const FolderApi& api);
// The shell folder in drive form, else %LOCALAPPDATA%, %USERPROFILE%\AppData\Local, the temporary folder
// (all in drive form), else empty.
std::u16string LocalAppDataFolder(const FolderApi& api);
std::u16string PerUserDefaultDir(const FolderApi& api);
std::u16string DefaultInstallDir(const FolderApi& api, InstallScope scope);
// The variable's value when it is 1 to 259 units in drive form, else empty.
std::u16string ReadDrivePathVariable(const FolderApi& api, const char16_t* name);
// The full path with "/" turned into "\" and no trailing backslash (a drive root keeps it); empty when the
// path cannot be formed.
std::u16string NormalisePath(const FolderApi& api, const std::u16string& path);
// Both paths normalise to the same non-empty path, ignoring A-Z case. A path that cannot be formed equals
// nothing, not even another such path.
bool SamePath(const FolderApi& api, const std::u16string& a, const std::u16string& b);
bool IsPathInside(const FolderApi& api, const std::u16string& path, const std::u16string& root);
// CurrentUser when the path lies inside the local application data folder, else AllUsers.
InstallScope ScopeFromPath(const FolderApi& api, const std::u16string& path);

// The local application data folder + "\" + the log folder name; empty without a local application data folder.
std::u16string InstallerLogFolder(const FolderApi& api);
// The log folder + "\" + `fileName`, or empty.
std::u16string InstallerLogPath(const FolderApi& api, std::u16string_view fileName);

#ifdef _WIN32
// The same rules over the machine's own lookups.
const FolderApi& SystemFolderApi();
inline std::u16string ProgramFilesFolder() { return ProgramFilesFolder(SystemFolderApi()); }
inline std::u16string AllUsersDefaultDir() { return AllUsersDefaultDir(SystemFolderApi()); }
inline std::u16string LocalAppDataFolder() { return LocalAppDataFolder(SystemFolderApi()); }
inline std::u16string PerUserDefaultDir() { return PerUserDefaultDir(SystemFolderApi()); }
inline std::u16string DefaultInstallDir(InstallScope scope) { return DefaultInstallDir(SystemFolderApi(), scope); }
inline std::u16string ReadDrivePathVariable(const char16_t* name) {
    return ReadDrivePathVariable(SystemFolderApi(), name);
}
inline std::u16string NormalisePath(const std::u16string& path) { return NormalisePath(SystemFolderApi(), path); }
inline bool SamePath(const std::u16string& a, const std::u16string& b) { return SamePath(SystemFolderApi(), a, b); }
inline bool IsPathInside(const std::u16string& path, const std::u16string& root) {
    return IsPathInside(SystemFolderApi(), path, root);
}
inline InstallScope ScopeFromPath(const std::u16string& path) { return ScopeFromPath(SystemFolderApi(), path); }
inline std::u16string InstallerLogFolder() { return InstallerLogFolder(SystemFolderApi()); }
inline std::u16string InstallerLogPath(std::u16string_view fileName) {
    return InstallerLogPath(SystemFolderApi(), fileName);
}
// SHCreateDirectoryExW of `folder` with its missing parents: true when it is a folder afterwards (made now,
// or there already); false for an empty path and when something other than a folder has its name.
bool EnsureFolder(const std::u16string& folder);
// EnsureFolder of the installer log folder.
bool EnsureLogFolder();
#endif

#ifdef _WIN32
// The temporary folder whole, as GetTempPathW gives it (asked again with the size it names when 260 units
// are too few); empty with the thread's last error set when it cannot be read.
std::u16string SystemTempFolder();
#endif

}  // namespace setup
