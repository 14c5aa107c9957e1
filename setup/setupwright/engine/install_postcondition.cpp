#include "install_postcondition.h"

#include "installed_products.h"
#include "product.h"
#include "text.h"

namespace setup {

bool CheckInstallPostcondition(const MsiApi& msi, InstallScope scope, const std::u16string& installDir,
                               int32_t& currentCount, int32_t& legacyCount, int32_t& brandedCount,
                               const FolderApi& folders, const UpgradeCodes& codes) {
    currentCount = 0;
    legacyCount = 0;
    brandedCount = 0;
    const bool allUsers = scope == InstallScope::AllUsers;
    const int32_t expectedContext = allUsers ? MSIINSTALLCONTEXT_MACHINE : MSIINSTALLCONTEXT_USERUNMANAGED;
    const InstalledProduct* candidate = nullptr;
    bool candidateMatches = false;
    const std::vector<InstalledProduct> list = EnumerateInstalledProducts(msi, codes);
    for (const InstalledProduct& entry : list) {
        if (entry.legacy) {
            ++legacyCount;
            continue;
        }
        ++currentCount;
        candidate = &entry;
        candidateMatches = entry.context == expectedContext &&
                           EqualsIgnoreCase(entry.versionString, product::kVersion) &&
                           SamePath(folders, entry.installLocation, installDir);
    }
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) brandedCount += BrandedKeyExists(root) ? 1 : 0;
    if (currentCount != 1 || legacyCount != 0 || !candidateMatches || brandedCount != 1) return false;
    return BrandedKeyBelongsTo(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, *candidate, folders);
}

}  // namespace setup
