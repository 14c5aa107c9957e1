/*
 * Draws the owner-drawn buttons and the check box from the shared primitives, and answers the
 * check box's messages. For a button, the control id and item state pick three colours, then fill,
 * caption and focus rectangle go on in that order. For the check box, the checked state stays with
 * the base procedure, and each paint reads it back together with the focus. A change of state or
 * focus therefore only invalidates the window, and the next paint shows the result.
 */
#include "paint_controls.h"

#include "paint_primitives.h"
#include "wide.h"
#include "window_state.h"

namespace setup {

namespace {

struct ButtonColours {
    COLORREF fill;
    COLORREF outline;
    COLORREF text;
};

// Disabled is tested first, so a button that is both disabled and pressed gets the disabled
// colours. Any id other than the primary one takes the dark set.
ButtonColours ColoursFor(int controlId, UINT itemState) {
    if (itemState & ODS_DISABLED) return {palette::kDisabled, palette::kDisabled, palette::kSecondary};
    const bool pressed = (itemState & ODS_SELECTED) != 0;
    if (controlId == kPrimaryButtonId) {
        const COLORREF fill = pressed ? palette::kAccentPressed : palette::kAccent;
        return {fill, fill, palette::kPage};
    }
    return {pressed ? palette::kSecondaryPressed : palette::kControl, palette::kSecondaryOutline, palette::kValue};
}

}  // namespace

void DrawButtonFace(HDC dc, const RECT& rect, int controlId, UINT itemState, std::u16string_view text, HFONT font) {
    const ButtonColours colours = ColoursFor(controlId, itemState);
    FillRoundRect(dc, rect, colours.fill, colours.outline, 15);
    DrawTextIn(dc, text, rect, font, colours.text, text_format::kCentredLine);
    // Drawn last, since the fill would cover it, and 4 pixels inside the edge: a 100 x 40 face at
    // the origin gets a rectangle from (4, 4) to (96, 36).
    if (itemState & ODS_FOCUS) {
        RECT focus = rect;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(dc, &focus);
    }
}

void DrawOwnerButton(const DRAWITEMSTRUCT& item, const InstallContext& context) {
    wchar_t text[64] = {};
    // Room for 63 characters and the terminator; a longer caption is cut there.
    GetWindowTextW(item.hwndItem, text, 64);
    DrawButtonFace(item.hDC, item.rcItem, static_cast<int>(item.CtlID), item.itemState, FromWide(text),
                   context.controlFont);
}

void PaintCheckBoxFace(HDC dc, const RECT& client, bool checked, bool focused, const InstallContext& context) {
    // Must cover the whole client area, because WM_ERASEBKGND leaves the old pixels in place.
    FillSolidRect(dc, client, palette::kControl);
    const RECT box{3, 6, 30, 33};
    if (checked) {
        FillRoundRect(dc, box, palette::kAccent, palette::kAccent, 6);
        DrawTextIn(dc, u"\u2713", box, context.checkMarkFont, palette::kPage, text_format::kCentredLine);
    } else {
        FillRoundRect(dc, box, palette::kPanel, palette::kUncheckedOutline, 6);
    }
    DrawTextIn(dc, u"创建桌面快捷方式", RECT{42, 1, client.right, client.bottom}, context.controlFont, palette::kValue,
               text_format::kLeftLine);
    if (focused) {
        const RECT focus{39, 1, client.right - 3, client.bottom - 1};
        DrawFocusRect(dc, &focus);
    }
}

void PaintCheckBox(HWND window, HDC dc, const InstallContext& context) {
    RECT client{};
    GetClientRect(window, &client);
    // Sent to the box itself, so it passes through CheckBoxMessage, whose default case hands it to
    // the base procedure.
    const bool checked = SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
    PaintCheckBoxFace(dc, client, checked, GetFocus() == window, context);
}

LRESULT CheckBoxMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const InstallContext& context) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(window, &paint);
            PaintCheckBox(window, dc, context);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintCheckBox(window, reinterpret_cast<HDC>(wParam), context);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            const LRESULT result = CallWindowProcW(context.checkBoxBaseProc, window, message, wParam, lParam);
            InvalidateRect(window, nullptr, FALSE);
            return result;
        }
        case BM_SETSTATE:
        case BM_SETCHECK: {
            // The base procedure draws the system's face for these at once, outside WM_PAINT (a press on the
            // focused box, a release off it, a check): it runs with drawing off, and the box is painted anew.
            // A hidden box stays hidden: turning drawing back on would show it.
            const bool visible = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
            if (visible) SendMessageW(window, WM_SETREDRAW, FALSE, 0);
            const LRESULT result = CallWindowProcW(context.checkBoxBaseProc, window, message, wParam, lParam);
            if (visible) SendMessageW(window, WM_SETREDRAW, TRUE, 0);
            // Comes after drawing is back on: a window with redraw off counts as invisible, and
            // the request would be lost.
            InvalidateRect(window, nullptr, FALSE);
            return result;
        }
        default:
            return CallWindowProcW(context.checkBoxBaseProc, window, message, wParam, lParam);
    }
}

}  // namespace setup
