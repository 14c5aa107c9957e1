/*
 * Checks that system libraries are taken from the Windows system folder, first through
 * LoadSystemLibrary and then through the Windows Installer table. Both tests ask Windows where the
 * loaded module lies and compare that path with SystemFolder.
 */
#include "system_library.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "msi_api.h"

namespace setup {
namespace {

std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

// The backslash belongs to the prefix, so a sibling folder whose name merely starts the same does
// not match. A further backslash after the prefix means a subfolder, which is refused too.
bool InSystemFolder(const std::wstring& path) {
    const std::wstring folder = SystemFolder() + L"\\";
    return !folder.empty() && _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) == 0 &&
           path.find(L'\\', folder.size()) == std::wstring::npos;
}

TEST(SystemLibrary, LoadsFromTheSystemFolderOnly) {
    HMODULE version = LoadSystemLibrary(L"version.dll");
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(InSystemFolder(ModulePath(version)));
    EXPECT_NE(ProcAddress<FARPROC>(version, "GetFileVersionInfoSizeW"), nullptr);
    FreeLibrary(version);
    EXPECT_EQ(LoadSystemLibrary(L"no-such-library-here.dll"), nullptr);
}

TEST(MsiApi, TheSystemTableComesFromTheSystemFolder) {
    ASSERT_TRUE(SystemMsiApiLoaded());
    // GetModuleHandleW adds no reference, so this handle is not freed, unlike the one in the test
    // above.
    HMODULE msi = GetModuleHandleW(L"msi.dll");
    ASSERT_NE(msi, nullptr);
    EXPECT_TRUE(InSystemFolder(ModulePath(msi)));
    // A product nobody installed: the real service answers, not the stand-in for a missing one.
    DWORD length = 0;
    EXPECT_EQ(
        SystemMsiApi().GetProductInfo(L"{00000000-0000-0000-0000-000000000001}", L"VersionString", nullptr, &length),
        static_cast<UINT>(ERROR_UNKNOWN_PRODUCT));
}

}  // namespace
}  // namespace setup
