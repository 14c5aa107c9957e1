// The policy value and the current user's uninstall registrations, read from a scratch key of the real
// registry under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "fake_msi.h"
#include "folders.h"
#include "product.h"
#include "startup_assessment_win.h"

using namespace setup;

namespace {

// Gives each test an empty tree of its own below HKEY_CURRENT_USER. The readers under test take a
// root key and a path, which is what lets them be pointed here instead of at the real policy and
// uninstall keys.
class StartupRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's keys.
        root_ = L"Software\\SetupwrightTests\\" + std::to_wstring(GetCurrentProcessId());
        // Clears what an earlier process with the same id may have left if it ended before
        // TearDown. The result is ignored because the key is normally absent.
        RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str()); }

    std::wstring Key(const std::wstring& sub) const { return root_ + L"\\" + sub; }

    void Set(const std::wstring& sub, const wchar_t* name, DWORD type, const void* data, DWORD size) {
        // RegSetKeyValueW creates the subkey when it is missing, so callers need no MakeKey first.
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Key(sub).c_str(), name, type, data, size), ERROR_SUCCESS);
    }
    void SetText(const std::wstring& sub, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
        // The registry counts bytes and expects the terminator to be included: "Tallisk" is 7
        // characters, so (7 + 1) * 2 = 16 bytes.
        Set(sub, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    // For keys that must exist without any value, which Set cannot make.
    void MakeKey(const std::wstring& sub) {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, Key(sub).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }

    std::wstring root_;
};

}  // namespace

TEST_F(StartupRegistryTest, PolicyIsSetOnlyByADwordOfOne) {
    const std::wstring policy = Key(L"Policy");
    EXPECT_FALSE(ReadDisableUserInstalls(HKEY_CURRENT_USER, policy.c_str()));  // no key
    MakeKey(L"Policy");
    EXPECT_FALSE(ReadDisableUserInstalls(HKEY_CURRENT_USER, policy.c_str()));  // no value
    struct Case {
        DWORD type;
        // Wide enough for the REG_QWORD row. The four-byte rows store its first four bytes, which
        // hold the whole number on a little-endian machine.
        ULONGLONG value;
        DWORD size;
        bool set;
    } cases[] = {
        {REG_DWORD, 1, 4, true},  {REG_DWORD, 2, 4, false},  {REG_DWORD, 0, 4, false},
        {REG_QWORD, 1, 8, false}, {REG_BINARY, 1, 4, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        SCOPED_TRACE(k.value);
        // Each row replaces the value and type of the row before. The REG_BINARY row stores the
        // same four bytes as the accepted REG_DWORD row, so the type must be checked as well as
        // the content; the row with 2 shows that being non-zero is not enough.
        Set(L"Policy", L"DisableUserInstalls", k.type, &k.value, k.size);
        EXPECT_EQ(ReadDisableUserInstalls(HKEY_CURRENT_USER, policy.c_str()), k.set);
    }
    SetText(L"Policy", L"DisableUserInstalls", L"1");
    EXPECT_FALSE(ReadDisableUserInstalls(HKEY_CURRENT_USER, policy.c_str()));
}

TEST_F(StartupRegistryTest, UninstallEntryNamingTheProduct) {
    const std::wstring uninstall = Key(L"Uninstall");
    EXPECT_FALSE(UserUninstallEntryNamesProduct(HKEY_CURRENT_USER, uninstall.c_str()));  // no key
    MakeKey(L"Uninstall");
    EXPECT_FALSE(UserUninstallEntryNamesProduct(HKEY_CURRENT_USER, uninstall.c_str()));  // no entries

    MakeKey(L"Uninstall\\Empty");
    SetText(L"Uninstall\\Other", L"DisplayName", L"Other product");
    // The whole display name has to match; the product name followed by a version does not count.
    SetText(L"Uninstall\\Prefix", L"DisplayName", L"Tallisk 0.1.94");
    SetText(L"Uninstall\\Multi", L"DisplayName", L"Tallisk\0", REG_MULTI_SZ);
    const DWORD number = 7;
    Set(L"Uninstall\\Number", L"DisplayName", REG_DWORD, &number, sizeof(number));
    SetText(L"Uninstall\\Long", L"DisplayName", std::wstring(300, L'x'));
    // One check covers the six entries made so far, so a match on any one of them fails here.
    EXPECT_FALSE(UserUninstallEntryNamesProduct(HKEY_CURRENT_USER, uninstall.c_str()));

    // Letter case does not matter; entries that cannot be read before it do not stop the scan.
    SetText(L"Uninstall\\Zz", L"DisplayName", L"TALLISK");
    // The six entries that do not match are still in place, so the scan has to get past them to
    // find this one.
    EXPECT_TRUE(UserUninstallEntryNamesProduct(HKEY_CURRENT_USER, uninstall.c_str()));
}

namespace {

setup::test::FakeInstallation Installed(std::u16string code, MSIINSTALLCONTEXT context, std::u16string version,
                                        std::u16string folder) {
    setup::test::FakeInstallation i;
    i.productCode = code;
    // Windows Installer reports no user SID for a per-machine product, and the fake follows that.
    i.userSid = context == MSIINSTALLCONTEXT_MACHINE ? u"" : u"S-1-5-21-1-2-3-1000";
    i.context = context;
    i.properties = {{u"VersionString", version}, {u"InstallLocation", folder}, {u"PackageName", u"a1b2c.msi"}};
    return i;
}

}  // namespace

// Runs the assessment through its Windows entry point: installations from the fake installer,
// folders from the real system and registry values from the scratch tree.
TEST_F(StartupRegistryTest, AssessmentOnThisMachine) {
    const std::u16string machineCode = u"{11111111-2222-3333-4444-555555555555}";
    const std::u16string userCode = u"{66666666-7777-8888-9999-000000000000}";
    // Taken from the system because it depends on the user running the test. The per-user
    // installation below must lie in exactly this folder to be migrated.
    const std::u16string perUserDefault = PerUserDefaultDir(SystemFolderApi());
    ASSERT_FALSE(perUserDefault.empty());
    const std::wstring policy = Key(L"Policy");
    const std::wstring uninstall = Key(L"Uninstall");
    // Two pairs of root key and path, first for the policy, then for the uninstall registrations.
    const setup::StartupRegistry registry{HKEY_CURRENT_USER, policy.c_str(), HKEY_CURRENT_USER, uninstall.c_str()};

    {
        // An all-users installation of this version and a per-user one in the default folder, no policy.
        setup::test::FakeMsi msi;
        // Both products are listed under one upgrade code, which is how the assessment finds them
        // as related.
        msi.related[std::u16string(product::kUpgradeCode)] = {machineCode, userCode};
        msi.installations = {
            Installed(machineCode, MSIINSTALLCONTEXT_MACHINE, u"0.1.94", u"D:\\Apps\\BrinmoorWindows\\"),
            Installed(userCode, MSIINSTALLCONTEXT_USERUNMANAGED, u"0.1.90", perUserDefault)};
        InstallContext c;
        // Must run before the second block, which writes the policy value; the scratch tree is not
        // cleared between the blocks.
        AssessStartupHere(c, msi.api(), SystemFolderApi(), registry);
        EXPECT_FALSE(c.disableUserInstalls);
        EXPECT_TRUE(c.existingInstall);
        EXPECT_EQ(c.installScope, InstallScope::AllUsers);
        // The registered location ends in a backslash, which is expected to be removed.
        EXPECT_EQ(c.installDir, u"D:\\Apps\\BrinmoorWindows");
        // Comes from the all-users installation, as the per-user one is at 0.1.90. The 0.1.94
        // above has to follow the version that the assessment compares with.
        EXPECT_TRUE(c.sameVersion);
        EXPECT_EQ(c.existingPackageName, u"a1b2c.msi");
        EXPECT_EQ(c.migrateProductCodes, std::vector<std::u16string>{userCode});
        EXPECT_FALSE(c.familyConflict);
        EXPECT_FALSE(c.settingsShown);
    }
    {
        // Nothing installed, the policy set and a user registration of the product.
        const DWORD one = 1;
        Set(L"Policy", L"DisableUserInstalls", REG_DWORD, &one, sizeof(one));
        SetText(L"Uninstall\\{abc}", L"DisplayName", L"Tallisk");
        setup::test::FakeMsi msi;
        InstallContext c;
        AssessStartupHere(c, msi.api(), SystemFolderApi(), registry);
        EXPECT_TRUE(c.disableUserInstalls);
        EXPECT_FALSE(c.existingInstall);
        // The fake installer lists no product, so this conflict can come just from the uninstall
        // entry. Its key name does not matter, its DisplayName does.
        EXPECT_TRUE(c.policyConflict);
        EXPECT_TRUE(c.settingsShown);
        EXPECT_EQ(c.installScope, InstallScope::AllUsers);
        EXPECT_EQ(c.installDir, AllUsersDefaultDir(SystemFolderApi()));
    }
}
