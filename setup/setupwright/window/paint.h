// The installer window's pages: the frame with its side bar and steps, and one page per window state,
// drawn in layout units into any device context. The window paints them off screen and copies the result
// in one step.
#pragma once

#include <windows.h>

#include <string_view>

#include "install_context.h"

namespace setup {

// What a page shows beside the record: the folder the run would use and the check box's state.
struct PageInputs {
    std::u16string_view installDir;
    bool shortcutChecked = true;
};

// The side bar, the steps and the page of the record's state, into a context already mapped to layout units.
void PaintPage(HDC dc, const InstallContext& context, const PageInputs& inputs);

void PaintFrame(HDC dc, const InstallContext& context);
void PaintStep(HDC dc, const InstallContext& context, int number, std::u16string_view label, int top, bool active,
               bool done);
void PaintBadge(HDC dc, const InstallContext& context, std::u16string_view text, COLORREF colour);

// The calls that make the off-screen buffer, replaceable so that a test can make them fail.
struct BufferCalls {
    HDC (*createCompatibleDC)(HDC);
    HBITMAP (*createCompatibleBitmap)(HDC, int, int);
};
extern const BufferCalls kSystemBufferCalls;

// Paints the whole client area (`width` x `height` pixels) of `target`: composed in a compatible bitmap and
// copied in one BitBlt, or, when no buffer can be made, mapped and painted straight into `target`.
void PaintClient(HDC target, int width, int height, const InstallContext& context, const PageInputs& inputs,
                 const BufferCalls& calls = kSystemBufferCalls);

}  // namespace setup
