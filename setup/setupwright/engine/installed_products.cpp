#include "installed_products.h"

#include "product.h"
#include "text.h"
#include "wide.h"
#include "win32/owners.h"

namespace setup {
namespace {

constexpr DWORD kCodeUnits = 39;
constexpr DWORD kSidUnits = 256;
constexpr DWORD kPropertyUnits = 1040;

void AppendInstallations(const MsiApi& msi, const std::u16string& related, bool legacy,
                         std::vector<InstalledProduct>& list) {
    for (DWORD j = 0;; ++j) {
        wchar_t code[kCodeUnits] = {};
        wchar_t sid[kSidUnits] = {};
        DWORD sidUnits = kSidUnits;
        MSIINSTALLCONTEXT context = MSIINSTALLCONTEXT_NONE;
        if (msi.EnumProductsEx(Wide(related), nullptr, MSIINSTALLCONTEXT_ALL, j, code, &context, sid, &sidUnits) !=
            ERROR_SUCCESS) {
            return;
        }
        InstalledProduct product;
        product.productCode = FromWide(code);
        product.userSid = FromWide(sid);
        product.context = static_cast<int32_t>(context);
        product.legacy = legacy;
        product.versionString =
            ReadProductProperty(msi, product.productCode, product.userSid, product.context, L"VersionString");
        product.installLocation =
            ReadProductProperty(msi, product.productCode, product.userSid, product.context, L"InstallLocation");
        while (product.installLocation.size() > 3 &&
               (product.installLocation.back() == u'\\' || product.installLocation.back() == u'/')) {
            product.installLocation.pop_back();
        }
        product.packageName =
            ReadProductProperty(msi, product.productCode, product.userSid, product.context, L"PackageName");
        bool known = false;
        for (const InstalledProduct& entry : list) {
            known =
                known || (entry.context == product.context && EqualsIgnoreCase(entry.productCode, product.productCode));
        }
        if (!known) list.push_back(std::move(product));
    }
}

void AppendRelated(const MsiApi& msi, std::u16string_view upgradeCode, bool legacy,
                   std::vector<InstalledProduct>& list) {
    const std::u16string upgrade(upgradeCode);
    for (DWORD i = 0;; ++i) {
        wchar_t related[kCodeUnits] = {};
        if (msi.EnumRelatedProducts(Wide(upgrade), 0, i, related) != ERROR_SUCCESS) return;
        AppendInstallations(msi, FromWide(related), legacy, list);
    }
}

}  // namespace

UpgradeCodes ProductUpgradeCodes() {
    return {product::kUpgradeCode,
            std::span<const std::u16string_view>(product::kLegacyUpgradeCodes, product::kLegacyUpgradeCodeCount)};
}

std::vector<InstalledProduct> EnumerateInstalledProducts(const MsiApi& msi, const UpgradeCodes& codes) {
    std::vector<InstalledProduct> list;
    AppendRelated(msi, codes.current, false, list);
    for (std::u16string_view legacy : codes.legacy) AppendRelated(msi, legacy, true, list);
    return list;
}

std::u16string ReadProductProperty(const MsiApi& msi, const std::u16string& productCode, const std::u16string& userSid,
                                   int32_t context, const wchar_t* property) {
    std::wstring value(kPropertyUnits, L'\0');
    DWORD units = kPropertyUnits;
    const UINT result = msi.GetProductInfoEx(Wide(productCode), userSid.empty() ? nullptr : Wide(userSid),
                                             static_cast<MSIINSTALLCONTEXT>(context), property, value.data(), &units);
    if (result != ERROR_SUCCESS || units >= kPropertyUnits) return {};
    return FromWide(value.c_str(), units);
}

std::u16string ReadRegistryString(HKEY root, const std::u16string& subKey, const wchar_t* valueName) {
    // Without RRF_NOEXPAND a REG_EXPAND_SZ value would be expanded and pass as REG_SZ.
    constexpr DWORD kPlainString = RRF_RT_REG_SZ | RRF_NOEXPAND;
    DWORD bytes = 0;
    if (RegGetValueW(root, Wide(subKey), valueName, kPlainString, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
        bytes < 2) {
        return {};
    }
    bytes &= ~DWORD{1};
    std::u16string value(bytes / 2, u'\0');
    if (RegGetValueW(root, Wide(subKey), valueName, kPlainString, nullptr, value.data(), &bytes) != ERROR_SUCCESS) {
        return {};
    }
    value.resize(value.find(u'\0') == std::u16string::npos ? value.size() : value.find(u'\0'));
    return value;
}

bool BrandedKeyExists(HKEY root) {
    win32::ScopedRegKey key;
    return RegOpenKeyExW(root, Wide(BrandedUninstallKeyPath()), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

bool BrandedKeyBelongsTo(HKEY root, const InstalledProduct& product, const FolderApi& folders) {
    if (!BrandedKeyExists(root)) return false;
    const std::u16string& path = BrandedUninstallKeyPath();
    const std::u16string uninstall = ReadRegistryString(root, path, L"UninstallString");
    const std::u16string location = ReadRegistryString(root, path, L"InstallLocation");
    if (uninstall.find(product.productCode) == std::u16string::npos) return false;
    return SamePath(folders, product.installLocation, location);
}

bool IsEligibleForMigration(const InstalledProduct& product, const FolderApi& folders) {
    return product.context == MSIINSTALLCONTEXT_USERUNMANAGED &&
           SamePath(folders, product.installLocation, PerUserDefaultDir(folders));
}

}  // namespace setup
