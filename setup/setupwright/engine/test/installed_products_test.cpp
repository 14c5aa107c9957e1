/*
 * Tests the listing of installed products and the decisions built on it: whether the branded
 * uninstall key belongs to an installation, whether an old one may be migrated, and whether the
 * state after a run is right. Windows Installer is a FakeMsi, whose related table maps upgrade
 * codes to product codes and whose installations hold the properties. The branded key is written
 * to the registry by BrandedKeyFixture and exists as long as that object, so the blocks around the
 * fixtures decide which keys a check sees.
 */
#include "installed_products.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_msi.h"
#include "install_postcondition.h"
#include "product.h"
#include "registry_fixture.h"
#include "test_paths.h"

namespace setup {
namespace {

using test::BrandedKeyFixture;
using test::FakeInstallation;
using test::FakeMsi;

const std::u16string kUpgrade(product::kUpgradeCode);
const std::u16string kA = u"{A0000000-0000-4000-8000-00000000000A}";
const std::u16string kB = u"{B0000000-0000-4000-8000-00000000000B}";
const std::u16string kSid = u"S-1-5-21-1-2-3-1000";

// Keeps context and SID consistent: a per-machine installation has no user SID, the others get
// kSid. Tests change single properties afterwards to make the odd cases.
FakeInstallation Installation(const std::u16string& code, MSIINSTALLCONTEXT context, const std::u16string& location,
                              const std::u16string& version = u"0.1.94") {
    FakeInstallation i;
    i.productCode = code;
    i.context = context;
    i.userSid = context == MSIINSTALLCONTEXT_MACHINE ? u"" : kSid;
    i.properties = {
        {u"VersionString", version}, {u"InstallLocation", location}, {u"PackageName", u"Tallisk-0.1.94.msi"}};
    return i;
}

// Asks the real system for the folder, so the value differs between accounts and must not be
// written out in a test.
std::u16string PerUserDefault() { return PerUserDefaultDir(SystemFolderApi()); }

TEST(EnumerateInstalledProducts, NothingInstalled) {
    FakeMsi fake;
    EXPECT_TRUE(EnumerateInstalledProducts(fake.api()).empty());
    fake.related[kUpgrade] = {kA};
    // A product is related, but the enumeration itself fails: the result is an empty list, the
    // same as with nothing installed.
    fake.enumRelatedFailure = ERROR_BAD_CONFIGURATION;
    EXPECT_TRUE(EnumerateInstalledProducts(fake.api()).empty());
}

TEST(EnumerateInstalledProducts, ContextsOrderAndProperties) {
    FakeMsi fake;
    fake.related[kUpgrade] = {kA, kA, kB};  // a related code listed twice gives no second entry
    // kA is installed in two contexts and gives two entries, so an entry stands for a product code
    // together with its context. With kB that makes three.
    fake.installations = {
        Installation(kA, MSIINSTALLCONTEXT_USERUNMANAGED, u"C:\\Apps\\BrinmoorWindows\\"),
        Installation(kA, MSIINSTALLCONTEXT_MACHINE, u"D:\\"),
        Installation(kB, MSIINSTALLCONTEXT_USERMANAGED, u"C:\\Managed\\//", u""),
    };
    // The terminating null would need one unit more. The name then reads as empty, and the product
    // is still listed.
    fake.installations[2].properties[u"PackageName"] = std::u16string(1040, u'p');  // does not fit 1,040 units
    const auto list = EnumerateInstalledProducts(fake.api());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].productCode, kA);
    EXPECT_EQ(list[0].context, MSIINSTALLCONTEXT_USERUNMANAGED);
    EXPECT_EQ(list[0].userSid, kSid);
    // Trailing separators of both kinds are cut: "C:\Managed\//" becomes "C:\Managed". The root
    // "D:\" below keeps its backslash, since "D:" alone would mean the current folder of that
    // drive.
    EXPECT_EQ(list[0].installLocation, u"C:\\Apps\\BrinmoorWindows");
    EXPECT_EQ(list[0].versionString, u"0.1.94");
    EXPECT_EQ(list[0].packageName, u"Tallisk-0.1.94.msi");
    EXPECT_EQ(list[1].context, MSIINSTALLCONTEXT_MACHINE);
    EXPECT_EQ(list[1].userSid, u"");
    EXPECT_EQ(list[1].installLocation, u"D:\\");
    EXPECT_EQ(list[2].productCode, kB);
    EXPECT_EQ(list[2].installLocation, u"C:\\Managed");
    EXPECT_EQ(list[2].packageName, u"");
    for (const auto& entry : list) EXPECT_FALSE(entry.legacy);
    // The per-machine property read passes no SID.
    EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(),
                        u"MsiGetProductInfoExW | " + kA + u" | (null) | 4 | VersionString"),
              fake.calls.end());
}

// The fake holds the legacy product first, yet the list must begin with the one under the current
// upgrade code. The order follows the upgrade codes, not the installations.
TEST(EnumerateInstalledProducts, LegacyCodesComeAfter) {
    FakeMsi fake;
    const std::u16string legacy = u"{C0000000-0000-4000-8000-00000000000C}";
    fake.related[legacy] = {kB};
    fake.related[kUpgrade] = {kA};
    fake.installations = {Installation(kB, MSIINSTALLCONTEXT_MACHINE, u"C:\\Old"),
                          Installation(kA, MSIINSTALLCONTEXT_MACHINE, u"C:\\New")};
    const std::u16string_view legacyCodes[] = {legacy};
    const auto list = EnumerateInstalledProducts(fake.api(), {kUpgrade, legacyCodes});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].productCode, kA);
    EXPECT_FALSE(list[0].legacy);
    EXPECT_EQ(list[1].productCode, kB);
    EXPECT_TRUE(list[1].legacy);
}

// Builds an entry without asking the fake, for functions that judge one product. SID, version and
// package name keep their defaults.
InstalledProduct Product(const std::u16string& code, int32_t context, const std::u16string& location) {
    InstalledProduct p;
    p.productCode = code;
    p.context = context;
    p.installLocation = location;
    return p;
}

// The key belongs to a product when root, product code and folder all fit. After one match, the
// checks change one of the three at a time. The context 2 written below is
// MSIINSTALLCONTEXT_USERUNMANAGED.
TEST(BrandedKey, BelongsTo) {
    const InstalledProduct product = Product(kA, MSIINSTALLCONTEXT_USERUNMANAGED, u"C:\\Apps\\BrinmoorWindows");
    EXPECT_FALSE(BrandedKeyBelongsTo(HKEY_CURRENT_USER, product));
    {
        // The folder differs from the product's in letter case and by a trailing backslash, and
        // must still match.
        BrandedKeyFixture key(HKEY_CURRENT_USER, u"C:\\x\\removewright.exe --product-code " + kA,
                              u"c:\\apps\\BrinmoorWindows\\");
        EXPECT_TRUE(BrandedKeyBelongsTo(HKEY_CURRENT_USER, product));
        EXPECT_FALSE(BrandedKeyBelongsTo(HKEY_LOCAL_MACHINE, product));
        EXPECT_FALSE(BrandedKeyBelongsTo(HKEY_CURRENT_USER, Product(kB, 2, u"C:\\Apps\\BrinmoorWindows")));
        EXPECT_FALSE(BrandedKeyBelongsTo(HKEY_CURRENT_USER, Product(kA, 2, u"C:\\Apps\\Other")));
    }
    {
        // The product code written in lower case does not name the installation.
        std::u16string lower = kA;
        // Lowers ASCII letters only, by adding 32; digits, braces and hyphens stay. The folder
        // matches exactly, so the code's letter case alone causes the refusal.
        for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
        BrandedKeyFixture key(HKEY_CURRENT_USER, u"removewright.exe --product-code " + lower,
                              u"C:\\Apps\\BrinmoorWindows");
        EXPECT_FALSE(BrandedKeyBelongsTo(HKEY_CURRENT_USER, product));
    }
    {
        // An unreadable folder on both sides matches nothing.
        BrandedKeyFixture key(HKEY_CURRENT_USER, u"--product-code " + kA, u"");
        // The product code fits, so only the empty folder can refuse. Two empty strings are equal,
        // and a plain comparison would accept them.
        EXPECT_FALSE(BrandedKeyBelongsTo(HKEY_CURRENT_USER, Product(kA, 2, u"")));
        EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, BrandedUninstallKeyPath(), L"InstallLocation"), u"");
        EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, BrandedUninstallKeyPath(), L"UninstallString"),
                  u"--product-code " + kA);
        // A missing value reads as an empty string, just like a stored empty one; callers cannot
        // tell them apart.
        EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, BrandedUninstallKeyPath(), L"Missing"), u"");
    }
}

TEST(ReadRegistryString, OnlyPlainStrings) {
    // Creates the key that is opened below for adding values of other types.
    BrandedKeyFixture key(HKEY_CURRENT_USER, u"u", u"l");
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Wide(BrandedUninstallKeyPath()), 0, KEY_WRITE, &raw), ERROR_SUCCESS);
    const wchar_t expand[] = L"%TEMP%";
    RegSetValueExW(raw, L"Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand), sizeof(expand));
    const DWORD number = 7;
    RegSetValueExW(raw, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    // Six units are stored, counting the inner and the final null. Reading stops at the first null
    // and gives "ab".
    const wchar_t inner[] = L"ab\0cd";
    RegSetValueExW(raw, L"Inner", 0, REG_SZ, reinterpret_cast<const BYTE*>(inner), sizeof(inner));
    RegCloseKey(raw);
    // A REG_EXPAND_SZ value is neither expanded nor returned raw; like the REG_DWORD below it
    // reads as empty.
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, BrandedUninstallKeyPath(), L"Expand"), u"");
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, BrandedUninstallKeyPath(), L"Number"), u"");
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, BrandedUninstallKeyPath(), L"Inner"), u"ab");
}

// The folder lookup fails, so there is no per-user default folder to compare with.
const FolderApi kNoFolders{
    [](int, std::u16string&) { return false; },
    [](const char16_t*, std::u16string&) -> uint32_t { return 0; },
    [](std::u16string&) -> uint32_t { return 0; },
    &test::UnchangedFullPath,
};

TEST(IsEligibleForMigration, PlainPerUserInstallationInTheDefaultFolder) {
    const std::u16string folder = PerUserDefault();
    // Without a default folder the checks below would compare with an empty path and prove
    // nothing.
    ASSERT_FALSE(folder.empty());
    std::u16string otherCase = folder;
    // Raises ASCII letters only. Together with the backslash added below, this shows that the
    // folder comparison ignores letter case and a trailing separator.
    for (char16_t& c : otherCase) c = (c >= u'a' && c <= u'z') ? c - 32 : c;
    EXPECT_TRUE(IsEligibleForMigration(Product(kA, MSIINSTALLCONTEXT_USERUNMANAGED, otherCase + u"\\")));
    // These two have the right folder and the wrong context; the third has the right context and
    // another folder. Both conditions are needed.
    EXPECT_FALSE(IsEligibleForMigration(Product(kA, MSIINSTALLCONTEXT_MACHINE, folder)));
    EXPECT_FALSE(IsEligibleForMigration(Product(kA, MSIINSTALLCONTEXT_USERMANAGED, folder)));
    EXPECT_FALSE(IsEligibleForMigration(Product(kA, MSIINSTALLCONTEXT_USERUNMANAGED, u"C:\\Apps\\BrinmoorWindows")));
    // Without a per-user default folder an unreadable location must not count as "the default folder".
    EXPECT_FALSE(IsEligibleForMigration(Product(kA, MSIINSTALLCONTEXT_USERUNMANAGED, u""), kNoFolders));
}

// Starts at -1, which no count can be. One object serves many calls, so a count tells only about
// the latest Check.
struct Counts {
    int32_t current = -1, legacy = -1, branded = -1;
};

// Runs the check on the fake installer but with the system's real folders and the registry. The
// codes can be replaced to bring in a legacy upgrade code.
bool Check(FakeMsi& fake, InstallScope scope, const std::u16string& folder, Counts& counts,
           const UpgradeCodes& codes = ProductUpgradeCodes()) {
    return CheckInstallPostcondition(fake.api(), scope, folder, counts.current, counts.legacy, counts.branded,
                                     SystemFolderApi(), codes);
}

// Starts from a state that passes and spoils one thing at a time. All steps share one fake, so
// each change must be undone before the next, or a later refusal would have two causes.
TEST(CheckInstallPostcondition, Cases) {
    const std::u16string machineDir = u"C:\\Program Files\\BrinmoorWindows";
    const std::u16string uninstall = u"removewright.exe --product-code " + kA;
    FakeMsi fake;
    fake.related[kUpgrade] = {kA};
    Counts counts;
    {
        // Holds: one per-machine installation of this version in the chosen folder (other letter case), one key.
        fake.installations = {Installation(kA, MSIINSTALLCONTEXT_MACHINE, machineDir + u"\\")};
        BrandedKeyFixture key(HKEY_LOCAL_MACHINE, uninstall, machineDir);
        EXPECT_TRUE(Check(fake, InstallScope::AllUsers, u"c:\\program files\\BrinmoorWindows", counts));
        EXPECT_EQ(counts.current, 1);
        EXPECT_EQ(counts.legacy, 0);
        EXPECT_EQ(counts.branded, 1);
        // Registered in another folder than the chosen one.
        EXPECT_FALSE(Check(fake, InstallScope::AllUsers, u"D:\\Elsewhere", counts));
        // The installation is still counted in the wrong folder: the counts describe what is
        // installed, and the result also weighs folder, scope and version.
        EXPECT_EQ(counts.current, 1);
        // Another version, another context.
        EXPECT_FALSE(Check(fake, InstallScope::CurrentUser, machineDir, counts));
        fake.installations[0].properties[u"VersionString"] = u"0.1.93";
        EXPECT_FALSE(Check(fake, InstallScope::AllUsers, machineDir, counts));
        fake.installations[0].properties[u"VersionString"] = u"0.1.94";
        // The user's old per-user installation remained.
        fake.related[kUpgrade] = {u"{B0000000-0000-4000-8000-00000000000B}", kA};
        fake.installations.push_back(Installation(kB, MSIINSTALLCONTEXT_USERUNMANAGED, PerUserDefault(), u"0.1.90"));
        EXPECT_FALSE(Check(fake, InstallScope::AllUsers, machineDir, counts));
        EXPECT_EQ(counts.current, 2);
        // Both halves are taken back, the relation and the installation.
        fake.related[kUpgrade] = {kA};
        fake.installations.pop_back();
        // An installation under a legacy upgrade code remained.
        const std::u16string legacy = u"{C0000000-0000-4000-8000-00000000000C}";
        const std::u16string_view legacyCodes[] = {legacy};
        fake.related[legacy] = {kB};
        fake.installations.push_back(Installation(kB, MSIINSTALLCONTEXT_MACHINE, u"C:\\Old", u"0.0.9"));
        // The new installation is right and counted once; the one legacy entry is enough to
        // refuse.
        EXPECT_FALSE(Check(fake, InstallScope::AllUsers, machineDir, counts, {kUpgrade, legacyCodes}));
        EXPECT_EQ(counts.current, 1);
        EXPECT_EQ(counts.legacy, 1);
        // The product's own upgrade codes do not include this legacy code, so the same leftover
        // goes unseen and the check passes.
        EXPECT_TRUE(Check(fake, InstallScope::AllUsers, machineDir, counts)) << "no legacy code: not listed";
        fake.related.erase(legacy);
        fake.installations.pop_back();
        {
            // A stale key under the other root beside the new one.
            BrandedKeyFixture stale(HKEY_CURRENT_USER, uninstall, machineDir);
            EXPECT_FALSE(Check(fake, InstallScope::AllUsers, machineDir, counts));
            // Keys under both roots are counted, one for each. The extra key makes the check fail
            // although the right one is present; it goes away with the inner block.
            EXPECT_EQ(counts.branded, 2);
        }
        // An unreadable folder: no match, whatever was chosen.
        fake.installations[0].properties.erase(u"InstallLocation");
        // Location and chosen folder are both empty here, and equal empty strings must not count
        // as the same folder.
        EXPECT_FALSE(Check(fake, InstallScope::AllUsers, u"", counts));
    }
    {
        // The key only under the root of the other scope.
        fake.installations = {Installation(kA, MSIINSTALLCONTEXT_MACHINE, machineDir)};
        BrandedKeyFixture key(HKEY_CURRENT_USER, uninstall, machineDir);
        EXPECT_FALSE(Check(fake, InstallScope::AllUsers, machineDir, counts));
        // The count is 1, as in the passing case, but the key lies under HKEY_CURRENT_USER while
        // AllUsers needs HKEY_LOCAL_MACHINE. The count alone does not decide.
        EXPECT_EQ(counts.branded, 1);
    }
    // No key at all.
    EXPECT_FALSE(Check(fake, InstallScope::AllUsers, machineDir, counts));
    EXPECT_EQ(counts.branded, 0);
    // Nothing installed.
    fake.installations.clear();
    EXPECT_FALSE(Check(fake, InstallScope::AllUsers, machineDir, counts));
    EXPECT_EQ(counts.current, 0);
}

}  // namespace
}  // namespace setup
