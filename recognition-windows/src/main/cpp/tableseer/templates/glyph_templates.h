// The fifteen built-in card-glyph templates: one 48 x 60 master and its resamplings, from 19 x 24 to 77 x 96.
#pragma once

#include <cstdint>
#include <vector>

namespace tableseer {

struct RawGlyphTemplate {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> values;  // width x height grey levels, row-major from the top-left
};

namespace glyph {
constexpr int kMasterWidth = 48;
constexpr int kMasterHeight = 60;
constexpr int kTemplateCount = 15;
// Template heights in table order; each width is round(0.8 x height).
constexpr int kTemplateHeights[kTemplateCount] = {24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 72, 80, 88, 96};

// The master's kMasterWidth x kMasterHeight values, row-major.
const float* masterValues();
}  // namespace glyph

// The process-wide table, built on the first call (thread-safe; a build that throws leaves it unbuilt, and the
// next call builds it again) and unchanged until the library is unloaded.
const std::vector<RawGlyphTemplate>& builtinGlyphTemplates();

}  // namespace tableseer
