/*
 * Paints the installer window's client area from the install context and the page inputs, changing
 * neither. PaintClient is the way in: it sets up an off-screen bitmap, or falls back to the target
 * itself, and applies the page mapping. PaintPage then draws the frame with its step list and, on
 * top, the page chosen by uiState. Positions are fixed layout units that the mapping fits to the
 * real width and height, so drawing code must run with that mapping in force. Later calls cover
 * earlier ones, which makes the drawing order matter.
 */
#include "paint.h"

#include <algorithm>
#include <string>

#include "paint_primitives.h"
#include "product.h"
#include "text.h"
#include "window_state.h"

namespace setup {

namespace {

// Takes edges, not a size: Box(244, 248, 660, 249) is a rule 416 units wide and 1 high.
constexpr RECT Box(int left, int top, int right, int bottom) { return RECT{left, top, right, bottom}; }

namespace fmt = text_format;
namespace pal = palette;

void PaintHead(HDC dc, const InstallContext& c, std::u16string_view title, std::u16string_view subtitle) {
    DrawTextIn(dc, title, Box(220, 34, 520, 78), c.titleFont, pal::kTitle, fmt::kPlain);
    DrawTextIn(dc, subtitle, Box(220, 82, 680, 108), c.bodyFont, pal::kBody, fmt::kPlain);
}

void PaintCard(HDC dc, const RECT& card, COLORREF outline) { FillRoundRect(dc, card, pal::kPanel, outline, 12); }

// The folder and shortcut choice come from inputs, not from installDir and desktopShortcut in the
// context, which the path check stores only when it gets that far.
void PaintSummary(HDC dc, const InstallContext& c, const PageInputs& inputs) {
    PaintCard(dc, Box(220, 128, 684, 318), pal::kLine);
    DrawTextIn(dc, u"更快安装，更安心开始", Box(244, 150, 650, 182), c.headingFont, pal::kTitle, fmt::kPlain);
    DrawTextIn(dc, u"安装包将先完成发布者与完整性验证，主程序和内置模型会一次准备完成。", Box(244, 190, 650, 236),
               c.bodyFont, pal::kBody, fmt::kWrapped);
    FillSolidRect(dc, Box(244, 248, 660, 249), pal::kLine);
    DrawTextIn(dc, u"安装位置", Box(244, 266, 330, 288), c.smallFont, pal::kSecondary, fmt::kPlain);
    DrawTextIn(dc, inputs.installDir, Box(332, 264, 660, 290), c.bodyFont, pal::kValue, fmt::kRightLineEllipsis);
    DrawTextIn(dc, u"桌面快捷方式", Box(244, 294, 360, 316), c.smallFont, pal::kSecondary, fmt::kPlain);
    DrawTextIn(dc, inputs.shortcutChecked ? u"创建" : u"不创建", Box(362, 292, 660, 316), c.bodyFont, pal::kValue,
               fmt::kRightLine);
    DrawTextIn(dc, u"点击\u201c一键安装\u201d即表示允许安装程序修改此电脑。", Box(220, 346, 684, 372), c.smallFont,
               pal::kSecondary, fmt::kPlain);
}

// The edit box, the browse button and the check box lie on top of this card.
void PaintSettings(HDC dc, const InstallContext& c) {
    PaintCard(dc, Box(220, 128, 684, 392), pal::kLine);
    DrawTextIn(dc, u"安装目录", Box(244, 148, 650, 172), c.smallFont, pal::kBody, fmt::kPlain);
    const RECT message = Box(244, 222, 660, 244);
    // The failure text and the hint share one rectangle, so only one may be drawn.
    // TrackInstallFolder clears messageText on an edit, and the next paint then shows the hint
    // again.
    if (!c.messageText.empty()) {
        DrawTextIn(dc, c.messageText, message, c.smallFont, pal::kFailureText, fmt::kPlain);
    } else {
        // With an existing installation the path check ignores the edit box and keeps the stored
        // folder, hence the different hint.
        const std::u16string_view hint = c.existingInstall ? u"修复和升级保留原安装目录；更换目录请先卸载。"
                                                           : u"浏览时请选择上级目录，安装器会自动创建专用文件夹。";
        DrawTextIn(dc, hint, message, c.smallFont, pal::kSecondary, fmt::kPlain);
    }
    FillSolidRect(dc, Box(244, 252, 660, 253), pal::kLine);
}

void PaintReadyPage(HDC dc, const InstallContext& c, const PageInputs& inputs) {
    PaintBadge(dc, c, c.sameVersion ? u"\u2713 当前版本已安装" : u"\u2713 安全安装", pal::kAccent);
    // An open settings card decides title and subtitle before sameVersion is looked at; the badge
    // above depends on sameVersion alone.
    const std::u16string_view title = c.settingsShown ? u"安装设置" : c.sameVersion ? u"重新安装" : u"首次安装";
    const std::u16string_view subtitle = c.settingsShown ? u"保留默认即可快速完成，也可以按需调整。"
                                         : c.sameVersion ? u"将覆盖修复当前版本，账号和个人设置不会受到影响。"
                                                         : u"默认一键完成，需要时可调整安装设置。";
    PaintHead(dc, c, title, subtitle);
    if (c.settingsShown) {
        PaintSettings(dc, c);
    } else {
        PaintSummary(dc, c, inputs);
    }
}

// The limits belong to the later stage: 11 is still verification, 12 to 89 is copying, and 90
// onwards is finishing.
std::u16string_view StageText(int32_t p, bool sameVersion) {
    if (p < 12) return u"正在验证安装包";
    if (p < 90) return sameVersion ? u"正在覆盖主程序和内置模型" : u"正在安装主程序和内置模型";
    return u"正在完成安装";
}

void PaintInstallingPage(HDC dc, const InstallContext& c) {
    const int32_t p = c.displayedProgress;
    PaintBadge(dc, c, u"正在安全安装", pal::kAccent);
    PaintHead(dc, c, c.sameVersion ? u"正在重新安装" : u"正在安装", u"请保持窗口开启，已完成内容不会重复处理。");
    PaintCard(dc, Box(220, 128, 684, 310), pal::kLine);
    DrawTextIn(dc, StageText(p, c.sameVersion), Box(244, 154, 620, 184), c.headingFont, pal::kTitle, fmt::kPlain);
    DrawTextIn(dc, SignedDecimal(p) + u"%", Box(620, 158, 660, 184), c.bodyFont, pal::kAccent, fmt::kRightTopLine);
    FillRoundRect(dc, Box(244, 208, 660, 216), pal::kLine, pal::kLine, 8);
    // 416 is the track's width, 660 - 244. Multiplying before dividing keeps the precision in
    // integers: 50 gives 208, and 1 gives 4 (from 4.16). The clamp keeps the bar inside its track
    // whatever the progress value.
    const int w = std::clamp<int32_t>(p, 0, 100) * 416 / 100;
    // At zero progress the bar is skipped, leaving the empty track instead of a rounded shape
    // without width.
    if (w > 0) FillRoundRect(dc, Box(244, 208, 244 + w, 216), pal::kAccent, pal::kAccent, 8);
    DrawTextIn(dc, u"安装过程由 Windows Installer 事务保护，失败会自动回滚。", Box(244, 246, 660, 280), c.bodyFont,
               pal::kBody, fmt::kPlain);
}

// A pending restart changes only the card's heading and body; the badge and the page head report
// success either way.
void PaintDonePage(HDC dc, const InstallContext& c) {
    PaintBadge(dc, c, u"\u2713 安装完成", pal::kAccent);
    PaintHead(dc, c, c.sameVersion ? u"重新安装完成" : u"安装完成",
              std::u16string(product::kDisplayName) + u"已经准备好。");
    PaintCard(dc, Box(220, 128, 684, 310), pal::kBadgeOutline);
    DrawTextIn(dc, c.rebootRequired ? u"重启后即可使用" : u"现在可以开始使用", Box(244, 154, 650, 188), c.headingFont,
               pal::kTitle, fmt::kPlain);
    DrawTextIn(dc,
               c.rebootRequired ? u"Windows 需要重新启动才能完成安装，现有数据和设置不会受到影响。"
                                : u"主程序、内置模型和快捷方式均已安装完成，安全验证已经通过。",
               Box(244, 200, 650, 250), c.bodyFont, pal::kBody, fmt::kWrapped);
}

void PaintFailedPage(HDC dc, const InstallContext& c) {
    PaintBadge(dc, c, u"已安全停止", pal::kFailedBadgeText);
    PaintHead(dc, c, u"安装未完成", u"当前系统与个人数据不会受到影响。");
    PaintCard(dc, Box(220, 128, 684, 310), pal::kFailedCard);
    // One lookup supplies heading and body, so both describe the same failure.
    const FailureTexts texts = FailureTextsFor(c.resultCode, c.messageText);
    DrawTextIn(dc, texts.heading, Box(244, 154, 650, 188), c.headingFont, pal::kTitle, fmt::kPlain);
    DrawTextIn(dc, texts.body, Box(244, 198, 650, 270), c.bodyFont, pal::kBody, fmt::kWrapped);
}

// CreateCompatibleDC and CreateCompatibleBitmap are WINAPI functions, __stdcall on 32-bit x86;
// these wrappers have the default calling convention.
HDC SystemCreateCompatibleDC(HDC dc) { return CreateCompatibleDC(dc); }
HBITMAP SystemCreateCompatibleBitmap(HDC dc, int width, int height) {
    return CreateCompatibleBitmap(dc, width, height);
}

}  // namespace

// PaintClient receives these calls as a parameter, so a caller can pass ones that return null and
// so reach the unbuffered path.
const BufferCalls kSystemBufferCalls{SystemCreateCompatibleDC, SystemCreateCompatibleBitmap};

void PaintBadge(HDC dc, const InstallContext& c, std::u16string_view text, COLORREF colour) {
    const RECT badge = Box(548, 28, 684, 60);
    FillRoundRect(dc, badge, pal::kBadgeFill, pal::kBadgeOutline, 18);
    DrawTextIn(dc, text, badge, c.smallFont, colour, fmt::kCentredLine);
}

// A step is idle, active or done. Active and done share the filled circle; done swaps the number
// for a tick, and only active brightens the label. On the done page, step 1 thus has a filled
// circle with a tick and a dimmer label.
void PaintStep(HDC dc, const InstallContext& c, int number, std::u16string_view label, int top, bool active,
               bool done) {
    const RECT circle = Box(24, top, 48, top + 24);
    const bool idle = !active && !done;
    if (idle) {
        FillRoundRect(dc, circle, pal::kControl, pal::kLine, 24);
    } else {
        FillRoundRect(dc, circle, pal::kAccent, pal::kAccent, 24);
    }
    const std::u16string mark = done ? std::u16string(u"\u2713") : SignedDecimal(number);
    DrawTextIn(dc, mark, circle, c.smallFont, idle ? pal::kBody : pal::kPage, fmt::kCentredLine);
    DrawTextIn(dc, label, Box(60, top + 1, 174, top + 26), c.bodyFont, active ? pal::kTitle : pal::kBody,
               fmt::kLeftLine);
}

void PaintFrame(HDC dc, const InstallContext& c) {
    // This fill has to come first: a new bitmap's contents are undefined, and everything else is
    // drawn over it.
    FillSolidRect(dc, Box(0, 0, kLayoutWidth, kLayoutHeight), pal::kPage);
    FillSolidRect(dc, Box(0, 0, 188, 480), pal::kPanel);
    // Covers the panel's last column, 187 to 188, so it must follow the panel fill.
    FillSolidRect(dc, Box(187, 0, 188, 480), pal::kLine);
    if (c.appIcon != nullptr) DrawIconEx(dc, 24, 24, c.appIcon, 42, 42, 0, nullptr, DI_NORMAL);
    DrawTextIn(dc, product::kDisplayName, Box(78, 24, 176, 48), c.brandFont, pal::kTitle, fmt::kPlain);
    DrawTextIn(dc, u"安全安装程序", Box(78, 50, 176, 72), c.smallFont, pal::kBody, fmt::kPlain);
    FillSolidRect(dc, Box(24, 86, 164, 87), pal::kLine);
    // Ready and Failed both fall through to step 1.
    const int active = c.uiState == InstallerState::Installing ? 2 : c.uiState == InstallerState::Done ? 3 : 1;
    // Ticks appear only on the done page; while installing, step 1 is drawn idle with its number.
    // Step 3 is passed false below, as it is the active one by then.
    const bool earlierDone = c.uiState == InstallerState::Done;
    PaintStep(dc, c, 1, u"确认安装", 116, active == 1, earlierDone);
    PaintStep(dc, c, 2, u"安全安装", 170, active == 2, earlierDone);
    PaintStep(dc, c, 3, u"完成启动", 224, active == 3, false);
    DrawTextIn(dc, u"支持 Windows 7 / 10 / 11", Box(24, 438, 172, 466), c.smallFont, pal::kSecondary, fmt::kPlain);
}

void PaintPage(HDC dc, const InstallContext& context, const PageInputs& inputs) {
    PaintFrame(dc, context);
    switch (context.uiState) {
        case InstallerState::Installing:
            PaintInstallingPage(dc, context);
            break;
        case InstallerState::Done:
            PaintDonePage(dc, context);
            break;
        case InstallerState::Failed:
            PaintFailedPage(dc, context);
            break;
        // Shares the default, so an unlisted state still gets a complete page.
        case InstallerState::Ready:
        default:
            PaintReadyPage(dc, context, inputs);
            break;
    }
}

// Width and height are the client area in pixels. Drawing off screen and copying once avoids
// flicker; if either buffer object cannot be created, the page is still painted, directly.
void PaintClient(HDC target, int width, int height, const InstallContext& context, const PageInputs& inputs,
                 const BufferCalls& calls) {
    HDC memory = calls.createCompatibleDC(target);
    // Made from target, not memory: a new memory DC holds a 1 by 1 monochrome bitmap, and a bitmap
    // compatible with it would be monochrome too.
    HBITMAP bitmap = memory != nullptr ? calls.createCompatibleBitmap(target, width, height) : nullptr;
    if (memory != nullptr && bitmap != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        SetPageMapping(memory, width, height);
        PaintPage(memory, context, inputs);
        // BitBlt reads its source position and size in the memory DC's logical units. Back in
        // MM_TEXT those are pixels, matching width and height; under the page mapping the copy
        // would be scaled.
        SetMapMode(memory, MM_TEXT);
        BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        // GDI does not delete a bitmap that is still selected into a DC, so the previous one goes
        // back first.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return;
    }
    // No buffer: the same page straight into the target, whose own mapping comes back afterwards.
    const int saved = SaveDC(target);
    SetPageMapping(target, width, height);
    PaintPage(target, context, inputs);
    RestoreDC(target, saved);
    // Reached with a DC when only the bitmap failed, so the DC is all there is to release.
    if (memory != nullptr) DeleteDC(memory);
}

}  // namespace setup
