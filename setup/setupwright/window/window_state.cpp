#include "window_state.h"

#include "product.h"

namespace setup {

namespace {

// Which flag picks the primary button's second text in a row.
enum class PrimaryAlternative { None, SameVersion, RebootRequired };

struct ControlRow {
    InstallerState state;
    bool settingsShown;  // only told apart in Ready
    std::u16string_view primary;
    std::u16string_view primaryAlternative;
    PrimaryAlternative alternativeWhen;
    bool primaryEnabled;
    std::u16string_view secondary;
    bool secondaryVisible;
    bool settingsVisible;
};

constexpr ControlRow kControlRows[] = {
    {InstallerState::Ready, false, u"一键安装", u"重新安装", PrimaryAlternative::SameVersion, true, u"安装设置", true,
     false},
    {InstallerState::Ready, true, u"按此设置安装", u"按此设置重新安装", PrimaryAlternative::SameVersion, true, u"返回",
     true, true},
    {InstallerState::Installing, false, u"正在安装", u"", PrimaryAlternative::None, false, u"", false, false},
    {InstallerState::Done, false, u"打开应用", u"完成", PrimaryAlternative::RebootRequired, true, u"稍后", true, false},
    {InstallerState::Failed, false, u"重试", u"", PrimaryAlternative::None, true, u"调整设置", true, false},
};

const ControlRow& RowFor(const InstallContext& context) {
    const bool settings = context.uiState == InstallerState::Ready && context.settingsShown;
    for (const ControlRow& row : kControlRows) {
        if (row.state == context.uiState && row.settingsShown == settings) return row;
    }
    return kControlRows[0];  // a state outside the enum shows as Ready
}

// A body that names the product is written in two parts, the display name between them.
struct FailureRow {
    int32_t codes[3];
    std::u16string_view heading;
    std::u16string_view body;
    std::u16string_view bodyAfterName;  // empty: the body names no product
    bool bodyFixed;                     // shown whatever text the run left
};

constexpr FailureRow kFailureRows[] = {
    {{1638, 1638, 1638},
     u"当前版本暂时无法替换",
     u"请关闭正在运行的 ",
     u"后重试。若仍无法安装，可先卸载当前版本；账号和个人设置不会被删除。",
     true},
    {{1625, 740, 1925},
     u"需要电脑管理员授权",
     u"当前电脑策略不允许用户级安装。请电脑管理员确认安装策略，并在 UAC 中授权。",
     u"",
     false},
};

constexpr FailureRow kGenericFailure = {{0, 0, 0},
                                        u"安装程序已停止",
                                        u"请确认磁盘空间充足，并关闭正在运行的 ",
                                        u"后重试。安装日志已自动保存在本地，若问题持续请将日志目录发送给客服。",
                                        false};

bool InRunnableState(const InstallContext& context) {
    return context.uiState == InstallerState::Ready || context.uiState == InstallerState::Failed;
}

}  // namespace

ControlView ControlsForState(const InstallContext& context) {
    const ControlRow& row = RowFor(context);
    const bool alternative = (row.alternativeWhen == PrimaryAlternative::SameVersion && context.sameVersion) ||
                             (row.alternativeWhen == PrimaryAlternative::RebootRequired && context.rebootRequired);
    ControlView view;
    view.primaryText = alternative ? row.primaryAlternative : row.primary;
    view.primaryEnabled = row.primaryEnabled;
    view.secondaryText = row.secondary;
    view.secondaryVisible = row.secondaryVisible;
    view.settingsVisible = row.settingsVisible;
    view.folderEditable = !context.existingInstall;
    return view;
}

FailureTexts FailureTextsFor(int32_t resultCode, std::u16string_view messageText) {
    const FailureRow* row = &kGenericFailure;
    for (const FailureRow& candidate : kFailureRows) {
        for (int32_t code : candidate.codes) {
            if (code == resultCode) row = &candidate;
        }
    }
    if (!row->bodyFixed && !messageText.empty()) return {std::u16string(row->heading), std::u16string(messageText)};
    std::u16string body(row->body);
    if (!row->bodyAfterName.empty()) {
        body += product::kDisplayName;
        body += row->bodyAfterName;
    }
    return {std::u16string(row->heading), std::move(body)};
}

ButtonChecks ChecksForButton(const InstallContext& context, WindowButton button) {
    if (button == WindowButton::Primary) {
        return InRunnableState(context) && context.workerThread == nullptr ? ButtonChecks::PathThenPreflight
                                                                           : ButtonChecks::None;
    }
    return context.uiState == InstallerState::Ready && context.settingsShown ? ButtonChecks::Path : ButtonChecks::None;
}

namespace {

WindowEffects OnPrimary(InstallContext& context, const WindowEvent& event) {
    WindowEffects effects;
    switch (context.uiState) {
        case InstallerState::Ready:
        case InstallerState::Failed:
            if (context.workerThread != nullptr) break;
            if (event.pathValid && event.preflightPassed) {
                context.uiState = InstallerState::Installing;
                ResetRunProgress(context);
                effects.startRun = true;
                effects.updateControls = true;
            } else {
                context.uiState = InstallerState::Ready;
                context.settingsShown = true;
                effects.focus = FocusTarget::InstallDirEdit;
                effects.invalidate = true;
                effects.updateControls = true;
            }
            break;
        case InstallerState::Done:
            if (context.rebootRequired) {
                effects.destroy = true;
            } else {
                effects.launch = true;
            }
            break;
        case InstallerState::Installing:
            break;
    }
    return effects;
}

WindowEffects OnSecondary(InstallContext& context, const WindowEvent& event) {
    WindowEffects effects;
    switch (context.uiState) {
        case InstallerState::Ready:
            if (!context.settingsShown) {
                context.settingsShown = true;
                effects.updateControls = true;
            } else if (event.pathValid) {
                context.settingsShown = false;
                effects.updateControls = true;
            }
            // A folder that failed keeps the settings open with its text; the path check showed it already.
            break;
        case InstallerState::Failed:
            context.uiState = InstallerState::Ready;
            context.settingsShown = true;
            effects.updateControls = true;
            effects.focus = FocusTarget::InstallDirEdit;
            break;
        case InstallerState::Done:
            effects.destroy = true;
            break;
        case InstallerState::Installing:
            break;  // the button is hidden
    }
    return effects;
}

WindowEffects OnResult(InstallContext& context, int32_t code) {
    WindowEffects effects;
    effects.closeThread = context.workerThread;
    context.workerThread = nullptr;
    context.resultCode = code;
    const auto unsignedCode = static_cast<uint32_t>(code);
    context.rebootRequired = IsRestartResult(unsignedCode);
    if (IsSuccessResult(unsignedCode)) {
        context.displayedProgress = 100;
        context.uiState = InstallerState::Done;
    } else if (context.installScope == InstallScope::AllUsers && IsCancelResult(unsignedCode)) {
        // The elevation prompt was refused or the elevated run cancelled: nothing was installed.
        context.uiState = InstallerState::Ready;
        context.settingsShown = true;
        context.messageText = std::u16string(kElevationCancelledText);
    } else {
        context.uiState = InstallerState::Failed;
    }
    effects.updateControls = true;
    return effects;
}

}  // namespace

WindowEffects ReduceWindow(InstallContext& context, const WindowEvent& event) {
    WindowEffects effects;
    switch (event.kind) {
        case WindowEvent::Kind::Button:
            return event.button == WindowButton::Primary ? OnPrimary(context, event) : OnSecondary(context, event);
        case WindowEvent::Kind::ThreadCreationFailed:
            if (context.uiState == InstallerState::Installing) {
                context.uiState = InstallerState::Failed;
                effects.updateControls = true;
            }
            break;
        case WindowEvent::Kind::Progress:
            // The bar never moves backwards within a run.
            if (event.value > context.displayedProgress) {
                context.displayedProgress = event.value;
                effects.invalidate = true;
            }
            break;
        case WindowEvent::Kind::Result:
            return OnResult(context, event.value);
        case WindowEvent::Kind::Close:
            if (context.uiState == InstallerState::Installing) {
                effects.beep = true;
            } else {
                effects.destroy = true;
            }
            break;
        case WindowEvent::Kind::LaunchResult:
            effects.destroy = event.launched;
            break;
    }
    return effects;
}

}  // namespace setup
