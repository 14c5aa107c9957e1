// Fixtures shared by the ROI detector tests: glyph-coloured renderings of templates and random masks.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "tableseer/roi/mask.h"
#include "tableseer/templates/glyph_templates.h"

namespace tableseer::testing {

constexpr int32_t kGlyphArgb = static_cast<int32_t>(0xFF643C28u);       // (100, 60, 40): glyph colour
constexpr int32_t kBackgroundArgb = static_cast<int32_t>(0xFF101418u);  // dark, not glyph colour

// A width x height region of background with `t` drawn at (x, y): glyph colour where the value is above 0.5.
inline std::vector<int32_t> renderGlyph(const RawGlyphTemplate& t, int width, int height, int x, int y) {
    std::vector<int32_t> pixels(static_cast<size_t>(width) * height, kBackgroundArgb);
    for (int j = 0; j < t.height; ++j) {
        for (int i = 0; i < t.width; ++i) {
            const int px = x + i, py = y + j;
            if (px >= 0 && py >= 0 && px < width && py < height && t.values[size_t(j) * t.width + i] > 0.5f) {
                pixels[size_t(py) * width + px] = kGlyphArgb;
            }
        }
    }
    return pixels;
}

// A region whose mask is exactly `bits` (1 = glyph colour).
inline std::vector<int32_t> pixelsOfMask(const std::vector<uint8_t>& bits) {
    std::vector<int32_t> pixels(bits.size());
    for (size_t i = 0; i < bits.size(); ++i) pixels[i] = bits[i] ? kGlyphArgb : kBackgroundArgb;
    return pixels;
}

inline ColorMask maskOf(const std::vector<int32_t>& pixels, int width, int height) {
    ColorMask m;
    buildColorMask(pixels.data(), width, height, m);
    return m;
}

}  // namespace tableseer::testing
