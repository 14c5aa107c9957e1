// The five child controls of the installer window set from the control table of the record's state.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "install_context.h"

namespace setup {

// The whole text of a window.
std::u16string ReadWindowText(HWND window);

// Sets a button's text only when it differs from the current one (compared over its first 64 characters),
// and then repaints the button without erasing: an unchanged text repaints nothing. True when it changed.
bool SetButtonText(HWND control, std::u16string_view text);

// Shows or hides the edit box, the browse button and the check box together; the folder controls are
// enabled only while no installation exists (the check box always is).
void ShowSettingsControls(const InstallContext& context, bool show);

// Texts, visibility and enabled state of the five controls for the record's state, then a repaint of the
// whole window without erasing.
void UpdateControlsForState(const InstallContext& context);

}  // namespace setup
