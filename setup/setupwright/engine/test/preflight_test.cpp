#include "preflight.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_paths.h"
#include "wide.h"

namespace setup {
namespace {

std::u16string TempFolder(const char16_t* name) { return test::TestTempPath(u"preflight", name); }

// Files in a folder other than "." and "..".
int Entries(const std::u16string& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Wide(folder + u"\\*"), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        const std::wstring name = data.cFileName;
        count += name != L"." && name != L"..";
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

class Preflight : public ::testing::Test {
protected:
    bool Run(const PreflightFileApi& files = SystemPreflightFileApi()) {
        return RunPreflightChecks(
            context, [this](std::u16string_view text) { events.emplace_back(text); }, files);
    }
    InstallContext context;
    std::vector<std::u16string> events;
};

TEST_F(Preflight, ConflictsBlockFirst) {
    context.familyConflict = true;
    context.policyConflict = true;
    EXPECT_FALSE(Run());
    EXPECT_EQ(context.messageText, u"检测到用户级和系统级存在多个历史版本，请先卸载多余版本后重试。");
    EXPECT_EQ(events,
              (std::vector<std::u16string>{u"event=install_preflight_blocked reason=product_family_context_conflict"}));

    // The policy conflict blocks in either scope and names the current one.
    for (InstallScope scope : {InstallScope::AllUsers, InstallScope::CurrentUser}) {
        events.clear();
        context.familyConflict = false;
        context.installScope = scope;
        EXPECT_FALSE(Run());
        EXPECT_EQ(context.messageText, u"系统策略已禁用用户级安装，请先卸载当前账户中的旧版本。");
        EXPECT_EQ(events,
                  (std::vector<std::u16string>{
                      u"event=install_preflight_blocked reason=existing_user_install_policy_conflict install_scope=" +
                      std::u16string(ScopeWord(scope)) + u" disable_user_installs=1"}));
    }
}

TEST_F(Preflight, AllUsersLeavesTheFolderToTheElevatedInstallation) {
    context.installScope = InstallScope::AllUsers;
    context.installDir = u"Z:\\proc\\BrinmoorWindows";
    EXPECT_TRUE(Run());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(context.messageText.empty());
}

TEST_F(Preflight, PerUserFolder) {
    // A folder that does not exist yet is made and passes, leaving no probe file.
    const std::u16string fresh = TempFolder(u"fresh") + u"\\deeper\\BrinmoorWindows";
    context.installDir = fresh;
    EXPECT_TRUE(Run());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Entries(fresh), 0);
    RemoveDirectoryW(Wide(fresh));
    RemoveDirectoryW(Wide(TempFolder(u"fresh") + u"\\deeper"));
    RemoveDirectoryW(Wide(TempFolder(u"fresh")));

    // A file where the folder should be.
    const std::u16string file = TempFolder(u"file");
    HANDLE handle = CreateFileW(Wide(file), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    context.installDir = file;
    EXPECT_FALSE(Run());
    EXPECT_EQ(context.messageText, u"此目录不可写，请改用默认位置或先卸载旧版。");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0],
              u"event=install_preflight_blocked reason=directory_not_writable error=267 "
              u"install_scope=current_user install_dir=\"" +
                  file + u"\"");
    DeleteFileW(Wide(file));

    // A folder that refuses new files even to root: Wine's GetTempFileNameW reports a probe it could not make,
    // and the probe's open fails (2).
    events.clear();
    context.installDir = u"Z:\\proc";
    EXPECT_FALSE(Run());
    EXPECT_EQ(events, (std::vector<std::u16string>{u"event=install_preflight_blocked reason=directory_not_writable "
                                                   u"error=2 install_scope=current_user install_dir=\"Z:\\proc\""}));
}

// The probe file call refused with access denied, as a medium that refuses new files does on Windows.
UINT WINAPI RefusingTempFileName(LPCWSTR, LPCWSTR, UINT, LPWSTR) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
}

// The probe is made but cannot be reopened for deletion: it must still be removed.
HANDLE WINAPI RefusingCreateFile(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

TEST_F(Preflight, ProbeFailures) {
    const std::u16string folder = TempFolder(u"probe");
    context.installDir = folder;
    PreflightFileApi files = SystemPreflightFileApi();
    files.getTempFileName = &RefusingTempFileName;
    EXPECT_FALSE(Run(files));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find(u" error=5 install_scope=current_user"), std::u16string::npos);
    EXPECT_EQ(Entries(folder), 0);

    events.clear();
    files = SystemPreflightFileApi();
    files.createFile = &RefusingCreateFile;
    EXPECT_FALSE(Run(files));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find(u" error=5 install_scope=current_user"), std::u16string::npos);
    EXPECT_EQ(Entries(folder), 0);  // the probe file was deleted
    RemoveDirectoryW(Wide(folder));
}

}  // namespace
}  // namespace setup
