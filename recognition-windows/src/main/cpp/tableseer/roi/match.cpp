#include "match.h"

#include <algorithm>
#include <cmath>

namespace tableseer {

int searchMargin(const GlyphTemplate& t) { return std::max(4, t.height / 6); }

namespace {

// The template's tiles as a dense grid of 8 x 8 cells (a row of zeros where a tile was left out): neighbouring
// tiles share their integral-image columns, so a row of tiles costs two reads per tile.
struct TileGrid {
    int columns = 0;
    int rows = 0;
    std::vector<const double*> cumTopSums;
};

// Stands in for a left-out tile of zeros: every partial sum of it is 0.
constexpr double kZeroTileSums[8 * 8 + 1] = {};

TileGrid tileGrid(const GlyphTemplate& t) {
    TileGrid g;
    g.columns = (t.width + 7) / 8;
    g.rows = (t.height + 7) / 8;
    g.cumTopSums.assign(static_cast<size_t>(g.columns) * static_cast<size_t>(g.rows), kZeroTileSums);
    for (const TemplateTile& tile : t.tiles) {
        g.cumTopSums[static_cast<size_t>(tile.y / 8) * static_cast<size_t>(g.columns) + static_cast<size_t>(tile.x / 8)] =
            tile.cumTopSums.data();
    }
    return g;
}

PlacementScore scoreWithGrid(const ColorMask& mask, const GlyphTemplate& t, const TileGrid& grid, int x, int y) {
    PlacementScore out;
    const int64_t n = int64_t(t.width) * t.height;
    const int64_t k = mask.boxSum(x, y, t.width, t.height);
    if (k == 0 || k == n) {
        return out;
    }
    const double kd = static_cast<double>(k);
    const double r = std::sqrt(kd - kd * kd / static_cast<double>(n)) * t.norm;
    if (!(r > 0)) {
        return out;
    }
    const double q = kd * t.mean;
    // Within a tile the set pixels gather at most the sum of its kt largest values: a bound on S.
    const size_t row = static_cast<size_t>(mask.width) + 1;
    const int32_t* base = mask.integral.data() + static_cast<size_t>(y) * row + static_cast<size_t>(x);
    // Two partial sums: the terms are independent, and the order of a sum over tiles is free.
    double bound0 = 0, bound1 = 0;
    for (int tr = 0; tr < grid.rows; ++tr) {
        const int32_t* top = base + static_cast<size_t>(tr) * 8 * row;
        const int32_t* bottom = base + static_cast<size_t>(std::min(tr * 8 + 8, t.height)) * row;
        const double* const* cells = grid.cumTopSums.data() + static_cast<size_t>(tr) * static_cast<size_t>(grid.columns);
        int32_t left = bottom[0] - top[0];
        int tc = 0;
        for (; tc + 2 <= grid.columns; tc += 2) {
            const int32_t middle = bottom[tc * 8 + 8] - top[tc * 8 + 8];
            const int xr = std::min(tc * 8 + 16, t.width);
            const int32_t right = bottom[xr] - top[xr];
            bound0 += cells[tc][middle - left];
            bound1 += cells[tc + 1][right - middle];
            left = right;
        }
        if (tc < grid.columns) {
            const int32_t right = bottom[t.width] - top[t.width];
            bound0 += cells[tc][right - left];
        }
    }
    const double bound = bound0 + bound1;
    if (kRoiScoreThreshold * r + q > bound + kRoiBoundSlack) {
        return out;
    }
    out.evaluated = true;
    const float* values = t.values.data();
    const size_t stride = static_cast<size_t>(mask.width);
    const uint8_t* origin = mask.mask.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x);

    // Screen: the sum over the values rounded up to multiples of 2^-14, in integers. It bounds the sum from
    // above (the double sum below stays within 1e-8 of the exact one), so a placement that cannot reach the
    // acceptance score even by this bound is rejected here, as the full sum would reject it.
    const int16_t* ceilValues = t.ceilValues.data();
    int32_t upper = 0;
    for (int i = 0; i < t.height; ++i) {
        const uint8_t* line = origin + static_cast<size_t>(i) * stride;
        const int16_t* row = ceilValues + static_cast<size_t>(i) * static_cast<size_t>(t.width);
        for (int j = 0; j < t.width; ++j) {
            upper += static_cast<int32_t>(static_cast<int16_t>(line[j])) * static_cast<int32_t>(row[j]);
        }
    }
    const double upperSum = static_cast<double>(upper) / kCeilValueScale + 1e-8;
    if ((upperSum - q) / r + kRoiAcceptSlack < kRoiScoreThreshold - 1e-9) {
        out.screened = true;
        out.score = (upperSum - q) / r;
        return out;
    }

    // The reported score: each set pixel's value widened to double and added in row-major order.
    double s = 0;
    for (int i = 0; i < t.height; ++i) {
        const uint8_t* line = origin + static_cast<size_t>(i) * stride;
        const float* row = values + static_cast<size_t>(i) * static_cast<size_t>(t.width);
        // Adding +0 leaves a double unchanged and a value times 1 is the value: the branch-free form gives
        // the same sum bit for bit.
        for (int j = 0; j < t.width; ++j) {
            s += static_cast<double>(row[j] * static_cast<float>(line[j]));
        }
    }
    out.score = (s - q) / r;
    return out;
}

}  // namespace

PlacementScore scorePlacement(const ColorMask& mask, const GlyphTemplate& t, int x, int y) {
    return scoreWithGrid(mask, t, tileGrid(t), x, y);
}

void searchCandidate(const ColorMask& mask, const MaskComponent& candidate,
                     const std::vector<const GlyphTemplate*>& templates, std::vector<RoiMatch>& matches,
                     int32_t& windowsEvaluated) {
    const int w = candidate.bounds.right - candidate.bounds.left;
    const int h = candidate.bounds.bottom - candidate.bounds.top;
    const int cx = candidate.bounds.left + w / 2;
    const int cy = candidate.bounds.top + h / 2;
    for (const GlyphTemplate* t : templates) {
        const int m = searchMargin(*t);
        const int x0 = std::max(0, cx - t->width / 2 - m);
        const int x1 = std::min(cx - t->width / 2 + m, mask.width - t->width);
        const int y0 = std::max(0, cy - t->height / 2 - m);
        const int y1 = std::min(cy - t->height / 2 + m, mask.height - t->height);
        const TileGrid grid = tileGrid(*t);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                ++windowsEvaluated;
                const PlacementScore p = scoreWithGrid(mask, *t, grid, x, y);
                if (p.evaluated && !p.screened && p.score + kRoiAcceptSlack >= kRoiScoreThreshold) {
                    matches.push_back(RoiMatch{PixelRect{x, y, x + t->width, y + t->height},
                                               static_cast<float>(p.score)});
                }
            }
        }
    }
}

std::vector<RoiMatch> suppressOverlaps(std::vector<RoiMatch> matches) {
    std::stable_sort(matches.begin(), matches.end(), [](const RoiMatch& a, const RoiMatch& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.box.left != b.box.left) return a.box.left < b.box.left;
        return a.box.top < b.box.top;
    });
    auto area = [](const PixelRect& r) { return int64_t(r.right - r.left) * (r.bottom - r.top); };
    std::vector<RoiMatch> kept;
    for (const RoiMatch& a : matches) {
        bool drop = false;
        for (const RoiMatch& k : kept) {
            const int64_t ix = std::max<int64_t>(0, std::min(a.box.right, k.box.right) - std::max(a.box.left, k.box.left));
            const int64_t iy = std::max<int64_t>(0, std::min(a.box.bottom, k.box.bottom) - std::max(a.box.top, k.box.top));
            const int64_t m = std::min(area(a.box), area(k.box));
            if (m > 0 && static_cast<double>(ix * iy) / static_cast<double>(m) > kRoiOverlapLimit) {
                drop = true;
                break;
            }
        }
        if (!drop) {
            kept.push_back(a);
        }
    }
    return kept;
}

}  // namespace tableseer
