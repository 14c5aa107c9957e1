// What the window instance decides before its window exists: which installation of the product family it
// continues, in which scope and folder, whether the run is a same-version reinstall, which older per-user
// installations an all-users run removes first, and which conflicts refuse the install. A pure function
// of what start-up has read; the registry and the installer database are read by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install_context.h"
#include "text.h"

namespace setup {

// Windows Installer install contexts of an installation.
inline constexpr int32_t kContextUserManaged = 1;
inline constexpr int32_t kContextUserUnmanaged = 2;
inline constexpr int32_t kContextMachine = 4;

struct StartupFacts {
    bool disableUserInstalls = false;  // the installer policy value is 1
    std::u16string_view productVersion;
    std::u16string allUsersDefaultDir;
    std::u16string perUserDefaultDir;
};

// Lower is preferred: current before legacy, all users before any other context.
template <class Product>
int InstallationRank(const Product& product) {
    return (product.legacy ? 1 : 0) + (product.context == kContextMachine ? 0 : 2);
}

// Fills the start-up fields of `context` from the installations found (in enumeration order).
// `eligibleForMigration(product)`: a per-user installation in the default per-user folder;
// `validPackageName(name)`: a cached package name that may be reused;
// `userUninstallEntryExists()`: the current user's uninstall registrations carry the product's name; asked
// only under the policy when no per-user installation was chosen.
template <class Product, class Eligible, class ValidPackageName, class UninstallScan>
void AssessStartup(InstallContext& context, const std::vector<Product>& installed, const StartupFacts& facts,
                   Eligible&& eligibleForMigration, ValidPackageName&& validPackageName,
                   UninstallScan&& userUninstallEntryExists) {
    context.disableUserInstalls = facts.disableUserInstalls;
    context.familyConflict = false;
    const Product* chosen = nullptr;
    for (const Product& product : installed) {
        if (chosen == nullptr || InstallationRank(product) < InstallationRank(*chosen)) chosen = &product;
    }
    context.existingInstall = chosen != nullptr;
    const bool chosenAllUsers = chosen != nullptr && chosen->context == kContextMachine;
    if (chosen != nullptr) {
        // One product code registered in two contexts cannot be reconciled.
        for (std::size_t i = 0; i < installed.size(); ++i) {
            for (std::size_t j = i + 1; j < installed.size(); ++j) {
                if (installed[i].context != installed[j].context &&
                    EqualsIgnoreCase(installed[i].productCode, installed[j].productCode)) {
                    context.familyConflict = true;
                }
            }
        }
        context.scopeLocked = true;
        context.installScope = chosenAllUsers ? InstallScope::AllUsers : InstallScope::CurrentUser;
        context.sameVersion = !chosen->legacy && !chosen->versionString.empty() &&
                              EqualsIgnoreCase(chosen->versionString, facts.productVersion);
        if (!chosen->installLocation.empty()) context.installDir = chosen->installLocation;
        if (validPackageName(chosen->packageName)) context.existingPackageName = chosen->packageName;
        for (const Product& product : installed) {
            if (product.context == chosen->context) continue;
            if (chosenAllUsers && eligibleForMigration(product)) {
                context.migrateProductCodes.push_back(product.productCode);
            } else {
                context.familyConflict = true;
            }
        }
    }
    if (facts.disableUserInstalls) {
        context.policyConflict = (context.existingInstall && !chosenAllUsers) ? true : bool(userUninstallEntryExists());
        context.installScope = InstallScope::AllUsers;
        context.scopeLocked = true;
        context.settingsShown = true;
        if (!context.policyConflict && !context.existingInstall) context.installDir = facts.allUsersDefaultDir;
    }
    if (context.installDir.empty()) {
        context.installDir =
            context.installScope == InstallScope::AllUsers ? facts.allUsersDefaultDir : facts.perUserDefaultDir;
    }
}

}  // namespace setup
