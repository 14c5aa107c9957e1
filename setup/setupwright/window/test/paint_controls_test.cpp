// The owner-drawn buttons and the check box, painted in their own pixels into DIB sections.
#include <gtest/gtest.h>

#include <string>

#include "install_context.h"
#include "paint_controls.h"
#include "paint_primitives.h"
#include "paint_resources.h"
#include "test/paint_canvas.h"

using namespace setup;
using setup::test::Canvas;

namespace {

// A COLORREF keeps red in its lowest byte, a canvas pixel keeps blue there, so the two swap:
// COLORREF 0x95E3FF becomes 0xFFE395.
std::uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The drawing resources are created once for the whole suite and shared through a static record,
// which the tests only read. The helpers compare canvases pixel by pixel and return counts,
// leaving the verdict to each test.
class ControlPaintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CreateDrawingResources(resources_, GetModuleHandleW(nullptr)); }
    static void TearDownTestSuite() { DeleteDrawingResources(resources_); }

    // Pixels of `area` that differ between `canvas` and `text` drawn alone on `background`.
    static int TextMismatches(const Canvas& canvas, RECT rect, RECT area, std::u16string_view text, HFONT font,
                              COLORREF colour, UINT format, COLORREF background) {
        // The expected text goes through the same DrawTextIn with the same rectangle, so position
        // and glyph edges can match exactly. A difference then points to the text, font, colour,
        // format or background, not to the rendering of glyphs.
        Canvas alone(canvas.width(), canvas.height());
        alone.fill(Rgb(background));
        DrawTextIn(alone.dc(), text, rect, font, colour, format);
        int mismatches = 0;
        int ink = 0;
        // Only `area` is compared, which keeps outlines and rounded corners, absent from the lone
        // drawing, out of the count. It must lie within the canvas.
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                mismatches += alone.at(x, y) != canvas.at(x, y);
                ink += alone.at(x, y) != Rgb(background);
            }
        }
        // Without this, text that draws nothing on either canvas would pass with zero mismatches.
        EXPECT_GT(ink, 0) << "the text leaves no mark";
        return mismatches;
    }

    struct FrameDifference {
        int onFrame = 0;    // differing pixels on the outline of `frame`
        int elsewhere = 0;  // differing pixels anywhere else
    };

    // Both canvases must have the same size, as the loops run over the dimensions of `a` alone.
    static FrameDifference DifferenceAround(const Canvas& a, const Canvas& b, RECT frame) {
        FrameDifference d;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                // Right and bottom are exclusive: for the frame (4, 4, 161, 62) the outline is
                // columns 4 and 160 and rows 4 and 61.
                const bool inside = x >= frame.left && x < frame.right && y >= frame.top && y < frame.bottom;
                const bool edge =
                    inside && (x == frame.left || x == frame.right - 1 || y == frame.top || y == frame.bottom - 1);
                (edge ? d.onFrame : d.elsewhere) += a.at(x, y) != b.at(x, y);
            }
        }
        return d;
    }

    static InstallContext resources_;
};

InstallContext ControlPaintTest::resources_;

}  // namespace

TEST_F(ControlPaintTest, ButtonFaces) {
    // `fill` and `outline` are 0xRRGGBB as Canvas::at returns them, while `text` is a COLORREF as
    // DrawTextIn takes it. The rows combining both states expect the disabled colours, so disabled
    // outranks pressed.
    struct Case {
        const char* name;
        int id;
        UINT state;
        std::uint32_t fill, outline;
        COLORREF text;
    } cases[] = {
        {"primary", 1001, 0, 0xFFE395, 0xFFE395, palette::kPage},
        {"primary pressed", 1001, ODS_SELECTED, 0xC4AF75, 0xC4AF75, palette::kPage},
        {"primary disabled", 1001, ODS_DISABLED, 0x4F4834, 0x4F4834, palette::kSecondary},
        {"primary disabled and pressed", 1001, ODS_DISABLED | ODS_SELECTED, 0x4F4834, 0x4F4834, palette::kSecondary},
        {"secondary", 1002, 0, 0x262626, 0x595959, palette::kValue},
        {"secondary pressed", 1002, ODS_SELECTED, 0x333333, 0x595959, palette::kValue},
        {"secondary disabled and pressed", 1002, ODS_DISABLED | ODS_SELECTED, 0x4F4834, 0x4F4834, palette::kSecondary},
        {"browse", 1004, 0, 0x262626, 0x595959, palette::kValue},
        {"browse pressed", 1004, ODS_SELECTED, 0x333333, 0x595959, palette::kValue},
    };
    const RECT rect{0, 0, 189, 66};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas button(189, 66);
        // A backdrop that no case expects as a face colour: a pixel still holding it was not
        // painted, which is what the corner check wants.
        button.fill(0x123456);
        DrawButtonFace(button.dc(), rect, k.id, k.state, u"正在安装", resources_.controlFont);
        // The probes sit at half height (33 of 66) or half width (94 of 189), clear of the
        // corners; column 12 lies left of the compared text area, which starts at 20.
        EXPECT_EQ(button.at(12, 33), k.fill);
        EXPECT_EQ(button.at(0, 33), k.outline);
        EXPECT_EQ(button.at(94, 0), k.outline);
        EXPECT_EQ(button.at(188, 33), k.outline);
        EXPECT_EQ(button.at(0, 0), 0x123456u);  // outside the rounded corner
        EXPECT_EQ(TextMismatches(button, rect, RECT{20, 10, 169, 56}, u"正在安装", resources_.controlFont, k.text,
                                 text_format::kCentredLine, Colour(k.fill)),
                  0);
    }
}

TEST_F(ControlPaintTest, ButtonFocusRectangle) {
    const RECT rect{0, 0, 165, 66};
    Canvas plain(165, 66);
    Canvas focused(165, 66);
    DrawButtonFace(plain.dc(), rect, 1002, 0, u"退出", resources_.controlFont);
    DrawButtonFace(focused.dc(), rect, 1002, ODS_FOCUS, u"退出", resources_.controlFont);
    // The 165 by 66 face inset by 4 on each side. Its outline has 2 * 157 + 2 * 58 - 4 = 426
    // pixels, of which a dotted line marks roughly half, so a threshold of 100 leaves a margin.
    const FrameDifference d = DifferenceAround(plain, focused, RECT{4, 4, 161, 62});
    EXPECT_GT(d.onFrame, 100);  // a dotted rectangle 4 pixels inside the face
    EXPECT_EQ(d.elsewhere, 0);
}

TEST_F(ControlPaintTest, CheckBoxFaces) {
    const RECT client{0, 0, 375, 36};
    struct Case {
        const char* name;
        bool checked, focused;
    } cases[] = {{"checked", true, false},
                 {"unchecked", false, false},
                 {"checked, focused", true, true},
                 {"unchecked, focused", false, true}};
    // Reference faces indexed by check state, 0 unchecked and 1 checked. Unlike `box` below they
    // get no backdrop, so an area the painter leaves out would also show up as a difference.
    Canvas unfocused[2] = {Canvas(375, 36), Canvas(375, 36)};
    PaintCheckBoxFace(unfocused[0].dc(), client, false, false, resources_);
    PaintCheckBoxFace(unfocused[1].dc(), client, true, false, resources_);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas box(375, 36);
        box.fill(0x123456);
        PaintCheckBoxFace(box.dc(), client, k.checked, k.focused, resources_);
        EXPECT_EQ(box.at(1, 1), 0x262626u);  // background
        EXPECT_EQ(box.at(374, 35), 0x262626u);
        // The box spans (3, 6) to (30, 33), exclusive: column 3 is its outline and column 5 its
        // fill, left of the mark. When checked, both have the accent colour.
        EXPECT_EQ(box.at(5, 19), k.checked ? 0xFFE395u : 0x1F1F1Fu);  // box fill beside the mark
        EXPECT_EQ(box.at(3, 19), k.checked ? 0xFFE395u : 0x737373u);  // its outline
        // TextMismatches insists on ink, so the mark is compared only where one is expected, in an
        // area 5 pixels inside the box.
        if (k.checked) {
            EXPECT_EQ(TextMismatches(box, RECT{3, 6, 30, 33}, RECT{8, 11, 25, 28}, u"\u2713", resources_.checkMarkFont,
                                     palette::kPage, text_format::kCentredLine, palette::kAccent),
                      0);
        }
        // The compared area starts at column 42 and row 3 and stops before column 360 and row 33,
        // so it misses the focus outline on columns 39 and 371 and rows 1 and 34. One check thus
        // serves focused and unfocused cases.
        EXPECT_EQ(TextMismatches(box, RECT{42, 1, 375, 36}, RECT{42, 3, 360, 33}, u"创建桌面快捷方式",
                                 resources_.controlFont, palette::kValue, text_format::kLeftLine, palette::kControl),
                  0);
        // The focus rectangle (39, 1, 372, 35) is the only difference focus makes.
        const FrameDifference d = DifferenceAround(box, unfocused[k.checked ? 1 : 0], RECT{39, 1, 372, 35});
        // Comparing two booleans tests both directions: a focused case needs more than 100 changed
        // outline pixels, an unfocused one must stay at or below that.
        EXPECT_EQ(d.onFrame > 100, k.focused);
        EXPECT_EQ(d.elsewhere, 0);
    }
}
