// The drawing vocabulary of the installer window: its palette, text formats, the page mapping and the two
// primitives every page element is made of (a filled rounded rectangle, a text in a rectangle).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

namespace setup {

constexpr COLORREF Colour(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

namespace palette {
inline constexpr COLORREF kPage = Colour(0x141414);     // page background, dark text on the accent
inline constexpr COLORREF kPanel = Colour(0x1F1F1F);    // side bar, card fill, unchecked box
inline constexpr COLORREF kControl = Colour(0x262626);  // control background, idle step circle
inline constexpr COLORREF kLine = Colour(0x434343);     // lines, card outline, idle step, track
inline constexpr COLORREF kAccent = Colour(0xFFE395);   // primary button, active steps, bar, badge text
inline constexpr COLORREF kAccentPressed = Colour(0xC4AF75);
inline constexpr COLORREF kTitle = Colour(0xFFFFFF);
inline constexpr COLORREF kValue = Colour(0xF0F0F0);  // control texts, values
inline constexpr COLORREF kBody = Colour(0xBFBFBF);
inline constexpr COLORREF kSecondary = Colour(0x8C8C8C);  // secondary texts, disabled button text
inline constexpr COLORREF kBadgeFill = Colour(0x26221A);
inline constexpr COLORREF kBadgeOutline = Colour(0x897C55);  // also the done card's outline
inline constexpr COLORREF kFailedBadgeText = Colour(0xFFBFBF);
inline constexpr COLORREF kFailedCard = Colour(0xFF3140);
inline constexpr COLORREF kFailureText = Colour(0xFF7875);
inline constexpr COLORREF kSecondaryOutline = Colour(0x595959);
inline constexpr COLORREF kSecondaryPressed = Colour(0x333333);
inline constexpr COLORREF kUncheckedOutline = Colour(0x737373);
inline constexpr COLORREF kDisabled = Colour(0x4F4834);
}  // namespace palette

namespace text_format {
inline constexpr UINT kPlain = DT_NOPREFIX;
inline constexpr UINT kWrapped = DT_NOPREFIX | DT_WORDBREAK;
inline constexpr UINT kCentredLine = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_CENTER;
inline constexpr UINT kLeftLine = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
inline constexpr UINT kRightLine = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
inline constexpr UINT kRightTopLine = DT_NOPREFIX | DT_SINGLELINE | DT_RIGHT;
inline constexpr UINT kRightLineEllipsis = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_END_ELLIPSIS;
}  // namespace text_format

// The pages are laid out in 720 x 480 units over the whole client area.
inline constexpr int kLayoutWidth = 720;
inline constexpr int kLayoutHeight = 480;

// Maps the layout units onto a client area of `width` x `height` pixels.
void SetPageMapping(HDC dc, int width, int height);

// A rounded rectangle in solid colours; the pen and brush live only for this shape.
void FillRoundRect(HDC dc, const RECT& rect, COLORREF fill, COLORREF outline, int corner);

// A plain rectangle fill (lines and the side bar are thin or square rectangles).
void FillSolidRect(HDC dc, const RECT& rect, COLORREF fill);

// A text in a rectangle, on a transparent background; the previous font comes back afterwards.
void DrawTextIn(HDC dc, std::u16string_view text, const RECT& rect, HFONT font, COLORREF colour, UINT format);

}  // namespace setup
