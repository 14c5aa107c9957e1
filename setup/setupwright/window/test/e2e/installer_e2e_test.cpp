// The installer from the user's side: the program is started without arguments, its buttons are clicked,
// a folder outside the local application data folder is typed in, and the all-users installation runs
// through the real elevated instance to the done page; "打开应用" then starts the installed launcher and the
// installer ends with exit code 0. A drive root typed in another spelling installs into the product folder
// on that drive; a folder named like a device starts nothing. The program carries a signed package whose
// launcher is the flow checks' stand-in (flow/test/launch_helper.cpp).
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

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

std::wstring InFolder(const wchar_t* name, const std::wstring& folder = kInstallFolder) {
    return folder + L"\\" + name;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

constexpr char kLaunchRecord[] = "launch-helper-seen.txt";  // what the stand-in launcher writes beside itself

// Removes the package's product (quietly; nothing to remove is fine) and what stays behind: Wine's removal
// leaves a folder it did not make by default, the origin record is the installer's and the launch record
// the stand-in's.
void RemoveProduct(const std::wstring& package, const std::wstring& folder = kInstallFolder) {
    RunAndWait(L"msiexec.exe /x \"" + package + L"\" /qn");
    for (const wchar_t* name : {L"Tallisk.exe", L"install-origin.json", L"launch-helper-seen.txt"}) {
        DeleteFileW(InFolder(name, folder).c_str());
    }
    RemoveDirectoryW(folder.c_str());
}

// The installer as the user meets it: started without arguments, "安装设置" pressed, `typed` typed into the
// folder box character by character, "按此设置安装" pressed, until the run has ended on its done, failed or
// settings page.
struct InstallerRun {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
    HWND primary = nullptr;
    HWND secondary = nullptr;
    HWND edit = nullptr;

    ~InstallerRun() {
        if (process.hProcess == nullptr) return;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }

    // Started, and "安装设置" pressed: the settings card with its folder box.
    void Start(const std::wstring& program) {
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process));
        ASSERT_TRUE(WaitUntil(
            [&] {
                window = FindWindowW(L"ZUNTHInstallerWindow", nullptr);
                return window != nullptr && IsWindowVisible(window);
            },
            30000));
        EXPECT_EQ(TextOf(window), L"Tallisk 安装程序");
        primary = GetDlgItem(window, 1001);
        secondary = GetDlgItem(window, 1002);
        edit = GetDlgItem(window, 1003);
        EXPECT_EQ(TextOf(primary), L"一键安装");

        SendMessageW(secondary, BM_CLICK, 0, 0);  // "安装设置"
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(edit) != FALSE; }, 10000));
        EXPECT_EQ(TextOf(primary), L"按此设置安装");
    }

    // Typed over the whole shown folder, as a user who selects it first, then "按此设置安装" pressed.
    void TypeAndPress(const std::wstring& typed) {
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (wchar_t c : typed) SendMessageW(edit, WM_CHAR, c, 1);
        // Asked of the control itself: the text the system keeps for another process's window is not an edit
        // box's typed text.
        wchar_t shown[256] = {};
        SendMessageW(edit, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(shown));
        ASSERT_EQ(std::wstring(shown), typed);
        SendMessageW(primary, BM_CLICK, 0, 0);  // the folder is checked before this returns
    }

    // Until the run has ended on its done, failed or settings page.
    void WaitForTheRun() {
        EXPECT_TRUE(WaitUntil([&] { return TextOf(primary) != L"按此设置安装"; }, 10000));
        const bool ended = WaitUntil(
            [&] {
                const std::wstring text = TextOf(primary);
                return text == L"打开应用" || text == L"重试" || text == L"按此设置安装";
            },
            120000);
        ASSERT_TRUE(ended) << "still showing " << testing::PrintToString(TextOf(primary));
    }

    void Run(const std::wstring& program, const std::wstring& typed) {
        Start(program);
        if (testing::Test::HasFatalFailure()) return;
        TypeAndPress(typed);  // an all-users run, the folder being outside the local application data folder
        if (testing::Test::HasFatalFailure()) return;
        WaitForTheRun();
    }

    DWORD WaitForExit() {
        if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) return WAIT_TIMEOUT;
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        return exitCode;
    }
};

// How many processes run an image of that file name (the elevated instance is the program itself).
int ProcessesNamed(const std::wstring& program) {
    const std::wstring name = program.substr(program.find_last_of(L"\\/") + 1);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        count += _wcsicmp(entry.szExeFile, name.c_str()) == 0;
    }
    CloseHandle(snapshot);
    return count;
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

    InstallerRun installer;
    installer.Run(program, kInstallFolder);
    if (HasFatalFailure()) return;
    HWND primary = installer.primary;
    ASSERT_EQ(TextOf(primary), L"打开应用");
    EXPECT_EQ(TextOf(installer.secondary), L"稍后");
    EXPECT_NE(GetFileAttributesW(InFolder(L"Tallisk.exe").c_str()), INVALID_FILE_ATTRIBUTES);
    // Written by the elevated instance: for all users the window's worker leaves the origin record to it.
    EXPECT_NE(GetFileAttributesW(InFolder(L"install-origin.json").c_str()), INVALID_FILE_ATTRIBUTES);

    PostMessageW(primary, BM_CLICK, 0, 0);  // "打开应用"
    EXPECT_EQ(installer.WaitForExit(), 0u);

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

// A drive root typed with two separators is a drive root too: the package's files and the origin record land
// in the product folder on that drive, never in the root itself.
TEST(InstallerEndToEnd, TypedDriveRootInstallsIntoTheProductFolder) {
    const std::wstring program = setup::test::WinePathFromEnvironment("SETUPWRIGHT_E2E_PROGRAM");
    const std::wstring package = setup::test::WinePathFromEnvironment("SETUPWRIGHT_E2E_PACKAGE");
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(package.empty());
    const std::wstring productFolder = L"C:\\BrinmoorWindows";
    RemoveProduct(package, productFolder);
    for (const wchar_t* name : {L"C:\\Tallisk.exe", L"C:\\install-origin.json"}) DeleteFileW(name);

    InstallerRun installer;
    installer.Run(program, L"C:\\\\");
    if (HasFatalFailure()) return;
    ASSERT_EQ(TextOf(installer.primary), L"打开应用");
    EXPECT_TRUE(Exists(InFolder(L"Tallisk.exe", productFolder)));
    EXPECT_TRUE(Exists(InFolder(L"install-origin.json", productFolder)));
    EXPECT_FALSE(Exists(L"C:\\Tallisk.exe"));
    EXPECT_FALSE(Exists(L"C:\\install-origin.json"));

    PostMessageW(installer.secondary, BM_CLICK, 0, 0);  // "稍后": the window closes, nothing is started
    EXPECT_EQ(installer.WaitForExit(), 0u);
    RemoveProduct(package, productFolder);
    for (const wchar_t* name : {L"C:\\Tallisk.exe", L"C:\\install-origin.json"}) DeleteFileW(name);
}

// How many runs the installer's event log tells of so far.
size_t RunsStarted() {
    char appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return 0;
    const std::string log = ReadAll(std::string(appData) + "\\BrinmoorWindowsInstaller\\launch-diagnostics.log");
    size_t count = 0;
    for (size_t at = log.find("event=install_started"); at != std::string::npos;
         at = log.find("event=install_started", at + 1)) {
        ++count;
    }
    return count;
}

// A folder whose last part names a device (its full path is \\.\con) is refused on the settings card: no
// run starts and no elevated instance is asked for. A plain folder typed next installs there.
TEST(InstallerEndToEnd, DeviceNameFolderStartsNothing) {
    const std::wstring program = setup::test::WinePathFromEnvironment("SETUPWRIGHT_E2E_PROGRAM");
    const std::wstring package = setup::test::WinePathFromEnvironment("SETUPWRIGHT_E2E_PACKAGE");
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(package.empty());
    RemoveProduct(package);

    InstallerRun installer;
    installer.Start(program);
    if (HasFatalFailure()) return;
    const size_t runs = RunsStarted();
    installer.TypeAndPress(L"C:\\Games\\con");
    if (HasFatalFailure()) return;
    Sleep(2000);  // time for a run, had one started, to ask for its elevated instance
    EXPECT_EQ(TextOf(installer.primary), L"按此设置安装");
    EXPECT_TRUE(IsWindowVisible(installer.edit));
    EXPECT_EQ(ProcessesNamed(program), 1);
    EXPECT_EQ(RunsStarted(), runs);

    installer.TypeAndPress(kInstallFolder);
    if (HasFatalFailure()) return;
    installer.WaitForTheRun();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TextOf(installer.primary), L"打开应用");
    EXPECT_TRUE(Exists(InFolder(L"Tallisk.exe")));
    EXPECT_TRUE(Exists(InFolder(L"install-origin.json")));

    PostMessageW(installer.secondary, BM_CLICK, 0, 0);  // "稍后"
    EXPECT_EQ(installer.WaitForExit(), 0u);
    RemoveProduct(package);
}

}  // namespace
