// The installer from the user's side: the program is started without arguments, its buttons are clicked,
// a folder outside the local application data folder is typed in, and the all-users installation runs
// through the real elevated instance to the done page; "打开应用" then starts the installed launcher and the
// installer ends with exit code 0. The program carries a signed package whose launcher is the flow checks'
// stand-in (test/launch_helper.cpp).
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>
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

constexpr char kLaunchRecord[] = "launch-helper-seen.txt";  // what the stand-in launcher writes beside itself

// Removes the package's product (quietly; nothing to remove is fine) and what stays behind: Wine's removal
// leaves a folder it did not make by default, the origin record is the installer's and the launch record
// the stand-in's.
void RemoveProduct(const std::wstring& package) {
    RunAndWait(L"msiexec.exe /x \"" + package + L"\" /qn");
    for (const wchar_t* name : {L"Tallisk.exe", L"install-origin.json", L"launch-helper-seen.txt"}) {
        DeleteFileW(InFolder(name).c_str());
    }
    RemoveDirectoryW(kInstallFolder);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of a "name=value" line of the stand-in's record.
std::string RecordValue(const std::string& record, const std::string& name) {
    const size_t start = record.find(name + "=");
    if (start == std::string::npos) return {};
    const size_t end = record.find('\n', start);
    return record.substr(start + name.size() + 1,
                         end == std::string::npos ? std::string::npos : end - start - name.size() - 1);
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

    // The launcher ran without arguments in the install folder, with the run's startup id and the installer's
    // event log in its environment; the log tells that its window was found.
    const std::string record = ReadAll("C:\\E2E\\Tallisk\\" + std::string(kLaunchRecord));
    EXPECT_EQ(RecordValue(record, "args"), "0") << record;
    EXPECT_EQ(RecordValue(record, "folder"), "C:\\E2E\\Tallisk") << record;
    const std::string startupId = RecordValue(record, "ZUNTH_STARTUP_ID");
    EXPECT_EQ(startupId.size(), 36u) << record;
    const std::string log = ReadAll(RecordValue(record, "ZUNTH_INSTALLER_LAUNCH_LOG"));
    EXPECT_NE(log.find("event=launch_success process_id="), std::string::npos) << log;
    EXPECT_NE(log.find("startup_id=" + startupId + " window_visible=1"), std::string::npos) << log;
    // The stand-in closes its window by itself after a few seconds.
    EXPECT_TRUE(WaitUntil([] { return FindWindowW(L"LaunchHelperWindow", nullptr) == nullptr; }, 15000));
    RemoveProduct(package);
}

}  // namespace
