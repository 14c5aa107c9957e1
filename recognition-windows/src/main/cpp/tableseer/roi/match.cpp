#include "match.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tableseer {

int searchMargin(const GlyphTemplate& t) { return std::max(4, t.height / 6); }

namespace {

// Byte 0 of the word read from the lowest address in the lowest bits, whatever the host's order.
inline uint64_t littleEndian(uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap64(v);
#else
    return v;
#endif
}

// The sum of values[i * width + j] over the set mask bytes (0 or 1) of `rows` rows of `width` from `line`, in
// integers, so in any order. Eight at a time where the target has the vector steps: the bytes widened to 16
// bits and multiplied pairwise into 32, added up across the rows and gathered once at the end. A row of at
// least eight whose width is not a multiple of eight ends with the last eight columns, the ones already added
// masked off.
inline int32_t maskedRowsSum(const uint8_t* line, size_t stride, const int16_t* values, int width, int rows) {
    int32_t sum = 0;
#if defined(__SSE2__)
    if (width >= 8) {
        const int whole = width / 8 * 8;
        const int done = 8 - (width - whole);  // columns of the last eight already added (8: none left)
        __m128i acc = _mm_setzero_si128();
        for (int i = 0; i < rows; ++i, line += stride, values += width) {
            for (int j = 0; j < whole; j += 8) {
                const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + j));
                const __m128i wide = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + j));
                acc = _mm_add_epi32(acc, _mm_madd_epi16(wide, v));
            }
            if (done < 8) {
                uint64_t last;
                std::memcpy(&last, line + width - 8, sizeof last);
                last = littleEndian(last) >> (8 * done) << (8 * done);
                const __m128i wide =
                    _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(last)), _mm_setzero_si128());
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + width - 8));
                acc = _mm_add_epi32(acc, _mm_madd_epi16(wide, v));
            }
        }
        acc = _mm_add_epi32(acc, _mm_srli_si128(acc, 8));
        acc = _mm_add_epi32(acc, _mm_srli_si128(acc, 4));
        return _mm_cvtsi128_si32(acc);
    }
#endif
    for (int i = 0; i < rows; ++i, line += stride, values += width) {
        for (int j = 0; j < width; ++j) {
            sum += static_cast<int32_t>(static_cast<int16_t>(line[j])) * static_cast<int32_t>(values[j]);
        }
    }
    return sum;
}

// A template's tiles as a dense grid of cells (a row of zeros where a tile of zeros was left out):
// neighbouring tiles share their integral-image columns, so a row of tiles costs two reads per tile.
struct TileGrid;
using GridBoundFn = double (*)(const int32_t* base, size_t row, const TileGrid& g, double* rowBounds);

struct TileGrid {
    int columns = 0;
    int rows = 0;
    std::vector<int> columnEdges;  // columns + 1 tile edges, from 0 to the template width
    std::vector<int> rowEdges;     // rows + 1 tile edges, from 0 to the template height
    std::vector<const double*> cumTopSums;
    GridBoundFn bound = nullptr;  // the tile bound, made for this grid's number of columns
};

constexpr int kMaxTileRows = 16;  // templates up to 128 pixels high

// Stands in for a left-out tile of zeros: every partial sum of it is 0.
constexpr double kZeroTileSums[16 * 16 + 1] = {};

// The tile bound of a placement whose top-left integral entry is `base`, and per row of tiles into
// `rowBounds` when given. The order of a sum over tiles is free: two chains of independent terms per row.
// Columns > 0 fixes the number of columns, so that a row's loop unrolls; 0 takes it from the grid.
template <int Columns>
double gridBound(const int32_t* base, size_t row, const TileGrid& g, double* rowBounds) {
    const int columns = Columns > 0 ? Columns : g.columns;
    const int* edges = g.columnEdges.data();
    double bound = 0;
    for (int tr = 0; tr < g.rows; ++tr) {
        const int32_t* top = base + static_cast<size_t>(g.rowEdges[static_cast<size_t>(tr)]) * row;
        const int32_t* bottom = base + static_cast<size_t>(g.rowEdges[static_cast<size_t>(tr) + 1]) * row;
        const double* const* cells = g.cumTopSums.data() + static_cast<size_t>(tr) * static_cast<size_t>(columns);
        double even = 0, odd = 0;
        int32_t left = bottom[0] - top[0];
        int tc = 0;
        for (; tc + 2 <= columns; tc += 2) {
            const int32_t middle = bottom[edges[tc + 1]] - top[edges[tc + 1]];
            const int32_t right = bottom[edges[tc + 2]] - top[edges[tc + 2]];
            even += cells[tc][middle - left];
            odd += cells[tc + 1][right - middle];
            left = right;
        }
        if (tc < columns) {
            const int32_t right = bottom[edges[tc + 1]] - top[edges[tc + 1]];
            even += cells[tc][right - left];
        }
        if (rowBounds != nullptr) {
            rowBounds[tr] = even + odd;
        }
        bound += even + odd;
    }
    return bound;
}

GridBoundFn gridBoundFor(int columns) {
    static constexpr GridBoundFn fixed[] = {gridBound<0>, gridBound<1>, gridBound<2>, gridBound<3>,
                                            gridBound<4>, gridBound<5>, gridBound<6>, gridBound<7>,
                                            gridBound<8>, gridBound<9>, gridBound<10>};
    return columns < static_cast<int>(std::size(fixed)) ? fixed[columns] : gridBound<0>;
}

TileGrid tileGrid(const GlyphTemplate& t, const std::vector<TemplateTile>& tiles, int cell) {
    TileGrid g;
    g.columns = (t.width + cell - 1) / cell;
    g.rows = (t.height + cell - 1) / cell;
    if (g.rows > kMaxTileRows) {
        throw std::length_error("glyph template too tall");
    }
    for (int c = 0; c <= g.columns; ++c) g.columnEdges.push_back(std::min(c * cell, t.width));
    for (int r = 0; r <= g.rows; ++r) g.rowEdges.push_back(std::min(r * cell, t.height));
    g.cumTopSums.assign(static_cast<size_t>(g.columns) * static_cast<size_t>(g.rows), kZeroTileSums);
    for (const TemplateTile& tile : tiles) {
        g.cumTopSums[static_cast<size_t>(tile.y / cell) * static_cast<size_t>(g.columns) +
                     static_cast<size_t>(tile.x / cell)] = tile.cumTopSums.data();
    }
    g.bound = gridBoundFor(g.columns);
    return g;
}

struct TemplateGrids {
    TileGrid fine;
    TileGrid coarse;
};

TemplateGrids templateGrids(const GlyphTemplate& t) {
    return TemplateGrids{tileGrid(t, t.tiles, 8), tileGrid(t, t.coarseTiles, 16)};
}

PlacementScore scoreWithGrids(const ColorMask& mask, const GlyphTemplate& t, const TemplateGrids& grids, int x, int y) {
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
    // Within a tile the set pixels gather at most the sum of its kt largest values: a bound on S. The 16 x 16
    // tiles give a looser bound at a quarter of the cost; what it skips, the 8 x 8 tiles would skip too.
    const double target = kRoiScoreThreshold * r + q;
    const size_t row = static_cast<size_t>(mask.width) + 1;
    const int32_t* base = mask.integral.data() + static_cast<size_t>(y) * row + static_cast<size_t>(x);
    if (target > grids.coarse.bound(base, row, grids.coarse, nullptr) + kRoiBoundSlack) {
        return out;
    }
    const TileGrid& grid = grids.fine;
    double rowBounds[kMaxTileRows];
    const double bound = grid.bound(base, row, grid, rowBounds);
    if (target > bound + kRoiBoundSlack) {
        return out;
    }
    out.evaluated = true;
    const float* values = t.values.data();
    const size_t stride = static_cast<size_t>(mask.width);
    const uint8_t* origin = mask.mask.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x);

    // Screen, one row of tiles at a time: the sum over the values rounded up to multiples of 2^-14, in
    // integers, for the rows done, plus the tile bound of the rows still to do. Both bound the sum from above
    // (the double sum below stays within 1e-8 of the exact one), so a placement that cannot reach the
    // acceptance score even by this bound is rejected, as the full sum would reject it.
    const double needed = (kRoiScoreThreshold - 1e-9 - kRoiAcceptSlack) * r + q - 1e-8;
    const int16_t* ceilValues = t.ceilValues.data();
    double upperDone = 0;
    double rest = bound;
    for (int tr = 0; tr < grid.rows; ++tr) {
        rest -= rowBounds[tr];
        const int first = tr * 8;
        const int32_t upper = maskedRowsSum(origin + static_cast<size_t>(first) * stride, stride,
                                            ceilValues + static_cast<size_t>(first) * static_cast<size_t>(t.width),
                                            t.width, std::min(8, t.height - first));
        upperDone += static_cast<double>(upper) / kCeilValueScale;
        // rest only loses the rounding of a few subtractions (far below 1e-8) on its way to 0.
        if (upperDone + std::max(0.0, rest) < needed) {
            out.screened = true;
            out.score = (upperDone + std::max(0.0, rest) - q) / r;
            return out;
        }
    }

    // The reported score: each set pixel's value widened to double and added in row-major order.
    double s = 0;
    for (int i = 0; i < t.height; ++i) {
        const uint8_t* line = origin + static_cast<size_t>(i) * stride;
        const float* row = values + static_cast<size_t>(i) * static_cast<size_t>(t.width);
        // Only the set pixels are added, still left to right: eight mask bytes at a time, each set byte found
        // from the lowest address up.
        int j = 0;
        for (; j + 8 <= t.width; j += 8) {
            uint64_t bytes;
            std::memcpy(&bytes, line + j, sizeof bytes);
            bytes = littleEndian(bytes);
            while (bytes != 0) {
                const int at = __builtin_ctzll(bytes) / 8;
                s += static_cast<double>(row[j + at]);
                bytes &= bytes - 1;  // mask bytes are 0 or 1: this clears exactly that byte
            }
        }
        for (; j < t.width; ++j) {
            if (line[j]) {
                s += static_cast<double>(row[j]);
            }
        }
    }
    out.score = (s - q) / r;
    return out;
}

}  // namespace

PlacementScore scorePlacement(const ColorMask& mask, const GlyphTemplate& t, int x, int y) {
    return scoreWithGrids(mask, t, templateGrids(t), x, y);
}

SearchRange searchRange(const ColorMask& mask, const MaskComponent& candidate, const GlyphTemplate& t) {
    const int w = candidate.bounds.right - candidate.bounds.left;
    const int h = candidate.bounds.bottom - candidate.bounds.top;
    const int cx = candidate.bounds.left + w / 2;
    const int cy = candidate.bounds.top + h / 2;
    const int m = searchMargin(t);
    SearchRange r;
    r.x0 = std::max(0, cx - t.width / 2 - m);
    r.x1 = std::min(cx - t.width / 2 + m, mask.width - t.width);
    r.y0 = std::max(0, cy - t.height / 2 - m);
    r.y1 = std::min(cy - t.height / 2 + m, mask.height - t.height);
    return r;
}

PixelRect searchArea(const ColorMask& mask, const MaskComponent& candidate,
                     const std::vector<const GlyphTemplate*>& templates) {
    PixelRect area;
    bool any = false;
    for (const GlyphTemplate* t : templates) {
        const SearchRange r = searchRange(mask, candidate, *t);
        if (r.x0 > r.x1 || r.y0 > r.y1) {
            continue;
        }
        const PixelRect covered{r.x0, r.y0, r.x1 + t->width, r.y1 + t->height};
        if (!any) {
            area = covered;
            any = true;
            continue;
        }
        area.left = std::min(area.left, covered.left);
        area.top = std::min(area.top, covered.top);
        area.right = std::max(area.right, covered.right);
        area.bottom = std::max(area.bottom, covered.bottom);
    }
    return area;
}

void searchCandidate(const ColorMask& mask, const MaskComponent& candidate,
                     const std::vector<const GlyphTemplate*>& templates, std::vector<RoiMatch>& matches,
                     int32_t& windowsEvaluated) {
    for (const GlyphTemplate* t : templates) {
        const SearchRange range = searchRange(mask, candidate, *t);
        const TemplateGrids grids = templateGrids(*t);
        for (int y = range.y0; y <= range.y1; ++y) {
            for (int x = range.x0; x <= range.x1; ++x) {
                ++windowsEvaluated;
                const PlacementScore p = scoreWithGrids(mask, *t, grids, x, y);
                if (p.evaluated && !p.screened && p.score + kRoiAcceptSlack >= kRoiScoreThreshold) {
                    matches.push_back(
                        RoiMatch{PixelRect{x, y, x + t->width, y + t->height}, static_cast<float>(p.score)});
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
            const int64_t ix =
                std::max<int64_t>(0, std::min(a.box.right, k.box.right) - std::max(a.box.left, k.box.left));
            const int64_t iy =
                std::max<int64_t>(0, std::min(a.box.bottom, k.box.bottom) - std::max(a.box.top, k.box.top));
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
