// The launch for real under Wine with a stand-in launcher (launch_helper.cpp, as Tallisk.exe) in a scratch
// install folder: processes, windows, the start-menu shortcut made with IShellLinkW, the warning box (a watcher
// thread reads and closes it) and the event lines. Only the clock runs ten times faster.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "event_log.h"
#include "flow_win_support.h"
#include "folders.h"
#include "launch.h"
#include "launch_win.h"
#include "test_paths.h"
#include "wide.h"
#include "win32/owners.h"

namespace setupwright {
namespace {

using setup::FromWide;
using setup::Wide;

using test::Env;
using test::Narrow;
using test::ReadAll;

// The launch with its clock ten times faster: 15 s of waiting take 1.5 s.
struct FastLaunch : Win32Launch {
    using Win32Launch::Win32Launch;
    // The division rounds down, so a wait under 10 ms becomes Sleep(0) and only yields the time
    // slice.
    void Sleep(uint32_t milliseconds) { ::Sleep(milliseconds / 10); }
    // Has to use the same factor as Sleep: a Sleep(1000) really lasts about 100 ms, and in that
    // time this clock moves on by about 1000. With different factors the launch would time out too
    // early or too late.
    uint64_t Now() { return GetTickCount64() * 10; }
};

// Reads the text of the warning box the launch shows on this process's thread and closes it.
class BoxWatcher {
public:
    // The box blocks the thread that shows it, so a test creates the watcher before it calls the
    // launch. Nobody else would press OK.
    BoxWatcher() : thread_([this] { Watch(); }) {}
    ~BoxWatcher() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Call this only after the launch has returned, because it also ends the watch. The join comes
    // before the read, so text_ needs no lock. The result is empty when no box was seen, and a
    // second call skips the join and returns the same text.
    std::u16string text() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return text_;
    }

private:
    // Looks for the box every 20 ms of real time and ends after the first one, so one watcher
    // serves one box.
    void Watch() {
        while (!stop_) {
            // #32770 is the window class of standard Windows dialogs, message boxes included. The
            // search covers the top-level windows of the whole desktop, so the title has to match
            // as well.
            HWND box = FindWindowW(L"#32770", L"Tallisk");
            if (box != nullptr) {
                wchar_t text[2048] = {};
                // 0xFFFF is the control id of the text in a message box. The buffer holds 2047
                // characters plus the terminating null; longer text would be cut.
                GetDlgItemTextW(box, 0xFFFF, text, 2048);
                // The text has to be read before OK is sent, since the control goes away with the
                // box.
                text_ = FromWide(text);
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            ::Sleep(20);
        }
    }
    // thread_ is declared after stop_ and text_ on purpose: members are constructed in order of
    // declaration, and the thread uses both as soon as it starts.
    std::atomic<bool> stop_{false};
    std::u16string text_;
    std::thread thread_;
};

class LaunchWin : public ::testing::Test {
protected:
    void SetUp() override {
        // The raised number gives each test in a run its own folder, with endings -1, -2 and so
        // on.
        dir_ = setup::test::TestTempPath(u"flow", u"launch") + u"-" + FromWide(std::to_wstring(++serial_).c_str());
        CreateDirectoryW(Wide(dir_), nullptr);
        context_.installDir = dir_;
        context_.startupId = setup::NewStartupId();
        // The event log keeps its lines from test to test, so its size at this point marks where
        // this test's lines begin.
        logStart_ = ReadAll(setup::EventLogPath()).size();
    }
    void TearDown() override {
        // The variable belongs to the whole test process and is inherited by what it starts, so a
        // leftover mode would reach the next test's helper.
        SetEnvironmentVariableW(L"FLOW_LAUNCH_HELPER", nullptr);
        // Closes helper windows that are still open.
        while (HWND w = FindProductWindow(0)) {
            // Posting does not wait for the window, hence the pause before the next search. The
            // helper should be gone before the deletes below, because Windows does not delete the
            // file of a running program.
            PostMessageW(w, WM_CLOSE, 0, 0);
            ::Sleep(100);
        }
        // RemoveDirectoryW removes only empty folders, so the two files go first. A file that a
        // test did not produce just makes its delete fail, which does no harm.
        for (const char16_t* name : {u"\\Tallisk.exe", u"\\launch-helper-seen.txt"}) DeleteFileW(Wide(dir_ + name));
        RemoveDirectoryW(Wide(dir_));
        if (!shortcut_.empty()) {
            DeleteFileW(Wide(shortcut_));
            // If the start-menu folder holds anything else, this call fails and the folder stays.
            RemoveDirectoryW(Wide(shortcut_.substr(0, shortcut_.find_last_of(u'\\'))));
        }
    }
    // Puts the signed or the unsigned helper in the place of the launcher. The mode travels in the
    // environment, which the started process inherits, so the command line stays free for the
    // launch. A failed ASSERT leaves only this function, not the test that called it.
    void PutHelper(const char16_t* which, const wchar_t* mode) {
        ASSERT_TRUE(CopyFileW(Wide(Env("FLOW_HELPERS") + which), Wide(dir_ + u"\\Tallisk.exe"), FALSE));
        SetEnvironmentVariableW(L"FLOW_LAUNCH_HELPER", mode);
    }
    // Links to the signed helper in its own folder and copies nothing to dir_, so the shortcut
    // works while the launcher is absent.
    void MakeShortcut(const wchar_t* mode) {
        SetEnvironmentVariableW(L"FLOW_LAUNCH_HELPER", mode);
        shortcut_ = StartMenuShortcutPath(context_.installScope);
        ASSERT_FALSE(shortcut_.empty());
        // Creates missing parent folders too. A folder that already exists is fine, and if none
        // could be made the Save below would report it.
        SHCreateDirectoryExW(nullptr, Wide(shortcut_.substr(0, shortcut_.find_last_of(u'\\'))), nullptr);
        // COM has to be initialised on this thread before CoCreateInstance, and both interfaces
        // are released before com goes out of scope.
        win32::ComApartment com(COINIT_APARTMENTTHREADED);
        IShellLinkW* link = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)),
                  S_OK);
        link->SetPath(Wide(Env("FLOW_HELPERS") + u"\\signed\\Tallisk.exe"));
        IPersistFile* file = nullptr;
        link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        EXPECT_EQ(file->Save(Wide(shortcut_), TRUE), S_OK);
        file->Release();
        link->Release();
    }
    // Event lines written since the test began, without time stamps, process ids as N.
    std::vector<std::string> NewEvents() {
        // substr relies on the log only growing: a log shorter than logStart_ would make it throw.
        // The replacement also turns process_id=0 into N, which is why the test without a launcher
        // expects N next to process_created=0.
        std::vector<std::string> events;
        for (const std::string& text : test::EventTexts(ReadAll(setup::EventLogPath()).substr(logStart_))) {
            events.push_back(std::regex_replace(text, std::regex("process_id=[0-9]+"), "process_id=N"));
        }
        return events;
    }
    std::string Id() const { return Narrow(context_.startupId); }
    std::string Launcher() const { return "\"" + Narrow(dir_) + "\\Tallisk.exe\""; }

    // Static because GoogleTest builds a new fixture object for each test; an ordinary member
    // would restart at 0 and the folder names would repeat.
    static inline int serial_ = 0;
    std::u16string dir_;
    std::u16string shortcut_;
    setup::InstallContext context_;
    size_t logStart_ = 0;
};

TEST_F(LaunchWin, WindowOfTheStartedLauncher) {
    PutHelper(u"\\signed\\Tallisk.exe", L"window");
    FastLaunch launch(context_);
    EXPECT_TRUE(LaunchInstalledApp(launch, context_));
    EXPECT_EQ(NewEvents(), (std::vector<std::string>{"event=launch_started startup_id=" + Id(),
                                                     "event=launch_success process_id=N startup_id=" + Id() +
                                                         " window_visible=1 launcher=" + Launcher()}));
    // The helper's own record shows how it was started: without arguments, with the install
    // folder, and with the startup id and event log path in its environment.
    const std::string seen = ReadAll(dir_ + u"\\launch-helper-seen.txt");
    EXPECT_EQ(seen, "args=0\nfolder=" + Narrow(dir_) + "\nZUNTH_STARTUP_ID=" + Id() +
                        "\nZUNTH_INSTALLER_LAUNCH_LOG=" + Narrow(setup::EventLogPath()) + "\n");
}

TEST_F(LaunchWin, NoWindowInTimeIsPending) {
    // A process that is alive but shows no window still counts as launched; only the event line
    // tells it apart from a success.
    PutHelper(u"\\signed\\Tallisk.exe", L"linger");
    FastLaunch launch(context_);
    EXPECT_TRUE(LaunchInstalledApp(launch, context_));
    EXPECT_EQ(NewEvents().back(), "event=launch_pending process_id=N startup_id=" + Id() +
                                      " process_alive=1 exit_code=0 window_visible=0 launcher=" + Launcher());
}

TEST_F(LaunchWin, UnsignedLauncherEndingWithThree) {
    PutHelper(u"\\unsigned\\Tallisk.exe", L"exit3");
    FastLaunch launch(context_);
    BoxWatcher watcher;
    EXPECT_FALSE(LaunchInstalledApp(launch, context_));
    // The code repeats fields of the event line: F1 goes with file_exists=1, S0 with
    // signature_valid=0, R0 with runtime_exists=0, C0 with create_error=0, X3 with exit_code=3 and
    // W0 with window_visible=0.
    const std::string code = "WIN-F1S0R0-C0-X3-W0-L0";
    const std::vector<std::string> events = NewEvents();
    ASSERT_EQ(events.size(), 2u);
    // The file size depends on how the helper was built, so the line is compared up to that field
    // and the rest is searched for below.
    EXPECT_EQ(events[1].substr(0, events[1].find(" file_size=")),
              "event=launch_failed diagnostic_code=" + code + " startup_id=" + Id() +
                  " version=0.1.94 launcher=" + Launcher() + " file_exists=1 file_status_error=0");
    EXPECT_NE(events[1].find(" signature_valid=0 runtime_exists=0 create_error=0 process_id=N process_created=1 "
                             "exited_early=1 exit_code=3 window_visible=0 shortcut_exists=0 shortcut_result=0"),
              std::string::npos)
        << events[1];
    EXPECT_EQ(watcher.text(),
              u"安装已完成，但应用启动失败。\n\n应用进程异常退出，退出码：3\n诊断码：WIN-F1S0R0-C0-X3-W0-L0\n"
              u"启动文件：存在；签名：异常；运行库：缺失\n详细日志已自动保存到：\n" +
                  setup::InstallerLogFolder());
}

TEST_F(LaunchWin, NoLauncherAndNoShortcut) {
    // Nothing was copied to dir_, so looking up the file and creating the process both give error
    // 2, file not found. That is the C2 in the code and the number in the box.
    FastLaunch launch(context_);
    BoxWatcher watcher;
    EXPECT_FALSE(LaunchInstalledApp(launch, context_));
    const std::vector<std::string> events = NewEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1],
              "event=launch_failed diagnostic_code=WIN-F0S0R0-C2-X0-W0-L0 startup_id=" + Id() +
                  " version=0.1.94 launcher=" + Launcher() +
                  " file_exists=0 file_status_error=2 file_size=0 signature_valid=0 runtime_exists=0 "
                  "create_error=2 process_id=N process_created=0 exited_early=0 exit_code=0 window_visible=0 "
                  "shortcut_exists=0 shortcut_result=0");
    EXPECT_EQ(watcher.text(),
              u"安装已完成，但应用启动失败。\n\n无法创建应用进程，系统错误：2\n诊断码：WIN-F0S0R0-C2-X0-W0-L0\n"
              u"启动文件：缺失；签名：异常；运行库：缺失\n详细日志已自动保存到：\n" +
                  setup::InstallerLogFolder());
}

TEST_F(LaunchWin, ShortcutWhenTheLauncherCannotStart) {
    // dir_ holds no launcher, so the direct start fails and the shortcut is the way left to start
    // the helper. The success line then names its source and carries no process id.
    MakeShortcut(L"window");
    FastLaunch launch(context_);
    EXPECT_TRUE(LaunchInstalledApp(launch, context_));
    EXPECT_EQ(NewEvents().back(), "event=launch_success source=start_menu_shortcut window_visible=1 shortcut=\"" +
                                      Narrow(shortcut_) + "\"");
}

}  // namespace
}  // namespace setupwright
