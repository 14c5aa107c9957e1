// The window's states: the transition table row by row, the progress and result rules, the control table
// and the failed page's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_state.h"

using namespace setup;

namespace {

using Kind = WindowEvent::Kind;

ThreadHandle FakeThread() {
    static int thread;
    return reinterpret_cast<ThreadHandle>(&thread);
}

InstallContext InState(InstallerState state, bool settings = false) {
    InstallContext c;
    c.uiState = state;
    c.settingsShown = settings;
    if (state == InstallerState::Installing) c.workerThread = FakeThread();
    return c;
}

WindowEvent Primary(bool path, bool preflight) { return WindowEvent::Pressed(WindowButton::Primary, path, preflight); }
WindowEvent Secondary(bool path = false) { return WindowEvent::Pressed(WindowButton::Secondary, path); }

}  // namespace

TEST(WindowStates, TransitionTable) {
    struct Row {
        const char* name;
        InstallContext before;
        WindowEvent event;
        InstallerState after;
        bool settingsAfter;
        bool startRun;
        bool destroy;
        bool launch;
        FocusTarget focus;
    } rows[] = {
        {"ready, primary, checks passed", InState(InstallerState::Ready), Primary(true, true),
         InstallerState::Installing, false, true, false, false, FocusTarget::None},
        {"ready, primary, path failed", InState(InstallerState::Ready), Primary(false, false), InstallerState::Ready,
         true, false, false, false, FocusTarget::InstallDirEdit},
        {"ready, primary, preflight failed", InState(InstallerState::Ready), Primary(true, false),
         InstallerState::Ready, true, false, false, false, FocusTarget::InstallDirEdit},
        {"ready, secondary opens settings", InState(InstallerState::Ready), Secondary(), InstallerState::Ready, true,
         false, false, false, FocusTarget::None},
        {"ready, secondary closes settings with a valid folder", InState(InstallerState::Ready, true), Secondary(true),
         InstallerState::Ready, false, false, false, false, FocusTarget::None},
        {"ready, secondary keeps settings with an invalid folder", InState(InstallerState::Ready, true),
         Secondary(false), InstallerState::Ready, true, false, false, false, FocusTarget::None},
        {"installing, thread creation failed", InState(InstallerState::Installing),
         WindowEvent::Of(Kind::ThreadCreationFailed), InstallerState::Failed, false, false, false, false,
         FocusTarget::None},
        {"installing, result 0", InState(InstallerState::Installing), WindowEvent::Of(Kind::Result, 0),
         InstallerState::Done, false, false, false, false, FocusTarget::None},
        {"installing, result 1641", InState(InstallerState::Installing), WindowEvent::Of(Kind::Result, 1641),
         InstallerState::Done, false, false, false, false, FocusTarget::None},
        {"installing, result 3010", InState(InstallerState::Installing), WindowEvent::Of(Kind::Result, 3010),
         InstallerState::Done, false, false, false, false, FocusTarget::None},
        {"installing, result 1603", InState(InstallerState::Installing), WindowEvent::Of(Kind::Result, 1603),
         InstallerState::Failed, false, false, false, false, FocusTarget::None},
        {"installing, primary does nothing", InState(InstallerState::Installing), Primary(true, true),
         InstallerState::Installing, false, false, false, false, FocusTarget::None},
        {"installing, close beeps", InState(InstallerState::Installing), WindowEvent::Of(Kind::Close),
         InstallerState::Installing, false, false, false, false, FocusTarget::None},
        {"done, primary launches", InState(InstallerState::Done), Primary(false, false), InstallerState::Done, false,
         false, false, true, FocusTarget::None},
        {"done, launch started", InState(InstallerState::Done), WindowEvent::Launch(true), InstallerState::Done, false,
         false, true, false, FocusTarget::None},
        {"done, launch failed stays", InState(InstallerState::Done), WindowEvent::Launch(false), InstallerState::Done,
         false, false, false, false, FocusTarget::None},
        {"done, secondary closes", InState(InstallerState::Done), Secondary(), InstallerState::Done, false, false, true,
         false, FocusTarget::None},
        {"done, close", InState(InstallerState::Done), WindowEvent::Of(Kind::Close), InstallerState::Done, false, false,
         true, false, FocusTarget::None},
        {"failed, primary, checks passed", InState(InstallerState::Failed), Primary(true, true),
         InstallerState::Installing, false, true, false, false, FocusTarget::None},
        {"failed, primary, a check failed", InState(InstallerState::Failed), Primary(false, false),
         InstallerState::Ready, true, false, false, false, FocusTarget::InstallDirEdit},
        {"failed, secondary adjusts settings", InState(InstallerState::Failed), Secondary(), InstallerState::Ready,
         true, false, false, false, FocusTarget::InstallDirEdit},
        {"ready, close", InState(InstallerState::Ready), WindowEvent::Of(Kind::Close), InstallerState::Ready, false,
         false, true, false, FocusTarget::None},
        {"failed, close", InState(InstallerState::Failed), WindowEvent::Of(Kind::Close), InstallerState::Failed, false,
         false, true, false, FocusTarget::None},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        InstallContext& c = row.before;
        const WindowEffects effects = ReduceWindow(c, row.event);
        EXPECT_EQ(c.uiState, row.after);
        EXPECT_EQ(c.settingsShown, row.settingsAfter);
        EXPECT_EQ(effects.startRun, row.startRun);
        EXPECT_EQ(effects.destroy, row.destroy);
        EXPECT_EQ(effects.launch, row.launch);
        EXPECT_EQ(effects.focus, row.focus);
        EXPECT_EQ(effects.beep, row.event.kind == Kind::Close && !row.destroy);
    }
}

TEST(WindowStates, ChecksRunOnlyWhereAButtonUsesThem) {
    EXPECT_EQ(ChecksForButton(InState(InstallerState::Ready), WindowButton::Primary), ButtonChecks::PathThenPreflight);
    EXPECT_EQ(ChecksForButton(InState(InstallerState::Failed), WindowButton::Primary), ButtonChecks::PathThenPreflight);
    EXPECT_EQ(ChecksForButton(InState(InstallerState::Done), WindowButton::Primary), ButtonChecks::None);
    EXPECT_EQ(ChecksForButton(InState(InstallerState::Installing), WindowButton::Primary), ButtonChecks::None);
    EXPECT_EQ(ChecksForButton(InState(InstallerState::Ready, true), WindowButton::Secondary), ButtonChecks::Path);
    EXPECT_EQ(ChecksForButton(InState(InstallerState::Ready), WindowButton::Secondary), ButtonChecks::None);
    EXPECT_EQ(ChecksForButton(InState(InstallerState::Failed), WindowButton::Secondary), ButtonChecks::None);

    // A worker that has not reported its end yet blocks a second run.
    InstallContext c = InState(InstallerState::Failed);
    c.workerThread = FakeThread();
    EXPECT_EQ(ChecksForButton(c, WindowButton::Primary), ButtonChecks::None);
    const WindowEffects effects = ReduceWindow(c, Primary(true, true));
    EXPECT_FALSE(effects.startRun);
    EXPECT_EQ(c.uiState, InstallerState::Failed);
}

TEST(WindowStates, RunStartsFromAFreshProgress) {
    InstallContext c = InState(InstallerState::Failed);
    c.progressTotal = 500;
    c.progressCurrent = 77;
    c.progressBackward = 1;
    c.displayedProgress = 64;
    c.resultCode = 1603;
    ReduceWindow(c, Primary(true, true));
    EXPECT_EQ(c.uiState, InstallerState::Installing);
    EXPECT_EQ(c.progressTotal, 1);
    EXPECT_EQ(c.progressCurrent, 0);
    EXPECT_EQ(c.progressBackward, 0);
    EXPECT_EQ(c.displayedProgress, 0);
    EXPECT_EQ(c.resultCode, 0);
}

TEST(WindowStates, ProgressNeverMovesBackwards) {
    InstallContext c = InState(InstallerState::Installing);
    std::vector<int32_t> shown;
    for (int32_t p : {3, 8, 12, 40, 30, 95}) {
        const WindowEffects effects = ReduceWindow(c, WindowEvent::Of(Kind::Progress, p));
        EXPECT_EQ(effects.invalidate, p != 30);
        shown.push_back(c.displayedProgress);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{3, 8, 12, 40, 40, 95}));
    ReduceWindow(c, WindowEvent::Of(Kind::Progress, -5));
    EXPECT_EQ(c.displayedProgress, 95);
}

TEST(WindowStates, ResultMessage) {
    struct Case {
        int32_t code;
        InstallScope scope;
        InstallerState state;
        bool reboot;
        int32_t progress;
        std::u16string message;
        std::u16string primary;
    } cases[] = {
        {0, InstallScope::CurrentUser, InstallerState::Done, false, 100, u"", u"打开应用"},
        {3010, InstallScope::AllUsers, InstallerState::Done, true, 100, u"", u"完成"},
        {1641, InstallScope::CurrentUser, InstallerState::Done, true, 100, u"", u"完成"},
        {1223, InstallScope::AllUsers, InstallerState::Ready, false, 40, u"已取消管理员授权，安装尚未开始。",
         u"按此设置安装"},
        {1602, InstallScope::AllUsers, InstallerState::Ready, false, 40, u"已取消管理员授权，安装尚未开始。",
         u"按此设置安装"},
        {1223, InstallScope::CurrentUser, InstallerState::Failed, false, 40, u"", u"重试"},
        {1603, InstallScope::AllUsers, InstallerState::Failed, false, 40, u"", u"重试"},
        {static_cast<int32_t>(0x800B0100), InstallScope::AllUsers, InstallerState::Failed, false, 40, u"", u"重试"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        InstallContext c = InState(InstallerState::Installing);
        c.installScope = k.scope;
        c.displayedProgress = 40;
        const WindowEffects effects = ReduceWindow(c, WindowEvent::Of(Kind::Result, k.code));
        EXPECT_EQ(effects.closeThread, FakeThread());
        EXPECT_EQ(c.workerThread, nullptr);
        EXPECT_TRUE(effects.updateControls);
        EXPECT_EQ(c.resultCode, k.code);
        EXPECT_EQ(c.uiState, k.state);
        EXPECT_EQ(c.rebootRequired, k.reboot);
        EXPECT_EQ(c.displayedProgress, k.progress);
        EXPECT_EQ(c.messageText, k.message);
        EXPECT_EQ(ControlsForState(c).primaryText, k.primary);
    }
}

TEST(WindowStates, DoneAfterARestartResultClosesWithoutLaunching) {
    InstallContext c = InState(InstallerState::Installing);
    ReduceWindow(c, WindowEvent::Of(Kind::Result, 3010));
    const WindowEffects effects = ReduceWindow(c, Primary(false, false));
    EXPECT_TRUE(effects.destroy);
    EXPECT_FALSE(effects.launch);

    // A later run that needs no restart launches again.
    c.uiState = InstallerState::Installing;
    ReduceWindow(c, WindowEvent::Of(Kind::Result, 0));
    EXPECT_FALSE(c.rebootRequired);
    EXPECT_TRUE(ReduceWindow(c, Primary(false, false)).launch);
}

TEST(WindowStates, ControlTable) {
    struct Row {
        const char* name;
        InstallerState state;
        bool settings, sameVersion, reboot, existing;
        std::u16string primary;
        bool primaryEnabled;
        std::u16string secondary;
        bool secondaryVisible, settingsVisible, editable;
    } rows[] = {
        {"summary", InstallerState::Ready, false, false, false, false, u"一键安装", true, u"安装设置", true, false,
         true},
        {"summary, same version", InstallerState::Ready, false, true, false, true, u"重新安装", true, u"安装设置", true,
         false, false},
        {"settings", InstallerState::Ready, true, false, false, false, u"按此设置安装", true, u"返回", true, true,
         true},
        {"settings, same version", InstallerState::Ready, true, true, false, true, u"按此设置重新安装", true, u"返回",
         true, true, false},
        {"installing", InstallerState::Installing, true, true, false, false, u"正在安装", false, u"", false, false,
         true},
        {"done", InstallerState::Done, false, true, false, false, u"打开应用", true, u"稍后", true, false, true},
        {"done, restart", InstallerState::Done, false, false, true, false, u"完成", true, u"稍后", true, false, true},
        {"failed", InstallerState::Failed, true, true, false, true, u"重试", true, u"调整设置", true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InstallContext c = InState(row.state, row.settings);
        c.sameVersion = row.sameVersion;
        c.rebootRequired = row.reboot;
        c.existingInstall = row.existing;
        const ControlView view = ControlsForState(c);
        EXPECT_EQ(view.primaryText, row.primary);
        EXPECT_EQ(view.primaryEnabled, row.primaryEnabled);
        EXPECT_EQ(view.secondaryText, row.secondary);
        EXPECT_EQ(view.secondaryVisible, row.secondaryVisible);
        EXPECT_EQ(view.settingsVisible, row.settingsVisible);
        EXPECT_EQ(view.folderEditable, row.editable);
    }
}

TEST(WindowStates, FailedPageTexts) {
    const std::u16string generic =
        u"请确认磁盘空间充足，并关闭正在运行的 "
        u"Tallisk后重试。安装日志已自动保存在本地，若问题持续请将日志目录发送给客服。";
    const std::u16string rights = u"当前电脑策略不允许用户级安装。请电脑管理员确认安装策略，并在 UAC 中授权。";
    const std::u16string versionBody =
        u"请关闭正在运行的 Tallisk后重试。若仍无法安装，可先卸载当前版本；账号和个人设置不会被删除。";
    struct Case {
        int32_t code;
        std::u16string message;
        std::u16string heading;
        std::u16string body;
    } cases[] = {
        {1638, u"", u"当前版本暂时无法替换", versionBody},
        {1638, u"worker text", u"当前版本暂时无法替换", versionBody},
        {1625, u"", u"需要电脑管理员授权", rights},
        {740, u"worker text", u"需要电脑管理员授权", u"worker text"},
        {1925, u"", u"需要电脑管理员授权", rights},
        {1603, u"", u"安装程序已停止", generic},
        {1603, u"worker text", u"安装程序已停止", u"worker text"},
        {0, u"", u"安装程序已停止", generic},  // the worker thread could not be created
        {1223, u"", u"安装程序已停止", generic},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        const FailureTexts texts = FailureTextsFor(k.code, k.message);
        EXPECT_EQ(texts.heading, k.heading);
        EXPECT_EQ(texts.body, k.body);
    }
}
