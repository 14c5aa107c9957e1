// The end state after Windows Installer reported success: exactly one current installation, in the scope's
// context, of this version, in the chosen folder, no legacy installation, and exactly one branded key, under
// the scope's root, belonging to it.
#pragma once

#include <cstdint>
#include <string>

#include "folders.h"
#include "install_scope.h"
#include "installed_products.h"
#include "msi_api.h"

namespace setup {

// The three counts are set on every call, also when the check holds.
bool CheckInstallPostcondition(const MsiApi& msi, InstallScope scope, const std::u16string& installDir,
                               int32_t& currentCount, int32_t& legacyCount, int32_t& brandedCount,
                               const FolderApi& folders = SystemFolderApi(),
                               const UpgradeCodes& codes = ProductUpgradeCodes());

}  // namespace setup
