/*
 * Gathers this machine's facts for AssessStartup, which writes the decisions into the context. The
 * policy, the installed products and the default folders are read up front, while the uninstall
 * scan is handed over as a callback and runs only if the assessment asks for it. Both registry
 * readers answer false when their key cannot be read.
 */
#include "startup_assessment_win.h"

#include "installed_products.h"
#include "msi_rules.h"
#include "product.h"
#include "startup_assessment.h"
#include "win32/owners.h"
#include "text.h"
#include "wide.h"

namespace setup {

bool ReadDisableUserInstalls(HKEY root, const wchar_t* subKey) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The type filter makes a value of another type fail like a missing one, so both count as
    // policy not set.
    const LSTATUS status = RegGetValueW(root, subKey, L"DisableUserInstalls", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS && value == 1;
}

bool UserUninstallEntryNamesProduct(HKEY root, const wchar_t* subKey) {
    win32::ScopedRegKey uninstall;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, uninstall.put()) != ERROR_SUCCESS) return false;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        // RegEnumKeyExW overwrites this with the length it found, so it must be set to the full
        // capacity again for each index.
        DWORD nameLength = 256;
        const LSTATUS status =
            RegEnumKeyExW(uninstall.get(), index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
        // A name that does not fit is skipped; any other failure would repeat at every later index.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        win32::ScopedRegKey entry;
        if (RegOpenKeyExW(uninstall.get(), name, 0, KEY_READ, entry.put()) != ERROR_SUCCESS) continue;
        wchar_t displayName[256] = {};
        // In bytes, not characters: 256 wide characters are 512 bytes. A longer display name fails
        // the read and its entry is skipped.
        DWORD size = sizeof(displayName);
        if (RegGetValueW(entry.get(), nullptr, L"DisplayName", RRF_RT_REG_SZ, nullptr, displayName, &size) !=
            ERROR_SUCCESS) {
            continue;
        }
        if (EqualsIgnoreCase(FromWide(displayName), product::kDisplayName)) return true;
    }
    return false;
}

void AssessStartupHere(InstallContext& context, const MsiApi& msi, const FolderApi& folders,
                       const StartupRegistry& registry) {
    StartupFacts facts;
    facts.disableUserInstalls = ReadDisableUserInstalls(registry.policyRoot, registry.policyKey);
    const std::vector<InstalledProduct> installed = EnumerateInstalledProducts(msi);
    facts.productVersion = product::kVersion;
    facts.allUsersDefaultDir = AllUsersDefaultDir(folders);
    facts.perUserDefaultDir = PerUserDefaultDir(folders);
    // The callbacks capture by reference, which holds because AssessStartup calls them before it
    // returns and does not store them.
    AssessStartup(
        context, installed, facts, [&](const InstalledProduct& p) { return IsEligibleForMigration(p, folders); },
        [](const std::u16string& name) { return IsValidPackageName(name); },
        [&] { return UserUninstallEntryNamesProduct(registry.uninstallRoot, registry.uninstallKey); });
}

}  // namespace setup
