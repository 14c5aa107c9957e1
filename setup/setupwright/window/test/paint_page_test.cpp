// The pages painted into a 1,080 x 720 DIB section, read back by colours and rectangles. A text element is
// compared with the same text drawn alone in its font and format on its background, never with glyph
// shapes: the test prefix draws the product's face with a replacement font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "install_context.h"
#include "paint.h"
#include "paint_primitives.h"
#include "paint_resources.h"
#include "test/paint_canvas.h"

using namespace setup;
using setup::test::Canvas;

namespace {

// Layout rectangles are stretched to this client size, so one layout unit covers one and a half
// pixels. ProgressBarWidths turns units into pixels with `* 3 / 2` and would need a new factor if
// the size changed.
constexpr int kWidth = 1080;
constexpr int kHeight = 720;

// A COLORREF holds red in its lowest byte while the canvas gives pixels as 0xRRGGBB, so the outer
// two bytes swap places: RGB(0xFF, 0xE3, 0x95) is stored as 0x0095E3FF and becomes 0xFFE395.
std::uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

class PaintTest : public ::testing::Test {
protected:
    // The fonts are made once for the whole suite and must exist before the first call of Record,
    // which copies their handles.
    static void SetUpTestSuite() { CreateDrawingResources(resources_, GetModuleHandleW(nullptr)); }
    static void TearDownTestSuite() { DeleteDrawingResources(resources_); }

    // A record in `state` that paints with the suite's fonts.
    static InstallContext Record(InstallerState state) {
        // The font handles are borrowed from resources_, whose teardown deletes them, so a record
        // can only paint while the suite runs. Fields not set here keep their defaults, and a test
        // sets just the ones its page depends on.
        InstallContext c;
        c.uiState = state;
        c.brandFont = resources_.brandFont;
        c.titleFont = resources_.titleFont;
        c.headingFont = resources_.headingFont;
        c.bodyFont = resources_.bodyFont;
        c.smallFont = resources_.smallFont;
        c.controlFont = resources_.controlFont;
        c.checkMarkFont = resources_.checkMarkFont;
        return c;
    }

    static void Paint(Canvas& canvas, const InstallContext& c,
                      const PageInputs& inputs = {u"D:\\Apps\\Tallisk", true}) {
        // A fatal assertion returns from the function it stands in, which therefore has to be
        // void. It ends this helper but not the calling test, whose later checks still run on a
        // page that was not painted.
        ASSERT_TRUE(canvas.ok());
        PaintClient(canvas.dc(), kWidth, kHeight, c, inputs);
    }

    // The pixel rectangle of a layout rectangle.
    static RECT Pixels(RECT layout) {
        // Only the mapping of the device context matters for the conversion, not its bitmap, so a
        // single pixel is enough. The mapping is still set for the full client size.
        Canvas probe(1, 1);
        SetPageMapping(probe.dc(), kWidth, kHeight);
        // LPtoDP converts an array of points. A RECT has the layout of two of them, left/top and
        // right/bottom, hence the cast and the count of 2.
        LPtoDP(probe.dc(), reinterpret_cast<POINT*>(&layout), 2);
        return layout;
    }

    // The layout point's pixel as 0xRRGGBB.
    static std::uint32_t At(const Canvas& page, int x, int y) {
        // An empty rectangle sends the point through the same conversion as the corners of the
        // layout rectangles, so both round alike.
        RECT r = Pixels(RECT{x, y, x, y});
        return page.at(r.left, r.top);
    }

    struct TextCompare {
        int mismatches = 0;
        int ink = 0;  // pixels the text alone changes on its background
    };

    // Compares the pixels of `layout` (shrunk by `inset` units) with `text` drawn alone in the same rectangle.
    static TextCompare CompareText(const Canvas& page, RECT layout, std::u16string_view text, HFONT font,
                                   COLORREF colour, UINT format, COLORREF background, int inset = 0) {
        // The scratch canvas has the size and the mapping of the page, so the same x and y name
        // the same spot on both and can be compared pixel by pixel.
        Canvas alone(kWidth, kHeight);
        alone.fill(Rgb(background));
        SetPageMapping(alone.dc(), kWidth, kHeight);
        // The text is drawn in the whole rectangle even when an inset is given. Drawing it in the
        // shrunken one would move centred or right-aligned text and make it differ from the page.
        DrawTextIn(alone.dc(), text, layout, font, colour, format);
        // The inset is taken off in layout units before the conversion to pixels. It leaves out
        // borders and curves at the rim, which the scratch canvas lacks because it has nothing but
        // a flat background.
        RECT area{layout.left + inset, layout.top + inset, layout.right - inset, layout.bottom - inset};
        area = Pixels(area);
        TextCompare result;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (alone.at(x, y) != page.at(x, y)) ++result.mismatches;
                if (alone.at(x, y) != Rgb(background)) ++result.ink;
            }
        }
        return result;
    }

    static void ExpectText(const Canvas& page, RECT layout, std::u16string_view text, HFONT font, COLORREF colour,
                           UINT format, COLORREF background, int inset = 0) {
        const TextCompare r = CompareText(page, layout, text, font, colour, format, background, inset);
        // Without this check a text that draws nothing would match an empty area of the page and
        // pass. Ink is counted on the scratch canvas, so it shows that the expected text itself is
        // visible.
        EXPECT_GT(r.ink, 0) << "the text leaves no mark";
        EXPECT_EQ(r.mismatches, 0);
    }

    // Static because the suite's setup and teardown run without a fixture object. It serves only
    // as the owner of the fonts and is never painted itself.
    static InstallContext resources_;
};

InstallContext PaintTest::resources_;

}  // namespace

// The comparisons of text cannot notice a missing glyph by themselves: page and scratch canvas
// would draw the same placeholder and match. This test rules that out for a sample of the painted
// characters and the check mark.
TEST_F(PaintTest, ReplacementFontHasTheGlyphs) {
    Canvas canvas(8, 8);
    HGDIOBJ old = SelectObject(canvas.dc(), resources_.bodyFont);
    const std::u16string text = u"安装程序已停止创建\u2713";
    std::vector<WORD> glyphs(text.size());
    // The flag makes a character that the font lacks come back as 0xFFFF rather than as the index
    // of the font's default glyph, and the loop below looks for that value.
    ASSERT_NE(GetGlyphIndicesW(canvas.dc(), reinterpret_cast<const wchar_t*>(text.c_str()),
                               static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS),
              GDI_ERROR);
    // The previous font goes back in before the canvas ends, so the suite's font is not left
    // selected in a device context when it is deleted later.
    SelectObject(canvas.dc(), old);
    for (WORD g : glyphs) EXPECT_NE(g, 0xFFFF) << "run setup/setupwright/window/test/wine_fonts.sh in the prefix";
}

// Single pixels are enough for flat fills and thin lines. Points one unit to either side of the
// side bar's edge, and one unit below the separator, show that those lines do not spread into
// their neighbours.
TEST_F(PaintTest, Frame) {
    Canvas page(kWidth, kHeight);
    Paint(page, Record(InstallerState::Ready));
    EXPECT_EQ(At(page, 700, 470), 0x141414u);  // page background
    EXPECT_EQ(At(page, 100, 300), 0x1F1F1Fu);  // side bar
    EXPECT_EQ(At(page, 187, 300), 0x434343u);  // its edge
    EXPECT_EQ(At(page, 186, 300), 0x1F1F1Fu);
    EXPECT_EQ(At(page, 188, 300), 0x141414u);
    EXPECT_EQ(At(page, 100, 86), 0x434343u);  // separator
    EXPECT_EQ(At(page, 100, 87), 0x1F1F1Fu);
    ExpectText(page, {78, 24, 176, 48}, u"Tallisk", resources_.brandFont, palette::kTitle, text_format::kPlain,
               palette::kPanel);
    ExpectText(page, {78, 50, 176, 72}, u"安全安装程序", resources_.smallFont, palette::kBody, text_format::kPlain,
               palette::kPanel);
    ExpectText(page, {24, 438, 172, 466}, u"支持 Windows 7 / 10 / 11", resources_.smallFont, palette::kSecondary,
               text_format::kPlain, palette::kPanel);
}

// Ready and Failed both light step 1, Installing lights step 2 and Done step 3. Only Done turns
// the earlier steps into check marks: during the installation step 1 goes back to a plain, unlit
// number.
TEST_F(PaintTest, StepsFollowTheState) {
    struct Case {
        InstallerState state;
        int active;
        bool earlierDone;
        // clang-format off
    } cases[] = {
        {InstallerState::Ready, 1, false},
        {InstallerState::Failed, 1, false},
        {InstallerState::Installing, 2, false},
        {InstallerState::Done, 3, true},
    };
    // clang-format on
    const int tops[] = {116, 170, 224};
    const std::u16string labels[] = {u"确认安装", u"安全安装", u"完成启动"};
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.state));
        Canvas page(kWidth, kHeight);
        Paint(page, Record(k.state));
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE(step);
            const int top = tops[step - 1];
            const bool active = step == k.active;
            // The last step never gets a check mark. On the Done page steps 1 and 2 show one,
            // while step 3 is lit as the active step and keeps its digit.
            const bool done = k.earlierDone && step < 3;
            const bool lit = active || done;
            EXPECT_EQ(At(page, 27, top + 12), lit ? 0xFFE395u : 0x262626u);  // circle fill, beside the mark
            // The circle spans x from 24 to 48, so x = 36 at its top edge is the highest point of
            // the outline.
            EXPECT_EQ(At(page, 36, top), lit ? 0xFFE395u : 0x434343u);       // its outline
            const std::u16string mark = done ? u"\u2713" : std::u16string(1, char16_t(u'0' + step));
            // With an inset of 5 the compared square is 14 units wide inside a circle of 24. Its
            // corners lie about 9.9 units from the centre, within the radius of 12, so the outline
            // stays out of the comparison.
            ExpectText(page, {24, top, 48, top + 24}, mark, resources_.smallFont, lit ? palette::kPage : palette::kBody,
                       text_format::kCentredLine, lit ? palette::kAccent : palette::kControl, 5);
            // A finished step has a lit circle but keeps the ordinary label colour; only the
            // active step's label takes the title colour.
            ExpectText(page, {60, top + 1, 174, top + 26}, labels[step - 1], resources_.bodyFont,
                       active ? palette::kTitle : palette::kBody, text_format::kLeftLine, palette::kPanel);
        }
    }
}

TEST_F(PaintTest, CardOutlinesAndHeads) {
    struct Case {
        const char* name;
        InstallerState state;
        bool settings;
        int bottom;
        // This value is compared with canvas pixels and is written as 0xRRGGBB. badgeColour below
        // goes to the drawing call and is a COLORREF, so the two byte orders must not be mixed.
        std::uint32_t outline;
        std::u16string badge;
        COLORREF badgeColour;
        std::u16string title;
        // clang-format off
    } cases[] = {
        {"summary", InstallerState::Ready, false, 318, 0x434343, u"\u2713 安全安装", palette::kAccent, u"首次安装"},
        {"settings", InstallerState::Ready, true, 392, 0x434343, u"\u2713 安全安装", palette::kAccent, u"安装设置"},
        {"installing", InstallerState::Installing, false, 310, 0x434343, u"正在安全安装", palette::kAccent, u"正在安装"},
        {"done", InstallerState::Done, false, 310, 0x897C55, u"\u2713 安装完成", palette::kAccent, u"安装完成"},
        {"failed", InstallerState::Failed, false, 310, 0xFF3140, u"已安全停止", palette::kFailedBadgeText,
         u"安装未完成"},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InstallContext c = Record(k.state);
        // The summary and the settings card share the Ready state; this flag alone chooses between
        // them, and with it the bottom edge at 318 or 392.
        c.settingsShown = k.settings;
        Canvas page(kWidth, kHeight);
        Paint(page, c);
        // For the summary card this gives 330, 192, 1026, 477 in pixels. Right and bottom are
        // exclusive: the last outline pixel is at bottom - 1, and the pixel at bottom must already
        // be page background.
        const RECT card = Pixels(RECT{220, 128, 684, k.bottom});
        const int midX = (card.left + card.right) / 2;
        const int midY = (card.top + card.bottom) / 2;
        EXPECT_EQ(page.at(midX, card.top), k.outline);
        EXPECT_EQ(page.at(midX, card.bottom - 1), k.outline);
        EXPECT_EQ(page.at(card.left, midY), k.outline);
        EXPECT_EQ(page.at(card.right - 1, midY), k.outline);
        EXPECT_EQ(page.at(midX, card.bottom), 0x141414u);               // nothing below the card
        // These offsets are pixels, not layout units, since the card rectangle has been converted
        // already.
        EXPECT_EQ(page.at(card.left + 3, card.bottom - 6), 0x1F1F1Fu);  // card fill
        EXPECT_EQ(At(page, 678, 44), 0x26221Au);                        // badge fill, right of its text
        // x = 616 is the middle of the badge, which runs from 548 to 684, and y = 28 is its top
        // edge. The inset of 5 in the text comparison below keeps this outline out.
        EXPECT_EQ(At(page, 616, 28), 0x897C55u);                        // badge outline
        ExpectText(page, {548, 28, 684, 60}, k.badge, resources_.smallFont, k.badgeColour, text_format::kCentredLine,
                   palette::kBadgeFill, 5);
        ExpectText(page, {220, 34, 520, 78}, k.title, resources_.titleFont, palette::kTitle, text_format::kPlain,
                   palette::kPage);
    }
}

TEST_F(PaintTest, ProgressBarWidths) {
    const RECT bar = Pixels(RECT{244, 208, 660, 216});
    const int row = (bar.top + bar.bottom) / 2;
    struct Case {
        // The bar is 660 - 244 = 416 units wide and the filled part is rounded down: 1% is 4.16
        // units and gives 4. Values outside 0 to 100 are clamped for the bar, so 130 fills it and
        // -5 leaves it empty.
        int32_t p;
        int units;
    } cases[] = {{0, 0}, {1, 4}, {50, 208}, {100, 416}, {130, 416}, {-5, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.p);
        InstallContext c = Record(InstallerState::Installing);
        c.displayedProgress = k.p;
        Canvas page(kWidth, kHeight);
        Paint(page, c);
        int accent = 0;
        int track = 0;
        for (int x = bar.left; x < bar.right; ++x) {
            accent += page.at(x, row) == 0xFFE395u;
            track += page.at(x, row) == 0x434343u;
        }
        // 208 units become 312 pixels and the full 416 become 624. The tolerance of one pixel
        // below allows for rounding where the two colours meet.
        const int expected = k.units * 3 / 2;
        EXPECT_NEAR(accent, expected, 1);
        EXPECT_NEAR(track, (bar.right - bar.left) - expected, 1);
        // Even 1% has to colour the very first pixel, which also shows that the bar fills from the
        // left.
        EXPECT_EQ(page.at(bar.left, row), k.units > 0 ? 0xFFE395u : 0x434343u);
        // The number is printed as it stands, without the bar's clamping, so the page is expected
        // to read 130% and -5%. The digits and the minus sign are ASCII and can be widened one by
        // one.
        const std::string digits = std::to_string(k.p);
        ExpectText(page, {620, 158, 660, 184}, std::u16string(digits.begin(), digits.end()) + u"%", resources_.bodyFont,
                   palette::kAccent, text_format::kRightTopLine, palette::kPanel);
    }
}

// The rows sit on both sides of the limits: up to 11 the package is verified, from 12 to 89 the
// files are installed, from 90 the run is finishing. The sameVersion row at 12 expects the wording
// for overwriting.
TEST_F(PaintTest, StageText) {
    struct Case {
        int32_t p;
        bool sameVersion;
        std::u16string stage;
        // clang-format off
    } cases[] = {
        {11, false, u"正在验证安装包"},
        {12, false, u"正在安装主程序和内置模型"},
        {12, true, u"正在覆盖主程序和内置模型"},
        {89, false, u"正在安装主程序和内置模型"},
        {90, false, u"正在完成安装"},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.p);
        InstallContext c = Record(InstallerState::Installing);
        c.displayedProgress = k.p;
        c.sameVersion = k.sameVersion;
        Canvas page(kWidth, kHeight);
        Paint(page, c);
        const RECT stage{244, 154, 620, 184};
        ExpectText(page, stage, k.stage, resources_.headingFont, palette::kTitle, text_format::kPlain, palette::kPanel);
        // A check on the comparison itself: at 11 the page must differ from the text that begins
        // at 12. If it matched that too, the match above would say nothing about which stage is
        // shown.
        if (k.p == 11) {
            EXPECT_GT(CompareText(page, stage, u"正在安装主程序和内置模型", resources_.headingFont, palette::kTitle,
                                  text_format::kPlain, palette::kPanel)
                          .mismatches,
                      0);
        }
    }
}

TEST_F(PaintTest, LongFolderIsCutWithAnEllipsisInsideItsRectangle) {
    const std::u16string folder =
        u"D:\\Very Long Folder Name For Games\\Another Long Folder Name\\And One More\\Tallisk\\BrinmoorWindows";
    InstallContext c = Record(InstallerState::Ready);
    Canvas page(kWidth, kHeight);
    // The second input, false, is what the desktop shortcut line at the end of this test shows as
    // not created.
    Paint(page, c, {folder, false});
    const RECT folderBox{332, 264, 660, 290};
    ExpectText(page, folderBox, folder, resources_.bodyFont, palette::kValue, text_format::kRightLineEllipsis,
               palette::kPanel);

    // What the line shows: shorter than the folder and ending in the system's ellipsis, three dots.
    Canvas probe(kWidth, kHeight);
    SetPageMapping(probe.dc(), kWidth, kHeight);
    HGDIOBJ old = SelectObject(probe.dc(), resources_.bodyFont);
    std::wstring shown(folder.begin(), folder.end());
    // DT_MODIFYSTRING writes the shortened text back and may add up to four characters, so the
    // buffer needs that much room beyond the folder. The added zeros also end the text for the
    // length of -1.
    shown.resize(shown.size() + 4);
    RECT box = folderBox;
    DrawTextW(probe.dc(), shown.data(), -1, &box, text_format::kRightLineEllipsis | DT_MODIFYSTRING);
    SelectObject(probe.dc(), old);
    // Cuts the buffer at the first zero. Otherwise its size would still include the padding and
    // the rest of the original path, and the ending could not be tested.
    shown.resize(wcslen(shown.c_str()));
    EXPECT_LT(shown.size(), folder.size());
    EXPECT_TRUE(shown.ends_with(L"...")) << std::string(shown.begin(), shown.end());

    // The value's ink stays inside its rectangle and reaches its right end: scan the rows of the value
    // from the end of its label to the card's edge.
    const RECT area = Pixels(folderBox);
    // The scan is wider than the value's box on both sides, so ink that spills over is seen. It
    // stops at 682 to stay clear of the card's outline at 684.
    const RECT scan = Pixels(RECT{330, 264, 682, 290});
    // If the scan finds no ink, rightmost stays at -1 and the last of the three checks fails, so
    // an empty line cannot pass.
    int leftmost = kWidth;
    int rightmost = -1;
    for (int y = scan.top; y < scan.bottom; ++y) {
        for (int x = scan.left; x < scan.right; ++x) {
            if (page.at(x, y) == 0x1F1F1Fu) continue;
            leftmost = std::min(leftmost, x);
            rightmost = std::max(rightmost, x);
        }
    }
    EXPECT_GE(leftmost, area.left);
    EXPECT_LT(rightmost, area.right);
    // 15 pixels are 10 layout units, which leaves room for the side bearing of the last dot while
    // still requiring right alignment.
    EXPECT_GT(rightmost, area.right - 15);
    ExpectText(page, {362, 292, 660, 316}, u"不创建", resources_.bodyFont, palette::kValue, text_format::kRightLine,
               palette::kPanel);
}

// A message takes the line whenever there is one, even for an existing installation. Only an empty
// message lets a hint through, and existingInstall then picks which.
TEST_F(PaintTest, SettingsMessageLine) {
    const RECT line{244, 222, 660, 244};
    struct Case {
        const char* name;
        std::u16string message;
        bool existing;
        std::u16string shown;
        COLORREF colour;
        // clang-format off
    } cases[] = {
        {"failure text", u"请输入完整的本地安装路径。", false, u"请输入完整的本地安装路径。", palette::kFailureText},
        {"failure text over the repair hint", u"已取消管理员授权，安装尚未开始。", true,
         u"已取消管理员授权，安装尚未开始。", palette::kFailureText},
        {"hint", u"", false, u"浏览时请选择上级目录，安装器会自动创建专用文件夹。", palette::kSecondary},
        {"repair hint", u"", true, u"修复和升级保留原安装目录；更换目录请先卸载。", palette::kSecondary},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InstallContext c = Record(InstallerState::Ready);
        c.settingsShown = true;
        c.messageText = k.message;
        c.existingInstall = k.existing;
        Canvas page(kWidth, kHeight);
        Paint(page, c);
        ExpectText(page, line, k.shown, resources_.smallFont, k.colour, text_format::kPlain, palette::kPanel);
        // The label above the folder has to stay the same whatever the message line shows.
        ExpectText(page, {244, 148, 650, 172}, u"安装目录", resources_.smallFont, palette::kBody, text_format::kPlain,
                   palette::kPanel);
    }
}

// For code 1638 the page shows its own advice and must not show the text left by the run; for 1603
// that text is the body. Failed pages have a taller body box, 72 units against 50, and both kinds
// wrap their text.
TEST_F(PaintTest, DoneAndFailedTexts) {
    struct Case {
        const char* name;
        InstallerState state;
        bool reboot;
        int32_t code;
        std::u16string message;
        std::u16string heading;
        RECT bodyBox;
        std::u16string body;
        // clang-format off
    } cases[] = {
        {"done", InstallerState::Done, false, 0, u"", u"现在可以开始使用", {244, 200, 650, 250},
         u"主程序、内置模型和快捷方式均已安装完成，安全验证已经通过。"},
        {"done, restart", InstallerState::Done, true, 3010, u"", u"重启后即可使用", {244, 200, 650, 250},
         u"Windows 需要重新启动才能完成安装，现有数据和设置不会受到影响。"},
        {"failed, another version", InstallerState::Failed, false, 1638, u"left by the run", u"当前版本暂时无法替换",
         {244, 198, 650, 270},
         u"请关闭正在运行的 Tallisk后重试。若仍无法安装，可先卸载当前版本；账号和个人设置不会被删除。"},
        {"failed with the run's text", InstallerState::Failed, false, 1603, u"安装包签名无效。", u"安装程序已停止",
         {244, 198, 650, 270}, u"安装包签名无效。"},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InstallContext c = Record(k.state);
        c.rebootRequired = k.reboot;
        c.resultCode = k.code;
        c.messageText = k.message;
        Canvas page(kWidth, kHeight);
        Paint(page, c);
        ExpectText(page, {244, 154, 650, 188}, k.heading, resources_.headingFont, palette::kTitle, text_format::kPlain,
                   palette::kPanel);
        ExpectText(page, k.bodyBox, k.body, resources_.bodyFont, palette::kBody, text_format::kWrapped,
                   palette::kPanel);
    }
}

TEST_F(PaintTest, DirectPaintingWhenNoBufferCanBeMade) {
    struct Case {
        const char* name;
        // Each case makes one of the two buffer calls fail and keeps the system's other one, so
        // both points of failure lead to direct painting.
        BufferCalls calls;
        // clang-format off
    } cases[] = {
        {"no memory context", {[](HDC) -> HDC { return nullptr; }, kSystemBufferCalls.createCompatibleBitmap}},
        {"no bitmap", {kSystemBufferCalls.createCompatibleDC, [](HDC, int, int) -> HBITMAP { return nullptr; }}},
    };
    // clang-format on
    InstallContext c = Record(InstallerState::Installing);
    // A value in mid-range leaves the bar partly filled, so the comparison covers both of its
    // colours.
    c.displayedProgress = 47;
    Canvas buffered(kWidth, kHeight);
    Paint(buffered, c);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas direct(kWidth, kHeight);
        // This page gets empty inputs while the buffered one got the default folder and shortcut
        // of Paint. The match therefore also needs the Installing page to show neither of them.
        PaintClient(direct.dc(), kWidth, kHeight, c, {}, k.calls);
        EXPECT_EQ(GetMapMode(direct.dc()), MM_TEXT);  // the target's own mapping is back
        int differing = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) differing += direct.at(x, y) != buffered.at(x, y);
        }
        EXPECT_EQ(differing, 0);
    }
}
