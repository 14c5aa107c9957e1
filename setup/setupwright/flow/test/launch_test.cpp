// The launch over a scripted system and clock: events, diagnostic code and box text.
#include "launch.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "text.h"

namespace setupwright {
namespace {

const std::u16string kDir = u"C:\\Program Files\\BrinmoorWindows";
const std::u16string kLauncher = kDir + u"\\Tallisk.exe";
const std::u16string kShortcut = u"C:\\ProgramData\\Start Menu\\Programs\\Tallisk\\Tallisk.lnk";
const std::u16string kId = u"0f8fad5b-d9cb-469f-a165-70867728950e";

struct FakeLaunch {
    using Process = int;
    bool launcherExists = true;
    bool signatureValid = true;
    bool runtimeExists = true;
    bool shortcutExists = false;
    std::deque<uint32_t> createErrors;  // per attempt, then 0 (started)
    uint32_t createAlways = 0;          // when not 0: every attempt fails with it
    int64_t windowAt = -1;              // ms after the start when the launcher's window shows; -1: never
    bool otherWindow = false;           // a window of another process shows (an instance already running)
    int64_t otherWindowAt = 0;
    int64_t endsAt = -1;  // ms after the start when the launcher ends; -1: never
    uint32_t exitCode = 0;
    int64_t shellResult = 42;

    uint64_t now = 1000;
    uint64_t startedAt = 0;
    std::vector<uint32_t> sleeps;
    std::vector<std::u16string> events;
    std::map<std::u16string, std::optional<std::u16string>> environment;
    std::vector<std::u16string> boxes;
    int fronted = 0;
    bool shortcutOpened = false;
    std::u16string commandLine;
    std::u16string folder;

    std::u16string InstallDir() { return kDir; }
    bool FileStatus(const std::u16string& path, uint64_t& size, uint32_t& error) {
        EXPECT_EQ(path, kLauncher);
        if (!launcherExists) {
            error = 2;
            return false;
        }
        size = 123456;
        return true;
    }
    bool VerifySignature(const std::u16string&) { return signatureValid; }
    bool Exists(const std::u16string& path) {
        if (path == kShortcut) return shortcutExists;
        EXPECT_EQ(path, kDir + u"\\runtime\\bin\\server\\jvm.dll");
        return runtimeExists;
    }
    std::u16string NewStartupId() { return u"fresh-id"; }
    std::u16string EventLogPath() { return u"C:\\L\\BrinmoorWindowsInstaller\\launch-diagnostics.log"; }
    void SetEnvironment(const std::u16string& name, const std::optional<std::u16string>& value) {
        environment[name] = value;
    }
    void WriteEvent(std::u16string_view text) { events.emplace_back(text); }
    uint32_t StartProcess(const std::u16string& app, const std::u16string& line, const std::u16string& dir, Process& p,
                          uint32_t& pid) {
        EXPECT_EQ(app, kLauncher);
        commandLine = line;
        folder = dir;
        uint32_t error = createAlways;
        if (error == 0 && !createErrors.empty()) {
            error = createErrors.front();
            createErrors.pop_front();
        }
        if (error != 0) return error;
        p = 7;
        pid = 4321;
        startedAt = now;
        return 0;
    }
    void Sleep(uint32_t ms) {
        sleeps.push_back(ms);
        now += ms;
    }
    uint64_t Now() { return now; }
    const void* FindProductWindow(uint32_t pid) {
        static const int window = 0;
        const int64_t since = static_cast<int64_t>(now - startedAt);
        if (pid != 0) return startedAt != 0 && windowAt >= 0 && since >= windowAt ? &window : nullptr;
        return otherWindow && since >= otherWindowAt ? &window : nullptr;
    }
    void BringWindowToFront(const void*) { ++fronted; }
    bool HasEnded(Process&) { return endsAt >= 0 && static_cast<int64_t>(now - startedAt) >= endsAt; }
    uint32_t ExitCode(Process&) { return exitCode; }
    void CloseProcess(Process&) {}
    std::u16string StartMenuShortcutPath() { return kShortcut; }
    int64_t OpenShortcut(const std::u16string& path) {
        EXPECT_EQ(path, kShortcut);
        shortcutOpened = true;
        startedAt = now;
        return shellResult;
    }
    void ShowWarning(std::u16string_view text) { boxes.emplace_back(text); }
    std::u16string InstallerLogFolder() { return u"C:\\L\\BrinmoorWindowsInstaller"; }
};

setup::InstallContext Context(std::u16string id = kId) {
    setup::InstallContext c;
    c.startupId = std::move(id);
    return c;
}

const std::u16string kLaunchStarted = u"event=launch_started startup_id=" + kId;

struct LaunchCase {
    const char* what;
    void (*script)(FakeLaunch&);
    bool result;
    std::vector<std::u16string> events;
    std::vector<std::u16string> boxes;
};

TEST(LaunchInstalledApp, Outcomes) {
    const std::u16string launcherQ = u"\"" + kLauncher + u"\"";
    const std::u16string failTail = u" startup_id=" + kId + u" version=0.1.94 launcher=" + launcherQ;
    const LaunchCase cases[] = {
        {"window of the started launcher",
         [](FakeLaunch& f) { f.windowAt = 450; },
         true,
         {kLaunchStarted,
          u"event=launch_success process_id=4321 startup_id=" + kId + u" window_visible=1 launcher=" + launcherQ},
         {}},
        {"hands over to a running instance and exits 0",
         [](FakeLaunch& f) {
             f.endsAt = 300;
             f.otherWindow = true;
             f.otherWindowAt = 300;
         },
         true,
         {kLaunchStarted,
          u"event=launch_success process_id=4321 startup_id=" + kId + u" window_visible=1 launcher=" + launcherQ},
         {}},
        {"no window in 15 s",
         [](FakeLaunch&) {},
         true,
         {kLaunchStarted, u"event=launch_pending process_id=4321 startup_id=" + kId +
                              u" process_alive=1 exit_code=0 window_visible=0 launcher=" + launcherQ},
         {}},
        {"ended with 0, no window",
         [](FakeLaunch& f) { f.endsAt = 0; },
         true,
         {kLaunchStarted, u"event=launch_pending process_id=4321 startup_id=" + kId +
                              u" process_alive=0 exit_code=0 window_visible=0 launcher=" + launcherQ},
         {}},
        {"ended with 3 at once",
         [](FakeLaunch& f) {
             f.endsAt = 0;
             f.exitCode = 3;
             f.shortcutExists = true;
         },
         false,
         {kLaunchStarted,
          u"event=launch_failed diagnostic_code=WIN-F1S1R1-C0-X3-W0-L0" + failTail +
              u" file_exists=1 file_status_error=0 file_size=123456 signature_valid=1 runtime_exists=1 create_error=0 "
              u"process_id=4321 process_created=1 exited_early=1 exit_code=3 window_visible=0 shortcut_exists=1 "
              u"shortcut_result=0"},
         {u"安装已完成，但应用启动失败。\n\n应用进程异常退出，退出码：3\n诊断码：WIN-F1S1R1-C0-X3-W0-"
          u"L0\n启动文件：存在；"
          u"签名：有效；运行库：存在\n详细日志已自动保存到：\nC:\\L\\BrinmoorWindowsInstaller"}},
        {"no launcher and no shortcut",
         [](FakeLaunch& f) {
             f.launcherExists = false;
             f.createAlways = 2;
             f.runtimeExists = false;
         },
         false,
         {kLaunchStarted,
          u"event=launch_failed diagnostic_code=WIN-F0S0R0-C2-X0-W0-L0" + failTail +
              u" file_exists=0 file_status_error=2 file_size=0 signature_valid=0 runtime_exists=0 create_error=2 "
              u"process_id=0 process_created=0 exited_early=0 exit_code=0 window_visible=0 shortcut_exists=0 "
              u"shortcut_result=0"},
         {u"安装已完成，但应用启动失败。\n\n无法创建应用进程，系统错误：2\n诊断码：WIN-F0S0R0-C2-X0-W0-"
          u"L0\n启动文件：缺失；"
          u"签名：异常；运行库：缺失\n详细日志已自动保存到：\nC:\\L\\BrinmoorWindowsInstaller"}},
        {"shortcut opens and its window shows",
         [](FakeLaunch& f) {
             f.createAlways = 193;
             f.shortcutExists = true;
             f.otherWindow = true;
             f.otherWindowAt = 600;
         },
         true,
         {kLaunchStarted,
          u"event=launch_success source=start_menu_shortcut window_visible=1 shortcut=\"" + kShortcut + u"\""},
         {}},
        {"shortcut opens, no window",
         [](FakeLaunch& f) {
             f.createAlways = 193;
             f.shortcutExists = true;
         },
         true,
         {kLaunchStarted,
          u"event=launch_pending source=start_menu_shortcut window_visible=0 shortcut=\"" + kShortcut + u"\""},
         {}},
        {"shortcut refused with 2",
         [](FakeLaunch& f) {
             f.createAlways = 193;
             f.shortcutExists = true;
             f.shellResult = 2;
             f.signatureValid = false;
         },
         false,
         {kLaunchStarted,
          u"event=launch_failed diagnostic_code=WIN-F1S0R1-C193-X0-W0-L2" + failTail +
              u" file_exists=1 file_status_error=0 file_size=123456 signature_valid=0 runtime_exists=1 "
              u"create_error=193 "
              u"process_id=0 process_created=0 exited_early=0 exit_code=0 window_visible=0 shortcut_exists=1 "
              u"shortcut_result=2"},
         {u"安装已完成，但应用启动失败。\n\n无法创建应用进程，系统错误：193\n诊断码：WIN-F1S0R1-C193-X0-W0-"
          u"L2\n启动文件：存在；"
          u"签名：异常；运行库：存在\n详细日志已自动保存到：\nC:\\L\\BrinmoorWindowsInstaller"}},
        {"second attempt starts it",
         [](FakeLaunch& f) {
             f.createErrors = {5};
             f.windowAt = 0;
         },
         true,
         {kLaunchStarted,
          u"event=launch_success process_id=4321 startup_id=" + kId + u" window_visible=1 launcher=" + launcherQ},
         {}},
    };
    for (const LaunchCase& c : cases) {
        FakeLaunch f;
        c.script(f);
        EXPECT_EQ(LaunchInstalledApp(f, Context()), c.result) << c.what;
        EXPECT_EQ(f.events, c.events) << c.what;
        EXPECT_EQ(f.boxes, c.boxes) << c.what;
    }
}

TEST(LaunchInstalledApp, AttemptsPausesAndEnvironment) {
    FakeLaunch f;
    f.launcherExists = false;
    f.createAlways = 2;
    LaunchInstalledApp(f, Context());
    EXPECT_EQ(f.sleeps, (std::vector<uint32_t>{400, 400}));  // none after the third attempt
    EXPECT_EQ(f.commandLine, u"\"" + kLauncher + u"\"");
    EXPECT_EQ(f.folder, kDir);
    EXPECT_EQ(f.environment[u"ZUNTH_INSTALLER_LAUNCH_LOG"], u"C:\\L\\BrinmoorWindowsInstaller\\launch-diagnostics.log");
    EXPECT_EQ(f.environment[u"ZUNTH_STARTUP_ID"], kId);
    EXPECT_FALSE(f.shortcutOpened);
}

TEST(LaunchInstalledApp, WaitsFifteenSecondsThenPending) {
    FakeLaunch f;
    EXPECT_TRUE(LaunchInstalledApp(f, Context()));
    EXPECT_EQ(f.now - f.startedAt, 15000u);  // 100 polls of 150 ms
    EXPECT_EQ(f.sleeps.size(), 100u);
}

TEST(LaunchInstalledApp, EmptyStartupIdUsesAFreshOne) {
    FakeLaunch f;
    f.windowAt = 0;
    setup::InstallContext context = Context(u"");
    EXPECT_TRUE(LaunchInstalledApp(f, context));
    EXPECT_EQ(f.events.front(), u"event=launch_started startup_id=fresh-id");
    EXPECT_EQ(f.environment[u"ZUNTH_STARTUP_ID"], u"fresh-id");
    EXPECT_TRUE(context.startupId.empty());
}

}  // namespace
}  // namespace setupwright
