// The installer's own control faces: the owner-drawn buttons and the desktop-shortcut check box, each
// drawn in the control's own pixels.
#pragma once

#include <windows.h>

#include <string_view>

#include "install_context.h"

namespace setup {

// One owner-drawn button: `controlId` 1001 is the accent button, 1002 and 1004 the dark ones; `itemState`
// carries ODS_SELECTED, ODS_DISABLED (which wins over pressed) and ODS_FOCUS.
void DrawButtonFace(HDC dc, const RECT& rect, int controlId, UINT itemState, std::u16string_view text, HFONT font);

// WM_DRAWITEM: the control's text (up to 64 characters) on its face.
void DrawOwnerButton(const DRAWITEMSTRUCT& item, const InstallContext& context);

// The check box's client area: box, check mark, label and focus rectangle.
void PaintCheckBoxFace(HDC dc, const RECT& client, bool checked, bool focused, const InstallContext& context);

void PaintCheckBox(HWND window, HDC dc, const InstallContext& context);

// The subclass procedure of the check box, for the record it paints from: it paints the whole box itself,
// never erases, repaints when the focus comes or goes, and lets the base procedure change the box's state
// (press, release, check) without drawing.
LRESULT CheckBoxMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const InstallContext& context);

template <const InstallContext& Context>
LRESULT CALLBACK CheckBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CheckBoxMessage(window, message, wParam, lParam, Context);
}

}  // namespace setup
