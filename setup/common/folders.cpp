/*
 * Decides install and log folders by trying lookups in a fixed order, and compares paths after
 * bringing them to one form. Every platform answer comes through the FolderApi table, so the rules
 * hold no state and can run over substitute lookups. Failure is passed on as an empty string:
 * without a local folder, the per-user and log paths built on it are empty too. Comparison and
 * scope choice both rest on NormalisePath.
 */
#include "folders.h"

#include "product.h"
#include "text.h"

namespace setup {
namespace {

constexpr uint32_t kPathUnits = 260;

// The lookups return 0 on failure and, when the buffer is too small, the size they need. Only 1 to
// 259 therefore means that the text was delivered whole.
bool FitsPathBuffer(uint32_t length) { return length >= 1 && length < kPathUnits; }

// Stopping at three units keeps the separator of a drive root such as "C:\".
void TrimTrailingSeparators(std::u16string& path) {
    while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
}

}  // namespace

std::u16string ProgramFilesFolder(const FolderApi& api) {
    std::u16string out;
    if (api.shellFolder(kCsidlProgramFilesCreate, out)) return out;
    if (FitsPathBuffer(api.environment(u"ProgramFiles", out))) return out;
    return u"C:\\Program Files";
}

std::u16string AllUsersDefaultDir(const FolderApi& api) {
    return ProgramFilesFolder(api) + u"\\" + std::u16string(product::kFolderName);
}

std::u16string ReadDrivePathVariable(const FolderApi& api, const char16_t* name) {
    std::u16string value;
    if (FitsPathBuffer(api.environment(name, value)) && IsDriveForm(value)) return value;
    return {};
}

std::u16string LocalAppDataFolder(const FolderApi& api) {
    std::u16string out;
    // A shell folder that is not in drive form is passed over like a failed lookup, and the
    // environment variables are tried next.
    if (api.shellFolder(kCsidlLocalAppDataCreate, out) && IsDriveForm(out)) return out;
    if (std::u16string local = ReadDrivePathVariable(api, u"LOCALAPPDATA"); !local.empty()) return local;
    if (std::u16string profile = ReadDrivePathVariable(api, u"USERPROFILE"); !profile.empty()) {
        return profile + u"\\AppData\\Local";
    }
    // The last resort. GetTempPathW ends its path with a backslash, which is removed because
    // callers add their own separator.
    if (FitsPathBuffer(api.tempPath(out)) && IsDriveForm(out)) {
        TrimTrailingSeparators(out);
        return out;
    }
    return {};
}

std::u16string PerUserDefaultDir(const FolderApi& api) {
    std::u16string local = LocalAppDataFolder(api);
    if (local.empty()) return {};
    return local + u"\\" + std::u16string(product::kFolderName);
}

std::u16string DefaultInstallDir(const FolderApi& api, InstallScope scope) {
    return scope == InstallScope::AllUsers ? AllUsersDefaultDir(api) : PerUserDefaultDir(api);
}

std::u16string NormalisePath(const FolderApi& api, const std::u16string& path) {
    std::u16string full;
    // Making the path full first resolves relative parts and "..", so later text comparisons see
    // the real position. "C:/Apps/x/../" ends up as "C:\Apps".
    if (!FitsPathBuffer(api.fullPath(path, full))) return {};
    for (char16_t& c : full) {
        if (c == u'/') c = u'\\';
    }
    while (full.size() > 3 && full.back() == u'\\') full.pop_back();
    return full;
}

bool SamePath(const FolderApi& api, const std::u16string& a, const std::u16string& b) {
    std::u16string na = NormalisePath(api, a);
    // Without this test two paths that both fail would compare as equal empty strings.
    if (na.empty()) return false;
    std::u16string nb = NormalisePath(api, b);
    return !nb.empty() && EqualsIgnoreCase(na, nb);
}

bool IsPathInside(const FolderApi& api, const std::u16string& path, const std::u16string& root) {
    std::u16string p = NormalisePath(api, path);
    std::u16string r = NormalisePath(api, root);
    // A path shorter than the root cannot lie inside it. This also keeps the index p[r.size()]
    // below in range, as equal lengths are answered before it is read.
    if (p.empty() || r.empty() || p.size() < r.size()) return false;
    if (!StartsWithIgnoreCase(p, r)) return false;
    // So C:\AppsX is not inside C:\Apps; a drive root (ending in "\") holds everything that starts with it.
    return p.size() == r.size() || r.back() == u'\\' || p[r.size()] == u'\\';
}

InstallScope ScopeFromPath(const FolderApi& api, const std::u16string& path) {
    // If either path cannot be normalised, the containment test is false and the result is
    // AllUsers.
    return IsPathInside(api, path, LocalAppDataFolder(api)) ? InstallScope::CurrentUser : InstallScope::AllUsers;
}

std::u16string InstallerLogFolder(const FolderApi& api) {
    std::u16string local = LocalAppDataFolder(api);
    if (local.empty()) return {};
    return local + u"\\" + LogFolderName();
}

std::u16string InstallerLogPath(const FolderApi& api, std::u16string_view fileName) {
    std::u16string folder = InstallerLogFolder(api);
    if (folder.empty()) return {};
    return folder + u"\\" + std::u16string(fileName);
}

}  // namespace setup
