// The installer window's procedure: turns messages into reducer events, runs the checks a button needs
// first, and applies what the reducer asks for.
#include <string>

#include "event_log.h"
#include "folders.h"
#include "install_dir.h"
#include "install_worker_win.h"
#include "launch_win.h"
#include "paint.h"
#include "paint_controls.h"
#include "paint_primitives.h"
#include "path_entry.h"
#include "path_entry_win.h"
#include "payload.h"
#include "preflight.h"
#include "wide.h"
#include "window_controls.h"
#include "window_main.h"
#include "window_state.h"

namespace setup {

namespace {

bool ShortcutChecked(const InstallContext& context) {
    return SendMessageW(context.shortcutCheckBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The folder check of both buttons; a failure sends the user back to the edit box.
bool ValidateInstallPath(InstallContext& context) {
    const bool valid = ValidateInstallPathText(context, ReadWindowText(context.installDirEdit),
                                               ShortcutChecked(context), SystemFolderApi());
    if (!valid) {
        SetFocus(context.installDirEdit);
        InvalidateRect(context.mainWindow, nullptr, FALSE);
    }
    return valid;
}

void Apply(InstallContext& context, const WindowEffects& effects);

void StartWorker(InstallContext& context) {
    context.workerThread = CreateThread(nullptr, 0, setupwright::InstallWorker, &context, 0, nullptr);
    if (context.workerThread == nullptr) {
        Apply(context, ReduceWindow(context, WindowEvent::Of(WindowEvent::Kind::ThreadCreationFailed)));
    }
}

void Apply(InstallContext& context, const WindowEffects& effects) {
    if (effects.closeThread != nullptr) CloseHandle(effects.closeThread);
    if (effects.startRun) context.startupId = NewStartupId();
    if (effects.updateControls) UpdateControlsForState(context);
    // The worker starts once the controls show the run: it reads the record from then on.
    if (effects.startRun) StartWorker(context);
    if (effects.invalidate) InvalidateRect(context.mainWindow, nullptr, FALSE);
    if (effects.focus == FocusTarget::InstallDirEdit) SetFocus(context.installDirEdit);
    if (effects.beep) MessageBeep(MB_ICONASTERISK);
    if (effects.launch) {
        const bool launched = setupwright::LaunchInstalledApp(context);
        Apply(context, ReduceWindow(context, WindowEvent::Launch(launched)));
    }
    if (effects.destroy) DestroyWindow(context.mainWindow);
}

void OnButton(InstallContext& context, WindowButton button) {
    bool pathValid = false;
    bool preflightPassed = false;
    switch (ChecksForButton(context, button)) {
        case ButtonChecks::PathThenPreflight:
            pathValid = ValidateInstallPath(context);
            preflightPassed = pathValid && RunPreflightChecks(context);
            break;
        case ButtonChecks::Path:
            pathValid = ValidateInstallPath(context);
            break;
        case ButtonChecks::None:
            break;
    }
    Apply(context, ReduceWindow(context, WindowEvent::Pressed(button, pathValid, preflightPassed)));
}

void OnBrowse(InstallContext& context) {
    if (context.existingInstall) return;  // the installation keeps its folder
    const bool picked =
        BrowseInstallFolder(context, SystemFolderApi(), [&](std::u16string_view title, const std::u16string& start) {
            return PickFolder(context.mainWindow, title, start);
        });
    // Shown in the edit box, which runs the folder tracking through EN_CHANGE.
    if (picked) SetWindowTextW(context.installDirEdit, Wide(context.installDir));
    InvalidateRect(context.mainWindow, nullptr, FALSE);
}

// True when the command was the window's own.
bool OnCommand(InstallContext& context, int id, int code) {
    if (id == kInstallDirEditId) {
        if (code != EN_CHANGE) return false;
        TrackInstallFolder(context, ReadWindowText(context.installDirEdit), SystemFolderApi());
        InvalidateRect(context.mainWindow, nullptr, FALSE);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case kPrimaryButtonId:
            OnButton(context, WindowButton::Primary);
            return true;
        case kSecondaryButtonId:
            OnButton(context, WindowButton::Secondary);
            return true;
        case kBrowseButtonId:
            OnBrowse(context);
            return true;
        case kShortcutCheckBoxId:
            context.desktopShortcut = ShortcutChecked(context);
            InvalidateRect(context.shortcutCheckBox, nullptr, FALSE);
            InvalidateRect(context.mainWindow, nullptr, FALSE);
            return true;
        default:
            return false;
    }
}

void OnPaint(InstallContext& context, HWND window) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    const std::u16string folder = CurrentInstallDir(context);
    PageInputs inputs;
    inputs.installDir = folder;
    inputs.shortcutChecked = ShortcutChecked(context);
    PaintClient(dc, client.right - client.left, client.bottom - client.top, context, inputs);
    EndPaint(window, &paint);
}

// The low 32 bits of a private message's wParam, as the signed value the sender posted.
int32_t MessageValue(WPARAM wParam) { return static_cast<int32_t>(static_cast<uint32_t>(wParam & 0xFFFFFFFFu)); }

LRESULT ColourControl(WPARAM dc, COLORREF background, const InstallContext& context) {
    SetTextColor(reinterpret_cast<HDC>(dc), palette::kValue);
    SetBkColor(reinterpret_cast<HDC>(dc), background);
    return reinterpret_cast<LRESULT>(context.backgroundBrush);
}

}  // namespace

LRESULT CALLBACK InstallerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    InstallContext& context = CurrentInstall;
    switch (message) {
        case WM_COMMAND:
            if (!OnCommand(context, LOWORD(wParam), HIWORD(wParam))) break;
            return 0;
        case kProgressMessage:
            Apply(context, ReduceWindow(context, WindowEvent::Of(WindowEvent::Kind::Progress, MessageValue(wParam))));
            return 0;
        case kResultMessage:
            Apply(context, ReduceWindow(context, WindowEvent::Of(WindowEvent::Kind::Result, MessageValue(wParam))));
            return 0;
        case WM_CLOSE:
            Apply(context, ReduceWindow(context, WindowEvent::Of(WindowEvent::Kind::Close)));
            return 0;
        case WM_DESTROY:
            RemoveExtractedPayload(context);
            PostQuitMessage(0);
            return 0;
        case WM_PAINT:
            OnPaint(context, window);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_DRAWITEM:
            DrawOwnerButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), context);
            return TRUE;
        case WM_CTLCOLOREDIT:
            return ColourControl(wParam, palette::kControl, context);
        case WM_CTLCOLORSTATIC:
            // A disabled or read-only edit box asks with this message: it keeps the edit box's colours.
            if (reinterpret_cast<HWND>(lParam) == context.installDirEdit) {
                return ColourControl(wParam, palette::kControl, context);
            }
            break;
        case WM_CTLCOLORBTN:
            return ColourControl(wParam, palette::kPanel, context);
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace setup
