// A 32-bit top-down DIB section selected into a memory context: something to paint into and read back
// without a display.
#pragma once

#include <windows.h>

#include <cstdint>

namespace setup::test {

// Owns the context and the bitmap, hence not copyable. Construction does not throw on failure:
// check ok() before reading or filling pixels. Coordinates are not range-checked.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height puts row 0 at the top, and 32-bit rows need no padding, so a pixel's
        // index is simply y * width + x: in a canvas 189 wide, (12, 33) is 33 * 189 + 12 = 6249.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        // The pixel memory belongs to the bitmap, so `bits_` is valid only until the bitmap is
        // deleted.
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint32_t*>(bits);
        old_ = SelectObject(dc_, bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() {
        // A bitmap should not be deleted while selected into a context, so the old one goes back
        // first.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }

    bool ok() const { return dc_ != nullptr && bits_ != nullptr; }
    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The pixel as 0xRRGGBB.
    std::uint32_t at(int x, int y) const {
        // GDI may batch drawing calls; without the flush, direct memory access could miss them.
        // The mask drops the unused top byte.
        GdiFlush();
        return bits_[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFF;
    }
    // The pixels of row `y`, 0x00RRGGBB each.
    const std::uint32_t* row(int y) const {
        GdiFlush();
        return bits_ + static_cast<std::size_t>(y) * width_;
    }
    void fill(std::uint32_t rgb) {
        GdiFlush();
        for (int i = 0; i < width_ * height_; ++i) bits_[i] = rgb;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

}  // namespace setup::test
