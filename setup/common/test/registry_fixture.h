// A branded uninstall key written for a test and removed again.
#pragma once

#include <windows.h>

#include <string>

#include "product.h"
#include "wide.h"

namespace setup::test {

// Both values are written by the constructor; the destructor deletes the whole key with everything
// below it, including values that were there before.
class BrandedKeyFixture {
public:
    BrandedKeyFixture(HKEY root, const std::u16string& uninstall, const std::u16string& location) : root_(root) {
        HKEY key = nullptr;
        RegCreateKeyExW(root, Wide(BrandedUninstallKeyPath()), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        Set(key, L"UninstallString", uninstall);
        Set(key, L"InstallLocation", location);
        RegCloseKey(key);
    }
    ~BrandedKeyFixture() { RegDeleteTreeW(root_, Wide(BrandedUninstallKeyPath())); }
    BrandedKeyFixture(const BrandedKeyFixture&) = delete;
    BrandedKeyFixture& operator=(const BrandedKeyFixture&) = delete;

private:
    static void Set(HKEY key, const wchar_t* name, const std::u16string& value) {
        // The registry counts bytes and expects the terminating null to be included: "abc" is
        // stored with (3 + 1) * 2 = 8 bytes.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    }
    // Kept for the destructor; the caller's handle is never closed here.
    HKEY root_;
};

}  // namespace setup::test
