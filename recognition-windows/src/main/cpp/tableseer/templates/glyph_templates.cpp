#include "glyph_templates.h"

#include <cmath>

#include "../failure_points.h"
#include "resample.h"

namespace tableseer {
namespace glyph {

namespace {
// Made offline by generator/make_glyph_master.cpp; the font and its licence are named in the data file.
constexpr float kMaster[kMasterWidth * kMasterHeight] = {
#include "glyph_master_data.inc"
};
}  // namespace

const float* masterValues() { return kMaster; }

}  // namespace glyph

namespace {

std::vector<RawGlyphTemplate> buildTable() {
    std::vector<RawGlyphTemplate> table;
    table.reserve(glyph::kTemplateCount);
    for (int h : glyph::kTemplateHeights) {
        failurePoint("templates.entry");
        RawGlyphTemplate entry;
        entry.height = h;
        entry.width = static_cast<int32_t>(std::lround(0.8 * h));
        entry.values.resize(static_cast<size_t>(entry.width) * static_cast<size_t>(entry.height));
        if (h == glyph::kMasterHeight) {
            entry.values.assign(glyph::kMaster, glyph::kMaster + glyph::kMasterWidth * glyph::kMasterHeight);
        } else if (h < glyph::kMasterHeight) {
            glyph::reduceArea(glyph::kMaster, glyph::kMasterWidth, glyph::kMasterHeight, entry.width, entry.height,
                              entry.values.data());
        } else {
            glyph::enlargeBilinear(glyph::kMaster, glyph::kMasterWidth, glyph::kMasterHeight, entry.width, entry.height,
                                   entry.values.data());
        }
        table.push_back(std::move(entry));
    }
    return table;
}

}  // namespace

const std::vector<RawGlyphTemplate>& builtinGlyphTemplates() {
    // A function-local static: built once under the runtime's one-time initialisation; a throwing build
    // leaves it unbuilt for the next caller.
    static const std::vector<RawGlyphTemplate> table = buildTable();
    return table;
}

}  // namespace tableseer
