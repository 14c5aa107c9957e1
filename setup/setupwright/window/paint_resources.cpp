/*
 * Creates the fonts, brush and icon held in the install record and releases them again. One table
 * of fonts drives both directions, so a font added there is created and deleted without further
 * code.
 */
#include "paint_resources.h"

#include "paint_primitives.h"

namespace setup {

namespace {

// Ties a font's height and weight to the record member that receives its handle.
struct FontSpec {
    HFONT InstallContext::*field;
    int height;
    int weight;
};

constexpr FontSpec kFonts[] = {
    {&InstallContext::brandFont, 17, 600},     {&InstallContext::titleFont, 30, 700},
    {&InstallContext::headingFont, 20, 600},   {&InstallContext::bodyFont, 14, 400},
    {&InstallContext::smallFont, 12, 400},     {&InstallContext::controlFont, 21, 400},
    {&InstallContext::checkMarkFont, 18, 400},
};

}  // namespace

HFONT CreateInstallerFont(int height, int weight) {
    // The minus sign asks for character height; a positive value would include the internal
    // leading and give smaller letters.
    return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kInstallerFontFace);
}

void CreateDrawingResources(InstallContext& context, HINSTANCE instance) {
    for (const FontSpec& font : kFonts) context.*font.field = CreateInstallerFont(font.height, font.weight);
    context.backgroundBrush = CreateSolidBrush(palette::kControl);
    context.appIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 96, 96, 0));
}

void DeleteDrawingResources(InstallContext& context) {
    for (const FontSpec& font : kFonts) {
        if (context.*font.field != nullptr) DeleteObject(context.*font.field);
        // Clearing each handle makes a second call harmless, and a handle that was never created
        // is skipped.
        context.*font.field = nullptr;
    }
    if (context.backgroundBrush != nullptr) DeleteObject(context.backgroundBrush);
    context.backgroundBrush = nullptr;
    if (context.appIcon != nullptr) DestroyIcon(context.appIcon);
    context.appIcon = nullptr;
}

}  // namespace setup
