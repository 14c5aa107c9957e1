// The window's drawing resources: seven fonts of one face, the background brush and the application icon,
// made once at start-up and deleted when the message loop ends.
#pragma once

#include <windows.h>

#include "install_context.h"

namespace setup {

// The face of every installer text.
inline constexpr wchar_t kInstallerFontFace[] = L"Microsoft YaHei UI";

// A font of the installer face, `height` logical units high (character height), of weight `weight`.
HFONT CreateInstallerFont(int height, int weight);

// Fonts, brush and icons into the record; the icon is resource 1 of `instance` at 96 pixels (left null when
// missing: the side bar then shows none).
void CreateDrawingResources(InstallContext& context, HINSTANCE instance);
void DeleteDrawingResources(InstallContext& context);

}  // namespace setup
