/*
 * Sets up the layout mapping and draws filled shapes and text into a caller's device context. Each
 * shape makes its own GDI objects and frees them before returning, so callers own nothing
 * afterwards.
 */
#include "paint_primitives.h"

#include <string>

#include "wide.h"

namespace setup {

void SetPageMapping(HDC dc, int width, int height) {
    // The mode has to come first, as the extents are ignored under MM_TEXT. A client area of 1440
    // x 960 then makes one layout unit 2 pixels.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, kLayoutWidth, kLayoutHeight, nullptr);
    SetViewportExtEx(dc, width, height, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
}

void FillRoundRect(HDC dc, const RECT& rect, COLORREF fill, COLORREF outline, int corner) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, outline);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
    // The old objects go back first: a pen or brush still selected into a context must not be
    // deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void FillSolidRect(HDC dc, const RECT& rect, COLORREF fill) {
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawTextIn(HDC dc, std::u16string_view text, const RECT& rect, HFONT font, COLORREF colour, UINT format) {
    // DrawTextW takes a NUL-terminated text here (length -1).
    const std::u16string terminated(text);
    RECT box = rect;
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, Wide(terminated), -1, &box, format);
    SelectObject(dc, oldFont);
}

}  // namespace setup
