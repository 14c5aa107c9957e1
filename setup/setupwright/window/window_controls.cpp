#include "window_controls.h"

#include "wide.h"
#include "window_state.h"

namespace setup {

std::u16string ReadWindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int read = GetWindowTextW(window, text.data(), length + 1);
    return FromWide(text.c_str(), static_cast<std::size_t>(read > 0 ? read : 0));
}

bool SetButtonText(HWND control, std::u16string_view text) {
    wchar_t current[64] = {};
    GetWindowTextW(control, current, 64);
    const std::u16string wanted(text);
    if (FromWide(current) == wanted) return false;
    SetWindowTextW(control, Wide(wanted));
    InvalidateRect(control, nullptr, FALSE);
    return true;
}

void ShowSettingsControls(const InstallContext& context, bool show) {
    for (HWND control : {context.installDirEdit, context.browseButton, context.shortcutCheckBox}) {
        ShowWindow(control, show ? SW_SHOW : SW_HIDE);
    }
    EnableWindow(context.installDirEdit, !context.existingInstall);
    EnableWindow(context.browseButton, !context.existingInstall);
}

void UpdateControlsForState(const InstallContext& context) {
    const ControlView view = ControlsForState(context);
    SetButtonText(context.primaryButton, view.primaryText);
    EnableWindow(context.primaryButton, view.primaryEnabled);
    if (!view.secondaryText.empty()) SetButtonText(context.secondaryButton, view.secondaryText);
    ShowWindow(context.secondaryButton, view.secondaryVisible ? SW_SHOW : SW_HIDE);
    ShowSettingsControls(context, view.settingsVisible);
    InvalidateRect(context.mainWindow, nullptr, FALSE);
}

}  // namespace setup
