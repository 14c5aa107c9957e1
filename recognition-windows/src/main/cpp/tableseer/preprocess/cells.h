// Helpers on the sampling grid shared by every stage and scan of a preprocessing session: the colour tests
// on one sampled pixel, box conversion, cell counts under a rectangle, the visit stamp and rectangle measures.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "records.h"
#include "session.h"
#include "update_config.h"

namespace tableseer {

// Bytes 0, 1 and 2 of one pixel (red, green, blue of the RGBA frame); the fourth byte is never read.
struct CellPixel {
    uint8_t b0 = 0;
    uint8_t b1 = 0;
    uint8_t b2 = 0;
};

inline CellPixel readPixelAt(const uint8_t* pixels, int64_t byteOffset) {
    const uint8_t* p = pixels + byteOffset;
    return CellPixel{p[0], p[1], p[2]};
}

// The bytes that the last update stored for a cell.
inline CellPixel storedCellPixel(const ActiveRegionSession& s, size_t cell) {
    return CellPixel{s.cellC0[cell], s.cellC1[cell], s.cellC2[cell]};
}

bool matchesColorRule(CellPixel pixel, const ColorRule& rule);
// Rules in list order, ending at the first match; an empty list gives false.
bool anyRuleMatches(const std::vector<ColorRule>& rules, CellPixel pixel);
// The general special-colour test: false when the test is off or has no rules.
bool matchesAnyColorRule(CellPixel pixel, const PreprocessUpdateConfig& config);

// The fixed predicates run once per cell per update: inline, so the three bytes stay in registers. They join
// their tests with & rather than &&: without branches, a loop over many cells can test them side by side.
inline int32_t pixelSpread(CellPixel p) {
    const int32_t hi = p.b0 > p.b1 ? (p.b0 > p.b2 ? p.b0 : p.b2) : (p.b1 > p.b2 ? p.b1 : p.b2);
    const int32_t lo = p.b0 < p.b1 ? (p.b0 < p.b2 ? p.b0 : p.b2) : (p.b1 < p.b2 ? p.b1 : p.b2);
    return hi - lo;
}

// Byte-wide forms of the tests below: each intermediate stays in 0..255 wherever the whole test can pass, so
// a loop over many cells can test a full vector of bytes per step.
inline uint8_t highestByte(CellPixel p) {
    const uint8_t m = p.b0 > p.b1 ? p.b0 : p.b1;
    return m > p.b2 ? m : p.b2;
}
inline uint8_t lowestByte(CellPixel p) {
    const uint8_t m = p.b0 < p.b1 ? p.b0 : p.b1;
    return m < p.b2 ? m : p.b2;
}

inline bool isPlainWhite(CellPixel p) {
    const uint8_t lo = lowestByte(p);
    return (lo > 180) & (static_cast<uint8_t>(highestByte(p) - lo) <= 30);
}

// Plain white first; the white rules only when that fails.
inline bool isWhitePixel(CellPixel pixel, const PreprocessUpdateConfig& config) {
    return isPlainWhite(pixel) || (!config.whiteRules.empty() && anyRuleMatches(config.whiteRules, pixel));
}

// A difference bound m <= d <= M is tested as d - m <= M - m modulo 256: with the spread at most 24 no
// difference out of bounds wraps into that range.
inline bool isLightGreyTone(CellPixel p) {
    const uint8_t hi = highestByte(p);
    const uint8_t lo = lowestByte(p);
    return (lo >= 108) & (p.b0 <= 221) & (p.b1 <= 220) & (p.b2 <= 218) & (static_cast<uint8_t>(hi - lo) <= 24) &
           (static_cast<uint8_t>(p.b0 + 13 - p.b1) <= 26) & (static_cast<uint8_t>(p.b0 + 8 - p.b2) <= 28) &
           (static_cast<uint8_t>(p.b1 + 8 - p.b2) <= 23);
}

inline bool isDarkSpecialPixel(CellPixel p) {
    const uint8_t hi = highestByte(p);
    return (hi <= 75) & (static_cast<uint8_t>(hi - lowestByte(p)) <= 45);
}

// With b0 at least 140 and the others at most 110, b0 - max(b1, b2) cannot wrap.
inline bool isRedSpecialPixel(CellPixel p) {
    const uint8_t others = p.b1 > p.b2 ? p.b1 : p.b2;
    return (p.b0 >= 140) & (p.b1 <= 100) & (p.b2 <= 110) & (static_cast<uint8_t>(p.b0 - others) >= 45);
}
// The host's usual special rules, as their first nine fields (channel bounds, spread, dominance).
inline constexpr ColorRule kDarkSpecialPattern{0, 75, 0, 75, 0, 75, 45, -1, -1};
inline constexpr ColorRule kRedSpecialPattern{140, 255, 0, 100, 0, 110, -1, 0, 45};

// The special rules are exactly the fixed dark and red pair (either order), so the two fixed predicates
// can stand in for the rule loop.
bool specialFastPathApplies(const PreprocessUpdateConfig& config);

// A box as fractions of a width × height frame to pixels: start floored, end ceiled, clamped to the frame;
// not-a-number counts as 0. The result may be empty or inverted.
PixelRect normalizedBoxToRect(const NormalizedBox& box, int32_t width, int32_t height);
// The non-empty rectangles of the boxes, in box order.
std::vector<PixelRect> normalizedBoxesToRects(const std::vector<NormalizedBox>& boxes, int32_t width, int32_t height);

// Cells counted by one of the session's prefix tables whose sample pixel lies in the half-open rectangle;
// 0 when there is no grid or the table does not fit the current grid.
int32_t countCellsInRect(const ActiveRegionSession& s, const std::vector<int32_t>& table, const PixelRect& rect);
inline int32_t countNonExcludedCells(const ActiveRegionSession& s, const PixelRect& rect) {
    return countCellsInRect(s, s.nonExcludedPrefix, rect);
}
inline int32_t countWhiteCells(const ActiveRegionSession& s, const PixelRect& rect) {
    return countCellsInRect(s, s.whitePrefix, rect);
}
inline int32_t countSpecialCells(const ActiveRegionSession& s, const PixelRect& rect) {
    return countCellsInRect(s, s.specialPrefix, rect);
}

// Starts a new component search: a cell whose visit mark equals the new stamp counts as reached.
void bumpVisitStamp(ActiveRegionSession& s);

// The sample-pixel extents of a group of cells.
struct CellExtents {
    int32_t minX = INT32_MAX;
    int32_t maxX = INT32_MIN;
    int32_t minY = INT32_MAX;
    int32_t maxY = INT32_MIN;

    void add(int32_t x, int32_t y) {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
    void addCell(const ActiveRegionSession& s, size_t cell) { add(s.cellX[cell], s.cellY[cell]); }
    bool empty() const { return minX > maxX; }
};

// Calls visit(neighbour) for the up to eight cells around `cell` inside the grid, rows outer and columns inner,
// both ascending; neighbours by row and column index, whatever the stagger of the rows.
template <typename Visit>
void forEachAdjacentCell(const ActiveRegionSession& s, int32_t cell, Visit&& visit) {
    const int32_t columns = s.gridColumns;
    const int32_t r = cell / columns;
    const int32_t c = cell % columns;
    for (int32_t nr = r - 1; nr <= r + 1; ++nr) {
        if (nr < 0 || nr >= s.gridRows) continue;
        for (int32_t nc = c - 1; nc <= c + 1; ++nc) {
            if (nc < 0 || nc >= columns || (nr == r && nc == c)) continue;
            visit(nr * columns + nc);
        }
    }
}

// Half a cell beyond the outermost sample pixels, one pixel more on the right and at the bottom, inside the frame.
PixelRect cellExtentBox(const ActiveRegionSession& s, const CellExtents& extents);

// Width × height, 0 when either is not positive.
int32_t rectArea(const PixelRect& r);
int32_t rectIntersectionArea(const PixelRect& a, const PixelRect& b);
// Intersection over union; 0 when the union is empty.
double rectIoU(const PixelRect& a, const PixelRect& b);
// Intersection over the smaller area (at least 1).
double rectContainment(const PixelRect& a, const PixelRect& b);

}  // namespace tableseer
