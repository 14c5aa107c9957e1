#include "glyphreader/crop.h"

#include <algorithm>
#include <cstring>

namespace glyphreader {

Crop ClampCrop(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h) {
    Crop c;
    c.x = std::clamp(x, 0, width);
    c.y = std::clamp(y, 0, height);
    c.w = std::min(width - c.x, w);
    c.h = std::min(height - c.y, h);
    return c;
}

bool FrameArgumentsValid(int64_t arrayLength, int32_t width, int32_t height, int32_t stride) {
    if (width <= 0 || height <= 0) return false;
    if (int64_t{stride} < int64_t{width} * 4) return false;
    return arrayLength >= int64_t{height} * int64_t{stride};  // both fit in 32 bits: no overflow in 64
}

namespace {

__attribute__((optimize("O3"))) void swapRow(const uint8_t* __restrict src, uint8_t* __restrict dst, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, src + 4 * i, 4);
        const uint32_t s = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
        std::memcpy(dst + 4 * i, &s, 4);
    }
}

}  // namespace

void CopyCropToBgra(const uint8_t* rgba, int64_t stride, const Crop& crop, uint8_t* plane, int64_t planeStride) {
    for (int32_t i = 0; i < crop.h; ++i) {
        swapRow(rgba + (int64_t{crop.y} + i) * stride + int64_t{crop.x} * 4, plane + int64_t{i} * planeStride, crop.w);
    }
}

}  // namespace glyphreader
