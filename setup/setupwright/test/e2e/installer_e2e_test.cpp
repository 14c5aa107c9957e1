// The installer from the user's side: the program is started without arguments, its buttons are clicked,
// a folder outside the local application data folder is typed in, and the all-users installation runs
// through the real elevated instance to the done page; "打开应用" then starts the installed launcher and the
// installer ends with exit code 0. The program carries a signed package whose launcher is a stand-in.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "wine_path.h"

namespace {

constexpr wchar_t kInstallFolder[] = L"C:\\E2E\\Tallisk";

std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(100);
    }
    return true;
}

DWORD RunAndWait(std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return GetLastError();
    }
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::wstring InFolder(const wchar_t* name) { return std::wstring(kInstallFolder) + L"\\" + name; }

// Removes the package's product (quietly; nothing to remove is fine) and what stays behind: Wine's removal
// leaves a folder it did not make by default, the origin record is the installer's and the launch record
// the stand-in's.
void RemoveProduct(const std::wstring& package) {
    RunAndWait(L"msiexec.exe /x \"" + package + L"\" /qn");
    for (const wchar_t* name : {L"Tallisk.exe", L"install-origin.json", L"launched.txt"}) {
        DeleteFileW(InFolder(name).c_str());
    }
    RemoveDirectoryW(kInstallFolder);
}

std::wstring ReadLaunchRecord() {
    HANDLE file = CreateFileW(InFolder(L"launched.txt").c_str(), GENERIC_READ,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    wchar_t buffer[4096] = {};
    DWORD read = 0;
    ReadFile(file, buffer, sizeof(buffer) - sizeof(wchar_t), &read, nullptr);
    CloseHandle(file);
    return buffer;
}

TEST(InstallerEndToEnd, AllUsersInstallThroughTheElevatedInstanceThenTheLaunch) {
    const std::wstring program = setup::test::WinePathFromEnvironment("SETUPWRIGHT_E2E_PROGRAM");
    const std::wstring package = setup::test::WinePathFromEnvironment("SETUPWRIGHT_E2E_PACKAGE");
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(package.empty());
    RemoveProduct(package);  // what an earlier run may have left

    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION installer{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &installer));
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            window = FindWindowW(L"ZUNTHInstallerWindow", nullptr);
            return window != nullptr && IsWindowVisible(window);
        },
        30000));
    EXPECT_EQ(TextOf(window), L"Tallisk 安装程序");
    HWND primary = GetDlgItem(window, 1001);
    HWND secondary = GetDlgItem(window, 1002);
    HWND edit = GetDlgItem(window, 1003);
    EXPECT_EQ(TextOf(primary), L"一键安装");

    SendMessageW(secondary, BM_CLICK, 0, 0);  // "安装设置"
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(edit) != FALSE; }, 10000));
    EXPECT_EQ(TextOf(primary), L"按此设置安装");
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kInstallFolder));
    SendMessageW(primary, BM_CLICK, 0, 0);  // "按此设置安装": an all-users run, the folder being outside
    EXPECT_TRUE(WaitUntil([&] { return TextOf(primary) != L"按此设置安装"; }, 10000));
    const bool ended = WaitUntil(
        [&] {
            const std::wstring text = TextOf(primary);
            return text == L"打开应用" || text == L"重试" || text == L"按此设置安装";
        },
        120000);
    ASSERT_TRUE(ended) << "still showing " << testing::PrintToString(TextOf(primary));
    ASSERT_EQ(TextOf(primary), L"打开应用");
    EXPECT_EQ(TextOf(secondary), L"稍后");
    EXPECT_NE(GetFileAttributesW(InFolder(L"Tallisk.exe").c_str()), INVALID_FILE_ATTRIBUTES);
    // Written by the elevated instance: for all users the window's worker leaves the origin record to it.
    EXPECT_NE(GetFileAttributesW(InFolder(L"install-origin.json").c_str()), INVALID_FILE_ATTRIBUTES);

    PostMessageW(primary, BM_CLICK, 0, 0);  // "打开应用"
    ASSERT_EQ(WaitForSingleObject(installer.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(installer.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(installer.hThread);
    CloseHandle(installer.hProcess);

    // The launcher ran with the run's startup id and the installer's event log in its environment.
    const std::wstring record = ReadLaunchRecord();
    const size_t line = record.find(L'\n');
    ASSERT_NE(line, std::wstring::npos);
    EXPECT_EQ(line, 36u) << testing::PrintToString(record);
    EXPECT_NE(record.find(L"launch-diagnostics.log"), std::wstring::npos);
    HWND launched = FindWindowW(L"LauncherStandIn", L"Tallisk");
    EXPECT_NE(launched, nullptr);
    if (launched != nullptr) PostMessageW(launched, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([] { return FindWindowW(L"LauncherStandIn", nullptr) == nullptr; }, 10000));
    RemoveProduct(package);
}

}  // namespace
