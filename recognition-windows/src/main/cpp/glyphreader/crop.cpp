/*
 * Turns a requested rectangle into one inside the frame and copies it row by row with red and blue
 * swapped. The copy tests no bounds itself, so a caller runs both checks first.
 */
#include "glyphreader/crop.h"

#include <algorithm>
#include "rgba_swap.h"

namespace glyphreader {

Crop ClampCrop(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h) {
    Crop c;
    c.x = std::clamp(x, 0, width);
    c.y = std::clamp(y, 0, height);
    // With width 100, x 150 and w 20, c.x is 100 and c.w is 0, so the crop is empty. A negative w
    // passes through unchanged and counts as empty too.
    c.w = std::min(width - c.x, w);
    c.h = std::min(height - c.y, h);
    return c;
}

bool FrameArgumentsValid(int64_t arrayLength, int32_t width, int32_t height, int32_t stride) {
    if (width <= 0 || height <= 0) return false;
    if (int64_t{stride} < int64_t{width} * 4) return false;
    return arrayLength >= int64_t{height} * int64_t{stride};  // both fit in 32 bits: no overflow in 64
}

void CopyCropToBgra(const uint8_t* rgba, int64_t stride, const Crop& crop, uint8_t* plane, int64_t planeStride) {
    for (int32_t i = 0; i < crop.h; ++i) {
        pixels::swapRedBlueRow(rgba + (int64_t{crop.y} + i) * stride + int64_t{crop.x} * 4,
                               plane + int64_t{i} * planeStride, crop.w);
    }
}

}  // namespace glyphreader
