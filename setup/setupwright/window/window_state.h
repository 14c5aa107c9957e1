// The installer window's states as data and one reducer: what each state shows on the five controls, the
// failure texts by result code, and how a button, the worker's messages, a close request or a launch move
// the state. The window procedure applies what the reducer asks for; nothing here calls the system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "install_context.h"

namespace setup {

// Control ids.
inline constexpr int kPrimaryButtonId = 1001;
inline constexpr int kSecondaryButtonId = 1002;
inline constexpr int kInstallDirEditId = 1003;
inline constexpr int kBrowseButtonId = 1004;
inline constexpr int kShortcutCheckBoxId = 1005;

inline constexpr std::u16string_view kElevationCancelledText = u"已取消管理员授权，安装尚未开始。";

// What the five controls show in a state.
struct ControlView {
    std::u16string_view primaryText;
    bool primaryEnabled = true;
    std::u16string_view secondaryText;  // empty: the text stays as it is
    bool secondaryVisible = true;
    bool settingsVisible = false;  // edit box, browse button and check box together
    bool folderEditable = true;    // edit box and browse button enabled (the check box always is)
};

ControlView ControlsForState(const InstallContext& context);

// Heading and body of the failed page.
struct FailureTexts {
    std::u16string heading;
    std::u16string body;
};

// The texts for `resultCode`; `messageText` replaces the generic body where a run left one.
FailureTexts FailureTextsFor(int32_t resultCode, std::u16string_view messageText);

enum class WindowButton { Primary, Secondary };

// The checks a button press runs before it reaches the reducer: the install path (and only after it
// passed, the preflight checks).
enum class ButtonChecks { None, Path, PathThenPreflight };

ButtonChecks ChecksForButton(const InstallContext& context, WindowButton button);

struct WindowEvent {
    enum class Kind {
        Button,                // a primary or secondary button command, with the outcome of its checks
        ThreadCreationFailed,  // the worker of a run that was just started could not be created
        Progress,              // the progress message, with its percent
        Result,                // the result message, with the run's code
        Close,                 // WM_CLOSE
        LaunchResult,          // LaunchInstalledApp returned, with whether the window may close
    };
    Kind kind = Kind::Close;
    WindowButton button = WindowButton::Primary;
    bool pathValid = false;        // Button: the install path passed
    bool preflightPassed = false;  // Button: the preflight checks passed
    int32_t value = 0;             // Progress: percent; Result: result code
    bool launched = false;         // LaunchResult

    static WindowEvent Pressed(WindowButton b, bool path = false, bool preflight = false) {
        WindowEvent e;
        e.kind = Kind::Button;
        e.button = b;
        e.pathValid = path;
        e.preflightPassed = preflight;
        return e;
    }
    static WindowEvent Of(Kind k, int32_t v = 0) {
        WindowEvent e;
        e.kind = k;
        e.value = v;
        return e;
    }
    static WindowEvent Launch(bool ok) {
        WindowEvent e = Of(Kind::LaunchResult);
        e.launched = ok;
        return e;
    }
};

enum class FocusTarget { None, InstallDirEdit };

// What the window procedure does after the reducer changed the record, in this order: close the finished
// worker's handle, start a run (a new startup id, then the worker thread; its failure comes back as
// ThreadCreationFailed), apply the control table, invalidate, move the focus, beep, launch the
// application (its outcome comes back as LaunchResult), destroy the window.
struct WindowEffects {
    ThreadHandle closeThread = nullptr;
    bool startRun = false;
    bool updateControls = false;
    bool invalidate = false;
    FocusTarget focus = FocusTarget::None;
    bool beep = false;
    bool launch = false;
    bool destroy = false;
};

WindowEffects ReduceWindow(InstallContext& context, const WindowEvent& event);

}  // namespace setup
