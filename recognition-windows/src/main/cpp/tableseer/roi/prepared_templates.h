// Glyph templates prepared once per process for the correlation search: mean, norm and 8 x 8 tiles whose
// sorted partial sums bound the correlation sum; and the choice of templates for a candidate height.
#pragma once

#include <cstdint>
#include <vector>

#include "tableseer/templates/glyph_templates.h"

namespace tableseer {

struct TemplateTile {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    float maxValue = 0;
    std::vector<double> cumTopSums;  // entry k: the sum of the k largest values of the tile; w x h + 1 entries
};

struct GlyphTemplate {
    int width = 0;
    int height = 0;
    double mean = 0;
    double norm = 0;
    std::vector<float> values;
    std::vector<TemplateTile> tiles;  // row-major, tiles of zeros left out
    // 16 x 16 tiles, cut like `tiles`: their bound is at least the 8 x 8 tiles' bound, so a placement below
    // it is below that bound too.
    std::vector<TemplateTile> coarseTiles;
    // ceil(value x 2^14) of every value: an integer sum over these bounds the correlation sum from above.
    // Signed 16-bit, so that the screen's multiply-adds pair up in one instruction.
    std::vector<int16_t> ceilValues;
};

constexpr double kCeilValueScale = 16384.0;

// Template height over candidate height: the range in which a template may serve a candidate. The candidate
// filter applies the same two factors the other way round (candidate height over the shortest and the
// tallest template height).
constexpr double kMinHeightRatio = 0.75;
constexpr double kMaxHeightRatio = 1.35;

// Prepares `raw` in its order, then sorts by height (stable), shortest first.
std::vector<GlyphTemplate> prepareGlyphTemplates(const std::vector<RawGlyphTemplate>& raw);
// The same from the built-in table.
std::vector<GlyphTemplate> prepareGlyphTemplates();

// The process-wide prepared table, built on the first call (thread-safe; a throwing build leaves it unbuilt).
const std::vector<GlyphTemplate>& preparedGlyphTemplates();

// Up to three templates of `table` whose height / h lies in 0.75..1.35, nearest height first, the shorter of
// two at the same distance first.
std::vector<const GlyphTemplate*> selectTemplatesForHeight(const std::vector<GlyphTemplate>& table, int h);
std::vector<const GlyphTemplate*> selectTemplatesForHeight(int h);

}  // namespace tableseer
