/*
 * Turns raw glyph rasters into the tables the placement search reads, and picks the few that suit
 * a candidate's height. Each raster gets its statistics first, then rounded-up integer values,
 * then two tilings whose sorted partial sums give upper bounds. The finished list is ordered by
 * height, and selection relies on that order to break ties. Selection returns pointers into the
 * list, so the list must outlive them and stay unmodified.
 */
#include "prepared_templates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "tableseer/failure_points.h"

namespace tableseer {

namespace {

constexpr int kTile = 8;
constexpr size_t kMaxChoice = 3;

// Entry k: the sum of the first k of `sorted` (descending), widened to double; entry 0 is 0.
std::vector<double> partialSums(const std::vector<float>& sorted) {
    // Indexed by the number of set pixels: 0.9, 0.5, 0.1 gives 0, 0.9, 1.4, 1.5, so two set pixels
    // gather at most 1.4.
    std::vector<double> sums(sorted.size() + 1);
    sums[0] = 0;
    for (size_t k = 0; k < sorted.size(); ++k) {
        sums[k + 1] = sums[k] + static_cast<double>(sorted[k]);
    }
    return sums;
}

// The template's tiles of `size` x `size` (smaller at the right and bottom edges), row-major, tiles whose
// largest value is 0 left out.
std::vector<TemplateTile> cutTiles(const GlyphTemplate& t, int size) {
    std::vector<TemplateTile> tiles;
    std::vector<float> collected;
    // Origins stay multiples of `size`, because tileGrid finds a tile's cell by dividing them by
    // it. A width of 22 with size 8 gives columns at 0, 8 and 16, the last 6 wide.
    for (int y = 0; y < t.height; y += size) {
        for (int x = 0; x < t.width; x += size) {
            TemplateTile tile;
            tile.x = x;
            tile.y = y;
            tile.w = std::min(size, t.width - x);
            tile.h = std::min(size, t.height - y);
            collected.clear();
            for (int j = 0; j < tile.h; ++j) {
                for (int i = 0; i < tile.w; ++i) {
                    const float v = t.values[static_cast<size_t>(y + j) * static_cast<size_t>(t.width) +
                                             static_cast<size_t>(x + i)];
                    collected.push_back(v);
                    tile.maxValue = std::max(tile.maxValue, v);
                }
            }
            if (!(tile.maxValue > 0)) {
                continue;  // a tile of zeros adds nothing to the bound
            }
            std::sort(collected.begin(), collected.end(), std::greater<float>());
            tile.cumTopSums = partialSums(collected);
            tiles.push_back(std::move(tile));
        }
    }
    return tiles;
}

GlyphTemplate prepareOne(const RawGlyphTemplate& raw) {
    GlyphTemplate t;
    t.width = raw.width;
    t.height = raw.height;
    t.values = raw.values;
    double sum = 0;
    double squares = 0;
    for (float v : t.values) {
        const double d = v;
        sum += d;
        squares += d * d;
    }
    const double n = static_cast<double>(t.values.size());
    t.mean = n > 0 ? sum / n : 0.0;
    // Equals the root of the summed squared deviations from the mean. Rounding can push a flat
    // template's difference just below zero, hence the clamp; a norm of 0 makes scoring skip the
    // placement.
    t.norm = std::sqrt(std::max(0.0, squares - t.mean * sum));
    t.ceilValues.reserve(t.values.size());
    for (float v : t.values) {
        // Rounding up keeps the integer sum an upper bound: 1.0 becomes 16384, 0.00001 becomes 1.
        // The upper clamp preserves that only for values up to 32767 / 16384, just under 2.
        t.ceilValues.push_back(static_cast<int16_t>(std::clamp(std::ceil(double(v) * kCeilValueScale), 0.0, 32767.0)));
    }

    t.tiles = cutTiles(t, kTile);
    t.coarseTiles = cutTiles(t, 2 * kTile);
    return t;
}

}  // namespace

std::vector<GlyphTemplate> prepareGlyphTemplates(const std::vector<RawGlyphTemplate>& raw) {
    std::vector<GlyphTemplate> out;
    out.reserve(raw.size());
    for (const RawGlyphTemplate& r : raw) {
        failurePoint("roi.prepare");
        out.push_back(prepareOne(r));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const GlyphTemplate& a, const GlyphTemplate& b) { return a.height < b.height; });
    return out;
}

std::vector<GlyphTemplate> prepareGlyphTemplates() { return prepareGlyphTemplates(builtinGlyphTemplates()); }

const std::vector<GlyphTemplate>& preparedGlyphTemplates() {
    static const std::vector<GlyphTemplate> table = prepareGlyphTemplates();
    return table;
}

std::vector<const GlyphTemplate*> selectTemplatesForHeight(const std::vector<GlyphTemplate>& table, int h) {
    std::vector<const GlyphTemplate*> chosen;
    if (h <= 0) {
        return chosen;
    }
    for (const GlyphTemplate& t : table) {
        // For h = 40 this admits heights 30 to 54, both ends included.
        const double ratio = static_cast<double>(t.height) / static_cast<double>(h);
        if (ratio >= kMinHeightRatio && ratio <= kMaxHeightRatio) {
            chosen.push_back(&t);
        }
    }
    // Stable: at the same distance the table order (shorter first) stands.
    std::stable_sort(chosen.begin(), chosen.end(), [h](const GlyphTemplate* a, const GlyphTemplate* b) {
        return std::abs(static_cast<long long>(a->height) - h) < std::abs(static_cast<long long>(b->height) - h);
    });
    // Cut only after sorting, so the nearest survive: for h = 40, heights 36, 40, 44, 48 yield 40,
    // 36, 44.
    if (chosen.size() > kMaxChoice) {
        chosen.resize(kMaxChoice);
    }
    return chosen;
}

std::vector<const GlyphTemplate*> selectTemplatesForHeight(int h) {
    return selectTemplatesForHeight(preparedGlyphTemplates(), h);
}

}  // namespace tableseer
