// Removal of older per-user installations before an all-users installation, in the elevated instance. A
// removal is complete only when Windows Installer no longer lists the product, its branded uninstall key is
// gone from the installation's registry root and its old folder no longer exists. The steps are written over a
// platform type `P` (migration_win.h has the real one; the tests bring their own):
//   p.EnumerateInstalledProducts() -> list of products with productCode, context and installLocation
//   p.IsEligibleForMigration(product), p.ConfigureProductEx(code, level, state, commandLine) -> result
//   p.BrandedKeyExists(root), p.BrandedKeyBelongsTo(root, product), p.DeleteBrandedTree(root),
//   p.DeleteBrandedKey(root) -> registry result, p.NormalisePath(path), p.RemoveFolderTree(folder) -> bool
//   p.WriteEvent(text)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setupwright {

inline constexpr int32_t kContextUserUnmanaged = 2;  // MSIINSTALLCONTEXT_USERUNMANAGED
inline constexpr int32_t kContextMachine = 4;        // MSIINSTALLCONTEXT_MACHINE
inline constexpr int kInstallStateAbsent = 2;        // INSTALLSTATE_ABSENT

enum class RegistryRoot { CurrentUser, LocalMachine };

// 38 units: "{", hexadecimal digits with "-" at 9, 14, 19 and 24, "}". Either letter case.
bool IsBracedProductCode(std::u16string_view text);

// "event=<name> product_code=<code>", the code as received.
std::u16string MigrationEvent(std::u16string_view name, std::u16string_view code);
std::u16string MigrationFailedEvent(std::u16string_view code, uint32_t msiResult);

namespace migration {
constexpr uint32_t kBadCode = 87;
constexpr uint32_t kFailure = 1603;
constexpr bool IsRemoved(uint32_t r) { return r == 0 || r == 1605 || r == 1641 || r == 3010; }
constexpr bool IsRegistryGone(long status) { return status == 0 || status == 2; }  // ERROR_FILE_NOT_FOUND
bool SameCode(std::u16string_view a, std::u16string_view b);
}  // namespace migration

// Removes the old installation folder of an eligible product; nothing is deleted through a link.
template <class P, class Product>
bool RemoveOldInstallFolder(P& p, const Product& product) {
    if (!p.IsEligibleForMigration(product)) return false;
    return p.RemoveFolderTree(p.NormalisePath(product.installLocation));
}

// 0 when every code was handled, else the code of the first failure; nothing is rolled back.
template <class P>
uint32_t RemoveMigratedProducts(P& p, const std::vector<std::u16string>& codes) {
    for (const std::u16string& code : codes) {
        if (!IsBracedProductCode(code)) return migration::kBadCode;
        auto listed = p.EnumerateInstalledProducts();
        size_t count = 0;
        size_t found = 0;
        for (size_t i = 0; i < listed.size(); ++i) {
            if (migration::SameCode(listed[i].productCode, code)) {
                if (count++ == 0) found = i;
            }
        }
        if (count == 0) continue;  // not installed (any more): nothing to do, no event
        if (count > 1) return migration::kFailure;
        const auto product = listed[found];
        if (!p.IsEligibleForMigration(product)) return migration::kFailure;

        p.WriteEvent(MigrationEvent(u"migration_remove_started", code));
        const uint32_t r = p.ConfigureProductEx(code, 0, kInstallStateAbsent, u"REBOOT=ReallySuppress");
        if (!migration::IsRemoved(r)) {
            p.WriteEvent(MigrationFailedEvent(code, r));
            return r;
        }
        for (const auto& entry : p.EnumerateInstalledProducts()) {
            if (migration::SameCode(entry.productCode, code)) {
                p.WriteEvent(MigrationEvent(u"migration_remove_postcondition_failed", code));
                return migration::kFailure;
            }
        }

        const RegistryRoot root =
            product.context == kContextMachine ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
        bool cleaned = true;
        if (p.BrandedKeyExists(root)) {
            // A branded key of another installation stays where it is.
            cleaned = p.BrandedKeyBelongsTo(root, product) && migration::IsRegistryGone(p.DeleteBrandedTree(root)) &&
                      migration::IsRegistryGone(p.DeleteBrandedKey(root));
        }
        if (cleaned) cleaned = RemoveOldInstallFolder(p, product);
        if (!cleaned) {
            p.WriteEvent(MigrationEvent(u"migration_orphan_cleanup_failed", code));
            return migration::kFailure;
        }
        p.WriteEvent(MigrationEvent(u"migration_remove_completed", code));
    }
    return 0;
}

}  // namespace setupwright
