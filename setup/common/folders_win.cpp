// The real lookups behind the folder rules.
#include <windows.h>
#include <shlobj.h>

#include "folders.h"
#include "wide.h"

namespace setup {
namespace {

// Must stay equal to the 260 units in folders.cpp: the rules there judge from the returned length
// alone whether the text fitted.
constexpr DWORD kPathUnits = MAX_PATH;

bool ShellFolder(int csidl, std::u16string& out) {
    wchar_t buffer[kPathUnits] = {};
    // SHGetFolderPathW takes no buffer size and expects room for MAX_PATH units.
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return false;
    out = FromWide(buffer);
    return true;
}

// The three length-returning lookups share one shape: the length the call returned, and the text when it fit.
uint32_t Fitted(DWORD length, const wchar_t* buffer, std::u16string& out) {
    // On success the length leaves out the terminating null, but when the buffer is too small it
    // is the needed size with the null. A length equal to the buffer size therefore means that
    // nothing usable was written.
    out = length < kPathUnits ? FromWide(buffer, length) : std::u16string();
    return length;
}

uint32_t Environment(const char16_t* name, std::u16string& out) {
    wchar_t buffer[kPathUnits] = {};
    // An unset variable and an empty one both return 0, which the rules reject alike.
    return Fitted(GetEnvironmentVariableW(Wide(name), buffer, kPathUnits), buffer, out);
}

uint32_t TempPath(std::u16string& out) {
    wchar_t buffer[kPathUnits] = {};
    return Fitted(GetTempPathW(kPathUnits, buffer), buffer, out);
}

uint32_t FullPath(const std::u16string& path, std::u16string& out) {
    wchar_t buffer[kPathUnits] = {};
    return Fitted(GetFullPathNameW(Wide(path), kPathUnits, buffer, nullptr), buffer, out);
}

// The order must match the members of FolderApi. The table has static storage, so the reference
// handed out stays valid.
constexpr FolderApi kSystemFolderApi{&ShellFolder, &Environment, &TempPath, &FullPath};

}  // namespace

const FolderApi& SystemFolderApi() { return kSystemFolderApi; }

bool EnsureLogFolder() {
    std::u16string folder = InstallerLogFolder();
    if (folder.empty()) return false;
    int result = SHCreateDirectoryExW(nullptr, Wide(folder), nullptr);
    // An existing folder also counts as success, so repeated calls are harmless.
    return result == ERROR_SUCCESS || result == ERROR_FILE_EXISTS || result == ERROR_ALREADY_EXISTS;
}

}  // namespace setup
