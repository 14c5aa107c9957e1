// The uninstaller's Windows pieces inside one test process, under Wine: the command line through
// CommandLineToArgvW and CLSIDFromString, the inside test on real processes, the branded key in the real
// registry, the temporary copy, the progress window, and both modes over the recording Windows Installer
// stand-in with the scripted boxes.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arguments.h"
#include "execute.h"
#include "fake_msi.h"
#include "launcher.h"
#include "log_folder_fixture.h"
#include "log_path_hold.h"
#include "product.h"
#include "product.h"
#include "program_harness.h"
#include "registry_fixture.h"
#include "wide.h"
#include "win32/owners.h"
#include "scripted_system_calls.h"
#include "text.h"
#include "uninstall_args.h"
#include "wide.h"

using namespace removewright;
using namespace removewright::test;
using setup::FromWide;
using setup::Wide;
using setup::test::FakeInstallation;
using setup::test::FakeMsi;

namespace {

const std::u16string kCode = u"{5C0F2D6E-8A41-4B7E-9D53-2E6A1B0C7F14}";
// The seam records styles in hexadecimal, so these appear as 0x10010 for an error, 0x10040 for
// information and 0x10124 for the confirmation.
constexpr UINT kErrorBox = MB_OK | MB_ICONERROR | MB_SETFOREGROUND;
constexpr UINT kInfoBox = MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND;
// MB_DEFBUTTON2 makes No the default button, so pressing Enter by reflex does not uninstall
// anything.
constexpr UINT kConfirmBox = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND;

std::wstring W(const std::u16string& text) { return Wide(text); }
std::string Narrow(const std::wstring& text) { return Joined({text}); }

TempFolder& Scratch() {
    // Created at first use and shared by the tests of this process, which is why the record files
    // in it need distinct names.
    static TempFolder folder(L"windows-tests");
    return folder;
}

// Every seam call of a test lands in a record file of its own; the Windows Installer stand-in knows the
// product as related and installed per machine unless a test says otherwise.
class Scripted : public ::testing::Test {
protected:
    void SetUp() override {
        // The answer index outlives a single test, so without this a test would start in the
        // middle of its answer list.
        RestartBoxAnswers();
        // Static, so it goes on counting across fixtures: record-1.txt, record-2.txt and so on.
        static int serial = 0;
        record_ = Scratch().path + L"\\record-" + std::to_wstring(++serial) + L".txt";
        log_ = std::make_unique<ScopedEnv>(L"REMOVEWRIGHT_TEST_LOG", record_);
        // Never register the test program itself for deletion.
        deletes_ = std::make_unique<ScopedEnv>(L"REMOVEWRIGHT_TEST_DELETE", L"refuse");
        // The wanted code stands second in the list, so a lookup that stopped at the first related
        // product would fail the launcher tests.
        fake_.related[std::u16string(setup::product::kUpgradeCode)] = {u"{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}",
                                                                       kCode};
        // No InstallLocation is set here. The test that needs a running application adds the
        // property itself.
        fake_.installations.push_back(
            FakeInstallation{kCode, u"", MSIINSTALLCONTEXT_MACHINE, {{u"VersionString", u"0.1.94"}}});
    }
    std::vector<std::wstring> Calls() const { return ReadRecord(record_); }

    FakeMsi fake_;
    std::wstring record_;

private:
    // Built in SetUp, when the record path is known, and held as members so that they last through
    // the test body.
    std::unique_ptr<ScopedEnv> log_;
    std::unique_ptr<ScopedEnv> deletes_;
};

// Braces are required, while hexadecimal digits may be in either case. Only the product code that
// counts, the last one, is checked as a GUID: nonsense before a good code is accepted, and
// nonsense after it is refused.
TEST(Arguments, ProductCodeMustBeABracedGuid) {
    struct Case {
        const wchar_t* line;
        bool accepted;
    } cases[] = {
        {L"rw.exe --product-code {5C0F2D6E-8A41-4B7E-9D53-2E6A1B0C7F14}", true},
        {L"rw.exe --product-code {5c0f2d6e-8a41-4b7e-9d53-2e6a1b0c7f14}", true},
        {L"rw.exe --product-code 5C0F2D6E-8A41-4B7E-9D53-2E6A1B0C7F14", false},
        {L"rw.exe --product-code {5C0F2D6E-8A41-4B7E-9D53-2E6A1B0C7F1G}", false},
        {L"rw.exe --product-code nonsense --product-code {5C0F2D6E-8A41-4B7E-9D53-2E6A1B0C7F14}", true},
        {L"rw.exe --product-code {5C0F2D6E-8A41-4B7E-9D53-2E6A1B0C7F14} --product-code nonsense", false},
        {L"rw.exe", false},
        {L"rw.exe --product-code", false},
        {L"rw.exe --Product-Code {5C0F2D6E-8A41-4B7E-9D53-2E6A1B0C7F14}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.line));
        bool execute = true;
        std::u16string code;
        std::u16string log;
        EXPECT_EQ(ParseUninstallArgsFrom(c.line, execute, code, log), c.accepted);
    }
}

// Feeds the output of BuildExecuteParameters to the parser, so the quoting is checked against the
// real Windows splitting. The paths cover a space, a trailing backslash, a quote with a backslash
// before it, and nothing at all.
TEST(Arguments, ExecuteLineReadsBackAsBuilt) {
    for (const std::u16string log : {u"C:\\Users\\a b\\AppData\\Local\\BrinmoorWindowsInstaller\\msi-uninstall.log",
                                     u"C:\\logs\\", u"C:\\odd \"quoted\\\" name", u""}) {
        SCOPED_TRACE(Narrow(W(log)));
        const std::u16string line =
            u"\"C:\\Temp\\ZUNTH-Uninstall-{X}\\removewright.exe\" " + BuildExecuteParameters(kCode, log);
        bool execute = false;
        std::u16string code;
        // Starts with a value no row uses, so the empty path passes only if the parser really
        // stored an empty string.
        std::u16string readLog = u"unset";
        ASSERT_TRUE(ParseUninstallArgsFrom(Wide(line), execute, code, readLog));
        EXPECT_TRUE(execute);
        EXPECT_EQ(code, kCode);
        EXPECT_EQ(readLog, log);
    }
}

// A stand-in for the application, started from a folder of its own.
struct RunningApp {
    // Copies the sleeper under the application's file name into the folder and runs it, so that
    // the process has a real image path below the location. Failure shows only in started, which
    // tests must assert before relying on the process.
    explicit RunningApp(const std::wstring& folder) {
        CreateDirectoryW(folder.c_str(), nullptr);
        image = folder + L"\\Tallisk.exe";
        CopyFileW((BinDir() + L"removewright_sleeper.exe").c_str(), image.c_str(), FALSE);
        // The process ends by itself after 20 seconds even if the destructor never runs.
        std::wstring line = L"\"" + image + L"\" 20000";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        // CreateProcessW may write into the command line, so it gets the buffer of a local string.
        // The program is taken from the quoted first part, as no separate application name is
        // given.
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process);
    }
    ~RunningApp() {
        if (started) {
            // The process must be gone before its image can be deleted, because Windows keeps the
            // file of a running program. Termination is not immediate, hence the wait of up to
            // five seconds.
            TerminateProcess(process.hProcess, 0);
            WaitForSingleObject(process.hProcess, 5000);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        DeleteFileW(image.c_str());
    }
    std::wstring image;
    PROCESS_INFORMATION process{};
    BOOL started = FALSE;
};

TEST(InsideTest, RealProcessesFromTheLocation) {
    TempFolder root(L"location");
    const std::wstring location = root.path + L"\\BrinmoorWindows";
    // Declared after root and so destroyed before it: the process is stopped and its image deleted
    // before the folder above goes.
    RunningApp app(location);
    ASSERT_TRUE(app.started);
    struct Case {
        std::wstring location;
        bool running;
    } cases[] = {
        {location, true},
        {location + L"\\", true},
        {root.path + L"\\BRINMOORWINDOWS", true},
        {root.path + L"/BrinmoorWindows/", true},
        {root.path + L"\\BrinmoorWin", false},  // only a prefix of the application's folder
        {app.image, false},                     // the image itself
        {location + L"\\runtime", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.location));
        EXPECT_EQ(IsAppRunning(FromWide(c.location.c_str())), c.running);
    }
}

// The value must contain the code letter for letter, so lower case fails here although the command
// line accepts it. The size rows mark the limit: 1023 units take 2046 bytes and 2 for the
// terminator, 2048 in all. One unit more makes 2050 and counts as not holding the code.
TEST(BrandedKey, HoldsOnlyTheExactCodeInAValueThatFits) {
    const std::wstring code = W(kCode);
    struct Case {
        const char* what;
        std::wstring value;
        bool holds;
    } cases[] = {
        {"the code in the command", L"\"C:\\x\\removewright.exe\" --product-code " + code, true},
        {"the code alone", code, true},
        {"lower case", L"--product-code {5c0f2d6e-8a41-4b7e-9d53-2e6a1b0c7f14}", false},
        {"another code", L"--product-code {0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}", false},
        {"2046 bytes and the terminator", code + std::wstring(1023 - code.size(), L'x'), true},
        {"one unit more", code + std::wstring(1024 - code.size(), L'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one row only. The check after the loop relies on the last fixture having taken
        // its key away again.
        setup::test::BrandedKeyFixture key(HKEY_CURRENT_USER, FromWide(c.value.c_str()), u"");
        EXPECT_EQ(BrandedKeyHoldsProduct(HKEY_CURRENT_USER, kCode), c.holds);
    }
    EXPECT_FALSE(BrandedKeyHoldsProduct(HKEY_CURRENT_USER, kCode));  // no key at all
}

TEST_F(Scripted, CopyLandsInAFreshGuidFolder) {
    std::u16string copyPath;
    std::u16string copyFolder;
    ASSERT_TRUE(CopySelfToTemp(copyPath, copyFolder));
    EXPECT_TRUE(IsCopyPath(W(copyPath))) << Narrow(W(copyPath));
    EXPECT_EQ(copyPath, copyFolder + u"\\removewright.exe");
    EXPECT_TRUE(Exists(W(copyPath)));
    DeleteFileW(Wide(copyPath));
    // RemoveDirectoryW removes only empty folders, so the file has to go first.
    RemoveDirectoryW(Wide(copyFolder));
}

// A temporary folder longer than 260 characters is asked for again with a buffer that holds it.
TEST_F(Scripted, CopyFollowsALongTemporaryFolder) {
    std::wstring longTemp = Scratch().path;
    while (longTemp.size() < 300) {
        longTemp += L"\\" + std::wstring(60, L'd');
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + longTemp).c_str(), nullptr)) << GetLastError();
    }
    // GetTempPathW looks at TMP before TEMP, so both are set to leave no shorter folder to fall
    // back on.
    ScopedEnv tmp(L"TMP", longTemp);
    ScopedEnv temp(L"TEMP", longTemp);
    std::u16string copyPath;
    std::u16string copyFolder;
    const bool copied = CopySelfToTemp(copyPath, copyFolder);
    // Read directly after the call, before anything else can change the last error.
    const DWORD error = GetLastError();
    if (!copied && copyFolder.empty()) {
        // Wine's GetTempPathW answers 0 (error 206) for such a folder whatever the buffer: the copy then fails
        // with that code instead of going on with a path it never got.
        EXPECT_NE(error, 0u);
        return;
    }
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix:
    // the copy must lie below the long folder, not below a shortened path.
    EXPECT_EQ(W(copyFolder).rfind(longTemp + L"\\ZUNTH-Uninstall-{", 0), 0u) << Narrow(W(copyFolder));
    DeleteFileW((L"\\\\?\\" + W(copyPath)).c_str());
    RemoveDirectoryW((L"\\\\?\\" + W(copyFolder)).c_str());
}

// The log path lies in the installer's log folder, made when missing; with a file in the folder's place
// there is no log path.
TEST(LogPath, EmptyWhenTheLogFolderIsAFile) {
    // Execute mode holds its log folder for the rest of the process: let go of what an earlier test held.
    SetExecuteState(FakeMsi().api(), kCode, *setup::LogPathHold::Acquire(u"", setup::kMsiUninstallLogName));
    EXPECT_EQ(W(UninstallLogPath()), UninstallLogFile());
    setup::test::LogFolderIsAFile blocked;
    ASSERT_TRUE(blocked.ready());
    EXPECT_EQ(UninstallLogPath(), u"");
}

// Both refusals come before the question is asked, so each run must record exactly one error box
// and no confirmation.
TEST_F(Scripted, LauncherStopsBeforeTheConfirmation) {
    // Not this product's code: the 1605 box.
    EXPECT_EQ(UninstallLauncher(fake_.api(), u"{0E2B4A71-55C3-4F0D-9B8A-3C1D2E4F5A6B}"), 1605u);
    EXPECT_EQ(Calls(), Lines({BoxLine(kErrorBox, L"无法卸载 Tallisk", L"无法启动卸载程序。错误代码：1605")}));

    // The application runs from the install location.
    TempFolder root(L"running");
    RunningApp app(root.path + L"\\BrinmoorWindows");
    ASSERT_TRUE(app.started);
    // The location is stored with a trailing backslash, so this also runs the separator handling
    // of the inside test through the launcher.
    fake_.installations[0].properties[u"InstallLocation"] = FromWide((root.path + L"\\BrinmoorWindows\\").c_str());
    // Clears the record so that Calls returns only what the second launch did.
    DeleteFileW(record_.c_str());
    EXPECT_EQ(UninstallLauncher(fake_.api(), kCode), 1618u);
    EXPECT_EQ(
        Calls(),
        Lines({BoxLine(kErrorBox, L"无法卸载 Tallisk", L"Tallisk仍在运行。请先关闭应用和记牌悬浮窗，再重新卸载。")}));
}

// Only 6, the Yes button, may go on. Every answer listed here returns 1602, and the confirmation
// as the sole recorded call shows that no start was tried and no further box appeared.
TEST_F(Scripted, AnythingButYesDeclines) {
    for (const wchar_t* answer : {L"7", L"2", L"0", L"1"}) {  // No, Cancel, a failed box, OK
        SCOPED_TRACE(Narrow(answer));
        ScopedEnv answers(L"REMOVEWRIGHT_TEST_ANSWERS", answer);
        // Each row's list has one answer. Without the reset the second row would ask for index 1,
        // run past the list and get IDOK instead of its own answer.
        RestartBoxAnswers();
        DeleteFileW(record_.c_str());
        EXPECT_EQ(UninstallLauncher(fake_.api(), kCode), 1602u);
        EXPECT_EQ(Calls(), Lines({BoxLine(kConfirmBox, L"卸载 Tallisk", L"确定要卸载 Tallisk吗？")}));
    }
}

// Yes: the copy in a fresh folder, started elevated exactly when the product is installed per machine.
TEST_F(Scripted, YesStartsTheCopyWithTheRightVerb) {
    // 6 is IDYES, the one answer that lets the launcher go on to the copy.
    ScopedEnv answers(L"REMOVEWRIGHT_TEST_ANSWERS", L"6");
    ScopedEnv start(L"REMOVEWRIGHT_TEST_START", L"record");
    const std::wstring log = UninstallLogFile();
    struct Case {
        const char* what;
        MSIINSTALLCONTEXT context;
        UINT (*answer)(LPCWSTR, LPCWSTR, MSIINSTALLCONTEXT, LPCWSTR, LPWSTR, LPDWORD);
        const wchar_t* verb;
    } cases[] = {
        {"per machine", MSIINSTALLCONTEXT_MACHINE, nullptr, L"runas"},
        {"per user", MSIINSTALLCONTEXT_USERUNMANAGED, nullptr, L"open"},
        {"more data", MSIINSTALLCONTEXT_USERUNMANAGED,
         [](LPCWSTR, LPCWSTR, MSIINSTALLCONTEXT, LPCWSTR, LPWSTR, LPDWORD) -> UINT { return ERROR_MORE_DATA; },
         L"runas"},
        {"service failure", MSIINSTALLCONTEXT_MACHINE,
         [](LPCWSTR, LPCWSTR, MSIINSTALLCONTEXT, LPCWSTR, LPWSTR, LPDWORD) -> UINT { return 1601; }, L"open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_.installations[0].context = c.context;
        // A fresh table for each row, so a replaced query does not carry over to the next.
        setup::MsiApi api = fake_.api();
        if (c.answer != nullptr) api.GetProductInfoEx = c.answer;
        RestartBoxAnswers();
        DeleteFileW(record_.c_str());
        EXPECT_EQ(UninstallLauncher(api, kCode), 0u);
        const std::vector<std::wstring> calls = Calls();
        ASSERT_EQ(calls.size(), 2u) << Joined(calls);
        EXPECT_EQ(calls[0], BoxLine(kConfirmBox, L"卸载 Tallisk", L"确定要卸载 Tallisk吗？"));
        const StartCall call = ParseStart(calls[1]);
        EXPECT_EQ(call.verb, c.verb);
        EXPECT_TRUE(IsCopyPath(call.file)) << Narrow(call.file);
        // After a successful start the launcher leaves the copy in place, since the started
        // program runs from it. Nothing runs here, so the test deletes the file and then its
        // folder.
        EXPECT_TRUE(Exists(call.file));
        EXPECT_EQ(call.parameters,
                  L"--zunth-uninstall-execute --product-code \"" + W(kCode) + L"\" --log-path \"" + log + L"\"");
        DeleteFileW(call.file.c_str());
        RemoveDirectoryW(call.file.substr(0, call.file.rfind(L'\\')).c_str());
    }
}

// A start that fails takes the copy and its folder away again and shows why. The copy never ran, so the box
// names no log, not even one an earlier removal left at the log path.
TEST_F(Scripted, FailedStartsAndCopies) {
    ScopedEnv answers(L"REMOVEWRIGHT_TEST_ANSWERS", L"6");
    WriteText(UninstallLogFile(), "an earlier removal\n");
    struct Case {
        const wchar_t* start;
        const wchar_t* guid;
        DWORD exitCode;
        std::wstring text;
        bool started;  // the start was tried
    } cases[] = {
        {L"1223", L"", 1223, L"管理员授权已取消，应用没有被卸载。", true},
        {L"0", L"", 1603, L"无法启动卸载程序。错误代码：1603", true},
        {L"2", L"", 2, L"无法启动卸载程序。错误代码：2", true},
        {L"record", L"create-fails", DWORD(E_OUTOFMEMORY), L"无法启动卸载程序。错误代码：2147942414", false},
        {L"record", L"format-fails", ERROR_INVALID_DATA, L"无法启动卸载程序。错误代码：13", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(c.start) + L" " + c.guid));
        ScopedEnv start(L"REMOVEWRIGHT_TEST_START", c.start);
        ScopedEnv guid(L"REMOVEWRIGHT_TEST_GUID", c.guid);
        RestartBoxAnswers();
        DeleteFileW(record_.c_str());
        EXPECT_EQ(UninstallLauncher(fake_.api(), kCode), c.exitCode);
        const std::vector<std::wstring> calls = Calls();
        ASSERT_EQ(calls.size(), c.started ? 3u : 2u) << Joined(calls);
        EXPECT_EQ(calls.back(), BoxLine(kErrorBox, L"无法卸载 Tallisk", c.text));
        if (c.started) {
            const StartCall call = ParseStart(calls[1]);
            EXPECT_TRUE(IsCopyPath(call.file));
            EXPECT_FALSE(Exists(call.file));
            EXPECT_FALSE(Exists(call.file.substr(0, call.file.rfind(L'\\'))));
        }
    }
    DeleteFileW(UninstallLogFile().c_str());
}

// What the removal reports, from Windows Installer's answer and what still names the product afterwards.
TEST_F(Scripted, RemovalResultAfterTheCheck) {
    const setup::LogPathHold noLog = *setup::LogPathHold::Acquire(u"", setup::kMsiUninstallLogName);
    struct Case {
        const char* what;
        UINT configure;
        bool stillRelated;
        bool userKey;
        DWORD result;
        bool lowerCase;  // the code as given on the command line, in lower-case hexadecimal digits
    } cases[] = {
        {"done and gone", 0, false, false, 0, false},
        {"done but still related", 0, true, false, 1603, false},
        {"done but still related under the upper-case code", 0, true, false, 1603, true},
        {"unknown but still related", 1605, true, false, 1603, false},
        {"unknown and gone", 1605, false, false, 1605, false},
        {"done, the per-user key names it", 0, false, true, 1603, false},
        {"restart needed: no check", 3010, true, true, 3010, false},
        {"busy: no check", 1618, true, false, 1618, false},
        {"broken service", 1620, false, false, 1620, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string code = kCode;
        if (c.lowerCase) {
            for (char16_t& unit : code) unit = setup::FoldAscii(unit);
        }
        FakeMsi fake;
        fake.related[std::u16string(setup::product::kUpgradeCode)] = {kCode};
        if (!c.stillRelated) fake.related.clear();
        fake.configureResults = {c.configure};
        fake.configureRemoves = false;
        std::unique_ptr<setup::test::BrandedKeyFixture> key;
        if (c.userKey) key = std::make_unique<setup::test::BrandedKeyFixture>(HKEY_CURRENT_USER, u"x " + kCode, u"");
        EXPECT_EQ(RemoveProduct(fake.api(), code, noLog), c.result);
        ASSERT_GE(fake.calls.size(), 2u);
        EXPECT_EQ(fake.calls[0], u"MsiSetInternalUI | 2 | (null)");
        EXPECT_EQ(fake.calls[1], u"MsiConfigureProductExW | " + code + u" | 0 | 2 | REMOVE=ALL REBOOT=ReallySuppress");
    }
}

// Execute mode whole, in this process: window, worker, result box, refused delayed deletes. The log path
// it is handed is used only when the log-path rule holds it.
TEST_F(Scripted, ExecuteUsesOnlyAHeldLogPath) {
    const std::wstring log = UninstallLogFile();
    wchar_t linked[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"REMOVEWRIGHT_LINKED_LOG_FOLDER", linked, MAX_PATH), 0u)
        << "the test needs a log folder that is a symbolic link (see CMakeLists.txt)";
    wchar_t target[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"REMOVEWRIGHT_LINK_TARGET", target, MAX_PATH), 0u);
    const std::wstring targetLog = std::wstring(target) + L"\\msi-uninstall.log";
    struct Case {
        const char* what;
        std::wstring path;
        bool held;
    } cases[] = {
        {"the log folder", log, true},
        {"a linked log folder", std::wstring(linked) + L"\\msi-uninstall.log", false},
        {"another file name", log.substr(0, log.rfind(L'\\')) + L"\\other.dll", false},
        {"a share", L"\\\\server\\share\\BrinmoorWindowsInstaller\\msi-uninstall.log", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are written again for each row, because a held path deletes the old log and
        // would leave nothing for the next row to check.
        WriteText(log, "stale\n");
        WriteText(targetLog, "keep\n");
        FakeMsi fake;
        fake.related[std::u16string(setup::product::kUpgradeCode)] = {kCode};
        RestartBoxAnswers();
        DeleteFileW(record_.c_str());
        EXPECT_EQ(UninstallExecute(fake.api(), GetModuleHandleW(nullptr), kCode, FromWide(c.path.c_str())), 0u);
        // The class stays registered in the process after the run, and the next UninstallExecute
        // would then fail with ERROR_CLASS_ALREADY_EXISTS.
        UnregisterClassW(L"ZUNTHUninstallerWindow", GetModuleHandleW(nullptr));

        bool logged = false;
        for (const std::u16string& call : fake.calls) logged |= call.rfind(u"MsiEnableLogW", 0) == 0;
        EXPECT_EQ(logged, c.held);
        // Had the linked folder been followed, the file behind the link would have been deleted or
        // overwritten.
        EXPECT_EQ(ReadText(targetLog), "keep\n");
        EXPECT_EQ(Exists(log), !c.held);  // the held path's old log is gone before the removal
        const std::wstring self = BinDir() + L"removewright_windows_tests.exe";
        // The program file is handed over before its folder, since a folder can only be removed at
        // restart once it is empty. Both requests are refused here, and the result is still 0.
        EXPECT_EQ(Calls(), Lines({BoxLine(kInfoBox, L"卸载完成", L"Tallisk已卸载完成。"),
                                  L"delete-at-restart refused path=" + self,
                                  L"delete-at-restart refused path=" + BinDir().substr(0, BinDir().size() - 1)}));
    }
    DeleteFileW(targetLog.c_str());
}

// A failed removal's box names the log only when this removal wrote it: an old log that another program holds
// open cannot be removed, so no log is started over it.
TEST_F(Scripted, ResultBoxNamesOnlyALogThisRemovalWrote) {
    const std::wstring log = UninstallLogFile();
    const std::wstring self = BinDir() + L"removewright_windows_tests.exe";
    for (const bool heldOpen : {false, true}) {
        SCOPED_TRACE(heldOpen ? "old log held open" : "old log free");
        WriteText(log, "stale\n");
        win32::ScopedHandle holder;
        if (heldOpen) {
            holder.reset(CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(holder.valid());
        }
        FakeMsi fake;
        fake.related[std::u16string(setup::product::kUpgradeCode)] = {kCode};
        fake.configureResults = {1620};
        RestartBoxAnswers();
        DeleteFileW(record_.c_str());
        EXPECT_EQ(UninstallExecute(fake.api(), GetModuleHandleW(nullptr), kCode, FromWide(log.c_str())), 0u);
        UnregisterClassW(L"ZUNTHUninstallerWindow", GetModuleHandleW(nullptr));
        holder.reset();

        bool logged = false;
        for (const std::u16string& call : fake.calls) logged |= call.rfind(u"MsiEnableLogW", 0) == 0;
        EXPECT_EQ(logged, !heldOpen);
        const std::wstring text =
            L"Windows 卸载组件异常，暂时无法完成卸载。\\n\\n程序文件没有被删除，请联系客服协助处理。\\n错误代码：U-1620" +
            (heldOpen ? std::wstring() : L"\\n\\n卸载日志：" + log);
        EXPECT_EQ(Calls(), Lines({BoxLine(kErrorBox, L"无法卸载 Tallisk", text), L"delete-at-restart refused path=" + self,
                                  L"delete-at-restart refused path=" + BinDir().substr(0, BinDir().size() - 1)}));
    }
    DeleteFileW(log.c_str());
}

// The window class cannot be registered (here: it is already there): the system error, no box, no removal.
TEST_F(Scripted, ExecuteEndsWithTheErrorWhenItCannotMakeItsWindow) {
    // Takes the class name first, so the registration inside UninstallExecute is bound to fail.
    ASSERT_TRUE(RegisterProgressClass(GetModuleHandleW(nullptr)));
    EXPECT_EQ(UninstallExecute(fake_.api(), GetModuleHandleW(nullptr), kCode, u""), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    UnregisterClassW(L"ZUNTHUninstallerWindow", GetModuleHandleW(nullptr));
    EXPECT_TRUE(Calls().empty());
    for (const std::u16string& call : fake_.calls) {
        EXPECT_EQ(call.rfind(u"MsiConfigureProductExW", 0), std::u16string::npos);
    }
}

TEST_F(Scripted, WindowIgnoresCloseAndEndsWithTheResult) {
    const std::u16string log = FromWide(UninstallLogFile().c_str());
    SetExecuteState(fake_.api(), kCode, *setup::LogPathHold::Acquire(log, setup::kMsiUninstallLogName));
    ASSERT_TRUE(RegisterProgressClass(GetModuleHandleW(nullptr)));
    HWND window = CreateProgressWindow(GetModuleHandleW(nullptr));
    ASSERT_NE(window, nullptr);
    HWND bar = FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(GetWindowLongW(bar, GWL_STYLE) & PBS_MARQUEE, 0);

    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(Calls().empty());

    PostMessageW(window, kRemovalDoneMessage, 1620, 1);  // the removal wrote its log
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    EXPECT_FALSE(IsWindow(window));
    UnregisterClassW(L"ZUNTHUninstallerWindow", GetModuleHandleW(nullptr));
    EXPECT_EQ(Calls(),
              Lines({BoxLine(kErrorBox, L"无法卸载 Tallisk",
                             L"Windows 卸载组件异常，暂时无法完成卸载。\\n\\n程序文件没有被删除，请联系客服协助处理。"
                             L"\\n错误代码：U-1620\\n\\n卸载日志：" +
                                 W(log))}));
}

}  // namespace
