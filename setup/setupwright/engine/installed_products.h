// The installations of the product family that Windows Installer lists for the current user, and the
// branded uninstall key the product's package writes beside its registration.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folders.h"
#include "msi_api.h"

namespace setup {

struct InstalledProduct {
    std::u16string productCode;      // braced, as MsiEnumProductsExW gives it
    std::u16string userSid;          // empty for a per-machine installation
    std::u16string versionString;    // empty when unreadable
    std::u16string installLocation;  // trailing separators removed while longer than 3 units; empty when unreadable
    std::u16string packageName;      // empty when unreadable
    int32_t context = 0;             // MSIINSTALLCONTEXT_USERMANAGED (1), _USERUNMANAGED (2) or _MACHINE (4)
    bool legacy = false;             // found under one of the legacy upgrade codes
};

// The upgrade codes of the product family: the product's own, then the legacy ones.
struct UpgradeCodes {
    std::u16string_view current;
    std::span<const std::u16string_view> legacy;
};
// The build settings' codes.
UpgradeCodes ProductUpgradeCodes();

// Every installation related to the product's upgrade code, then to each legacy code; at most one entry per
// context and product code. Windows Installer failures only shorten the list.
std::vector<InstalledProduct> EnumerateInstalledProducts(const MsiApi& msi,
                                                         const UpgradeCodes& codes = ProductUpgradeCodes());

// MsiGetProductInfoExW into 1,040 units; empty on any failure, a longer value included.
std::u16string ReadProductProperty(const MsiApi& msi, const std::u16string& productCode, const std::u16string& userSid,
                                   int32_t context, const wchar_t* property);

// A REG_SZ value (REG_EXPAND_SZ and other types fail), up to its first zero unit; empty on any failure.
std::u16string ReadRegistryString(HKEY root, const std::u16string& subKey, const wchar_t* valueName);

// The branded key under `root` exists, its "UninstallString" holds the product code (exact, case-sensitive)
// and its "InstallLocation" is the product's folder. A folder that cannot be read matches nothing.
bool BrandedKeyBelongsTo(HKEY root, const InstalledProduct& product, const FolderApi& folders = SystemFolderApi());
bool BrandedKeyExists(HKEY root);

// A plain per-user installation in the current user's default per-user folder.
bool IsEligibleForMigration(const InstalledProduct& product, const FolderApi& folders = SystemFolderApi());

}  // namespace setup
