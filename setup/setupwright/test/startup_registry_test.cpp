// The policy value and the current user's uninstall registrations, read from a scratch key of the real
// registry under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "startup_assessment_win.h"

using namespace setup;

namespace {

// Gives each test its own scratch tree under HKEY_CURRENT_USER, named after the process id so that
// test processes running at once do not share keys. The helpers take paths relative to that tree,
// while the functions under test get the full path from Key.
class StartupRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = L"Software\\SetupwrightTests\\" + std::to_wstring(GetCurrentProcessId());
        // Process ids are reused, so a run that ended before TearDown may have left this key. The
        // result is ignored because the key is normally absent.
        RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str()); }

    std::wstring Key(const std::wstring& sub) const { return root_ + L"\\" + sub; }

    // RegSetKeyValueW creates a missing subkey, so callers need no MakeKey first. A failed
    // assertion here leaves only this helper; the test itself carries on.
    void Set(const std::wstring& sub, const wchar_t* name, DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Key(sub).c_str(), name, type, data, size), ERROR_SUCCESS);
    }
    void SetText(const std::wstring& sub, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
        // The registry counts bytes and expects the terminator included: "1" is stored as 4 bytes.
        Set(sub, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    void MakeKey(const std::wstring& sub) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key(sub).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    std::wstring root_;
};

}  // namespace

TEST_F(StartupRegistry, PolicyIsSetOnlyByADwordOfOne) {
    const std::wstring policy = Key(L"Policy");
    EXPECT_FALSE(ReadDisableUserInstalls(HKEY_CURRENT_USER, policy.c_str()));  // no key
    MakeKey(L"Policy");
    EXPECT_FALSE(ReadDisableUserInstalls(HKEY_CURRENT_USER, policy.c_str()));  // no value
    // One 64-bit field serves all the types: on little-endian Windows its first 4 bytes are the
    // DWORD, so size alone decides how much is written.
    struct Case {
        DWORD type;
        ULONGLONG value;
        DWORD size;
        bool set;
    } cases[] = {
        {REG_DWORD, 1, 4, true}, {REG_DWORD, 2, 4, false}, {REG_DWORD, 0, 4, false},
        {REG_QWORD, 1, 8, false}, {REG_BINARY, 1, 4, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        SCOPED_TRACE(k.value);
        // Each round overwrites the same value, type included, so no case sees the one before.
        Set(L"Policy", L"DisableUserInstalls", k.type, &k.value, k.size);
        EXPECT_EQ(ReadDisableUserInstalls(HKEY_CURRENT_USER, policy.c_str()), k.set);
    }
    SetText(L"Policy", L"DisableUserInstalls", L"1");
    EXPECT_FALSE(ReadDisableUserInstalls(HKEY_CURRENT_USER, policy.c_str()));
}

TEST_F(StartupRegistry, UninstallEntryNamingTheProduct) {
    const std::wstring uninstall = Key(L"Uninstall");
    EXPECT_FALSE(UserUninstallEntryNamesProduct(HKEY_CURRENT_USER, uninstall.c_str()));  // no key
    MakeKey(L"Uninstall");
    EXPECT_FALSE(UserUninstallEntryNamesProduct(HKEY_CURRENT_USER, uninstall.c_str()));  // no entries

    // Each entry misses for a reason of its own: no DisplayName, a different name, a name that
    // merely starts with the product's, a type other than REG_SZ, or a 300-character text. They
    // all stay in place for the final check.
    MakeKey(L"Uninstall\\Empty");
    SetText(L"Uninstall\\Other", L"DisplayName", L"Other product");
    SetText(L"Uninstall\\Prefix", L"DisplayName", L"Tallisk 0.1.94");
    SetText(L"Uninstall\\Multi", L"DisplayName", L"Tallisk\0", REG_MULTI_SZ);
    const DWORD number = 7;
    Set(L"Uninstall\\Number", L"DisplayName", REG_DWORD, &number, sizeof(number));
    SetText(L"Uninstall\\Long", L"DisplayName", std::wstring(300, L'x'));
    EXPECT_FALSE(UserUninstallEntryNamesProduct(HKEY_CURRENT_USER, uninstall.c_str()));

    // Letter case does not matter; entries that cannot be read before it do not stop the scan.
    SetText(L"Uninstall\\Zz", L"DisplayName", L"TALLISK");
    EXPECT_TRUE(UserUninstallEntryNamesProduct(HKEY_CURRENT_USER, uninstall.c_str()));
}
