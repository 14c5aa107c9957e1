// What a screenshot of a real window needs: its whole rectangle as the window's own context shows it (the
// caption, the client area and the child controls), and a BMP file of it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "paint_canvas.h"

namespace setup::test {

// Copies the whole window, frame included, into `canvas` (which must be as large as the window).
inline bool CaptureWindow(HWND window, Canvas& canvas) {
    HDC source = GetWindowDC(window);
    if (source == nullptr) return false;
    const BOOL copied = BitBlt(canvas.dc(), 0, 0, canvas.width(), canvas.height(), source, 0, 0, SRCCOPY);
    ReleaseDC(window, source);
    return copied != FALSE;
}

// A 32-bit top-down BMP of the canvas.
inline bool WriteBitmapFile(const Canvas& canvas, const std::wstring& path) {
    const uint32_t pixelBytes = static_cast<uint32_t>(canvas.width()) * canvas.height() * 4;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + pixelBytes;
    info.biSize = sizeof(info);
    info.biWidth = canvas.width();
    info.biHeight = -canvas.height();
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    info.biSizeImage = pixelBytes;
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) return false;
    bool ok = fwrite(&file, sizeof(file), 1, out) == 1 && fwrite(&info, sizeof(info), 1, out) == 1;
    for (int y = 0; ok && y < canvas.height(); ++y) {
        ok = fwrite(canvas.row(y), 4, static_cast<size_t>(canvas.width()), out) == static_cast<size_t>(canvas.width());
    }
    return fclose(out) == 0 && ok;
}

}  // namespace setup::test
