#include "glassgrab/pixel_copy.h"

#include <cstring>

namespace glassgrab {

namespace {

// One row, four bytes at a time: red and blue trade places, green and alpha stay. Written over 32-bit
// words so the compiler turns it into a vector shuffle.
__attribute__((optimize("O3"))) void copyRow(const uint8_t* __restrict src, uint8_t* __restrict dst, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        uint32_t v;
        std::memcpy(&v, src + 4 * x, 4);
        const uint32_t swapped = (v & 0xFF00FF00u) | ((v & 0x000000FFu) << 16) | ((v >> 16) & 0x000000FFu);
        std::memcpy(dst + 4 * x, &swapped, 4);
    }
}

}  // namespace

void CopyBgraToRgba(const uint8_t* src, size_t srcRowPitch, int32_t width, int32_t height, uint8_t* dst) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        copyRow(src + srcRowPitch * static_cast<size_t>(y), dst + rowBytes * static_cast<size_t>(y), width);
    }
}

}  // namespace glassgrab
