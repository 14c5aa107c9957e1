// Sampling grid, colour rules and cell counts.
#include <algorithm>
#include <cmath>

#include "../failure_points.h"
#include "cells.h"
#include "stages.h"

namespace tableseer {

namespace {

int32_t roundedToInt(double v) { return static_cast<int32_t>(std::round(v)); }

int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

bool withinBounds(int32_t value, int32_t minBound, int32_t maxBound) {
    if (minBound != ColorRule::kUnsetBound && value < minBound) return false;
    if (maxBound != ColorRule::kUnsetBound && value > maxBound) return false;
    return true;
}

bool sameFirstNine(const ColorRule& r, const ColorRule& pattern) {
    return r.c0Min == pattern.c0Min && r.c0Max == pattern.c0Max && r.c1Min == pattern.c1Min &&
           r.c1Max == pattern.c1Max && r.c2Min == pattern.c2Min && r.c2Max == pattern.c2Max &&
           r.maxSpread == pattern.maxSpread && r.dominantChannel == pattern.dominantChannel &&
           r.minDominance == pattern.minDominance;
}

double clamp01(double v) {
    if (v > 1) return 1;
    if (v >= 0) return v;
    return 0;  // negative and not-a-number
}

// Each per-cell array gets n zero entries.
template <typename... Arrays>
void zeroFill(size_t n, Arrays&... arrays) {
    (arrays.assign(n, typename Arrays::value_type{}), ...);
}

// One row of a prefix table in which every cell counts (step 1) or none does (step 0): entry c is c × step.
// Compared first and written only when it differs: in a steady frame the row already holds these values, and
// a cache line that is only read need not be written back.
// The step (0 or 1) is applied as a mask, c & -step, which keeps the loops in plain vector steps.
void settleUniformRow(int32_t* row, size_t columns, int32_t step) {
    const int32_t mask = -step;
    const int32_t n = static_cast<int32_t>(columns);
    int32_t differs = 0;
    for (int32_t c = 0; c <= n; ++c) differs |= row[c] ^ (c & mask);
    if (differs == 0) return;
    for (int32_t c = 0; c <= n; ++c) row[c] = c & mask;
}

// Entries per chunk of a row with counted cells: a chunk without one is compared against a single value.
constexpr size_t kPrefixChunk = 32;

// One row of a prefix table: the running count of the non-excluded cells (kFlagged false), or of the
// non-excluded cells whose flag is set. Like a uniform row, it is compared first and written only where it
// differs, chunk by chunk; a chunk with no counted cell (most of a row that has a few) is one repeated value.
// A row without excluded cells (kNoneExcluded) counts its flags alone.
template <bool kFlagged, bool kNoneExcluded = false>
void settleRowPrefix(int32_t* row, size_t columns, const uint8_t* excluded, const uint8_t* flags) {
    auto countedAt = [&](size_t c) -> uint8_t {
        if constexpr (kFlagged && kNoneExcluded) {
            return static_cast<uint8_t>(flags[c] != 0);
        } else if constexpr (kFlagged) {
            return static_cast<uint8_t>((excluded[c] == 0) & (flags[c] != 0));
        } else {
            return static_cast<uint8_t>(excluded[c] == 0);
        }
    };
    if (row[0] != 0) row[0] = 0;
    int32_t count = 0;
    int32_t chunk[kPrefixChunk];
    for (size_t first = 0; first < columns; first += kPrefixChunk) {
        const size_t n = std::min(kPrefixChunk, columns - first);
        int32_t* entries = row + first + 1;
        uint8_t anyCounted = 0;
        for (size_t k = 0; k < n; ++k) anyCounted |= countedAt(first + k);
        int32_t running = count;
        if (anyCounted == 0) {
            std::fill(chunk, chunk + n, count);
        } else {
            for (size_t k = 0; k < n; ++k) {
                running += countedAt(first + k);
                chunk[k] = running;
            }
        }
        int32_t differs = 0;
        for (size_t k = 0; k < n; ++k) differs |= entries[k] ^ chunk[k];
        if (differs != 0) std::copy(chunk, chunk + n, entries);
        count = running;
    }
}

}  // namespace

bool matchesColorRule(CellPixel p, const ColorRule& rule) {
    const int32_t b[3] = {p.b0, p.b1, p.b2};
    if (b[0] < rule.c0Min || b[0] > rule.c0Max || b[1] < rule.c1Min || b[1] > rule.c1Max || b[2] < rule.c2Min ||
        b[2] > rule.c2Max) {
        return false;
    }
    if (rule.maxSpread >= 0 && pixelSpread(p) > rule.maxSpread) return false;
    if (rule.dominantChannel >= 0 && rule.dominantChannel <= 2 && rule.minDominance >= 0) {
        const int32_t dominant = b[rule.dominantChannel];
        const int32_t others = std::max(b[(rule.dominantChannel + 1) % 3], b[(rule.dominantChannel + 2) % 3]);
        if (dominant - others < rule.minDominance) return false;
    }
    return withinBounds(b[0] - b[1], rule.d01Min, rule.d01Max) && withinBounds(b[0] - b[2], rule.d02Min, rule.d02Max) &&
           withinBounds(b[1] - b[2], rule.d12Min, rule.d12Max);
}

bool anyRuleMatches(const std::vector<ColorRule>& rules, CellPixel pixel) {
    for (const ColorRule& rule : rules) {
        if (matchesColorRule(pixel, rule)) return true;
    }
    return false;
}

bool matchesAnyColorRule(CellPixel pixel, const PreprocessUpdateConfig& config) {
    if (!config.specialEnabled || config.specialRules.empty()) return false;
    return anyRuleMatches(config.specialRules, pixel);
}

bool specialFastPathApplies(const PreprocessUpdateConfig& config) {
    if (!config.specialEnabled || config.specialRules.size() != 2) return false;
    const ColorRule& a = config.specialRules[0];
    const ColorRule& b = config.specialRules[1];
    return (sameFirstNine(a, kDarkSpecialPattern) && sameFirstNine(b, kRedSpecialPattern)) ||
           (sameFirstNine(a, kRedSpecialPattern) && sameFirstNine(b, kDarkSpecialPattern));
}

PixelRect normalizedBoxToRect(const NormalizedBox& box, int32_t width, int32_t height) {
    const double w = width;
    const double h = height;
    PixelRect r;
    r.left = clampInt(static_cast<int32_t>(std::floor(clamp01(box.x) * w)), 0, width);
    r.top = clampInt(static_cast<int32_t>(std::floor(clamp01(box.y) * h)), 0, height);
    r.right = clampInt(static_cast<int32_t>(std::ceil(clamp01(box.x + box.width) * w)), 0, width);
    r.bottom = clampInt(static_cast<int32_t>(std::ceil(clamp01(box.y + box.height) * h)), 0, height);
    return r;
}

std::vector<PixelRect> normalizedBoxesToRects(const std::vector<NormalizedBox>& boxes, int32_t width, int32_t height) {
    std::vector<PixelRect> rects;
    for (const NormalizedBox& box : boxes) {
        const PixelRect r = normalizedBoxToRect(box, width, height);
        if (r.right > r.left && r.bottom > r.top) rects.push_back(r);
    }
    return rects;
}

void layoutSampleGrid(ActiveRegionSession& s, int32_t width, int32_t height, int32_t stride, int32_t gridCells) {
    const int32_t longSide = std::max(width, height);
    const int32_t shortSide = std::min(width, height);
    const int32_t n = std::max(std::min(gridCells, longSide), 1);
    const int32_t shortCount =
        std::max(roundedToInt(static_cast<double>(shortSide) / static_cast<double>(longSide) * n), 1);
    int32_t columns = 0;
    int32_t rows = 0;
    if (width >= height) {
        columns = std::min(n, width);
        rows = std::min(shortCount, height);
    } else {
        columns = std::min(shortCount, width);
        rows = std::min(n, height);
    }
    if (width == s.frameWidth && height == s.frameHeight && stride == s.frameStride && columns == s.gridColumns &&
        rows == s.gridRows) {
        return;
    }

    // The session claims no grid until every array fits the new one: a lay-out that runs out of memory
    // leaves it as after a reset, and the next update lays out afresh.
    resetSession(s);

    const size_t cells = static_cast<size_t>(static_cast<int64_t>(columns) * rows);
    zeroFill(cells, s.cellX, s.cellY, s.cellByteOffset, s.cellC0, s.cellC1, s.cellC2, s.cellWhite, s.cellLightGrey);
    failurePoint("layout.cells");
    zeroFill(cells, s.cellSpecial, s.cellTimerActive, s.cellStale, s.cellExcluded, s.cellAccumulatedMs, s.cellHoldMs,
             s.cellVisitMark);
    // The searches then fill their lists without growing them.
    s.searchQueue.reserve(cells);
    s.componentCells.reserve(cells);
    s.timerActiveCells.reserve(cells);

    const double cellWidth = std::max(static_cast<double>(width) / columns, 1.0);
    const double cellHeight = std::max(static_cast<double>(height) / rows, 1.0);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t y = clampInt(roundedToInt((i + 0.5) * cellHeight - 0.5), 0, height - 1);
        const double shift = (i % 2 == 1) ? 0.5 * cellWidth : 0.0;
        for (int32_t j = 0; j < columns; ++j) {
            const int32_t x = clampInt(roundedToInt(((j + 0.5) * cellWidth - 0.5) + shift), 0, width - 1);
            const size_t cell = static_cast<size_t>(i) * columns + j;
            s.cellX[cell] = x;
            s.cellY[cell] = y;
            s.cellByteOffset[cell] = static_cast<int64_t>(stride) * y + 4 * static_cast<int64_t>(x);
        }
    }

    // Lookups from a pixel coordinate to the first column or row at or beyond it, for the cell counts. All rows of
    // one parity share their x positions.
    s.columnAtOrRight.resize(2 * (static_cast<size_t>(width) + 1));
    for (int32_t parity = 0; parity < 2; ++parity) {
        const int32_t* rowX = s.cellX.data() + static_cast<size_t>(std::min(parity, rows - 1)) * columns;
        int32_t* lookup = s.columnAtOrRight.data() + static_cast<size_t>(parity) * (static_cast<size_t>(width) + 1);
        int32_t c = 0;
        for (int32_t x = 0; x <= width; ++x) {
            while (c < columns && rowX[c] < x) ++c;
            lookup[x] = c;
        }
    }
    s.rowAtOrBelow.resize(static_cast<size_t>(height) + 1);
    int32_t r = 0;
    for (int32_t y = 0; y <= height; ++y) {
        while (r < rows && s.cellY[static_cast<size_t>(r) * columns] < y) ++r;
        s.rowAtOrBelow[static_cast<size_t>(y)] = r;
    }

    s.frameWidth = width;
    s.frameHeight = height;
    s.frameStride = stride;
    s.gridColumns = columns;
    s.gridRows = rows;
}

void buildRowPrefixSums(ActiveRegionSession& s) {
    const size_t columns = static_cast<size_t>(std::max(s.gridColumns, 0));
    const size_t rows = static_cast<size_t>(std::max(s.gridRows, 0));
    const size_t entries = rows * (columns + 1);
    s.nonExcludedPrefix.resize(entries);
    s.whitePrefix.resize(entries);
    s.specialPrefix.resize(entries);
    if (columns == 0 || rows == 0) return;
    int32_t* nonExcludedTable = s.nonExcludedPrefix.data();
    int32_t* whiteTable = s.whitePrefix.data();
    int32_t* specialTable = s.specialPrefix.data();
    const uint8_t* excludedFlags = s.cellExcluded.data();
    const uint8_t* whiteFlags = s.cellWhite.data();
    const uint8_t* specialFlags = s.cellSpecial.data();
    for (size_t r = 0; r < rows; ++r) {
        const size_t base = r * (columns + 1);
        const uint8_t* excluded = excludedFlags + r * columns;
        const uint8_t* white = whiteFlags + r * columns;
        const uint8_t* special = specialFlags + r * columns;
        uint8_t anyExcluded = 0;
        uint8_t anyWhite = 0;
        uint8_t anySpecial = 0;
        for (size_t c = 0; c < columns; ++c) {
            anyExcluded |= excluded[c];
            anyWhite |= white[c];
            anySpecial |= special[c];
        }
        if (anyExcluded == 0) {
            settleUniformRow(nonExcludedTable + base, columns, 1);
        } else {
            settleRowPrefix<false>(nonExcludedTable + base, columns, excluded, nullptr);
        }
        if (anyWhite == 0) {
            settleUniformRow(whiteTable + base, columns, 0);
        } else if (anyExcluded == 0) {
            settleRowPrefix<true, true>(whiteTable + base, columns, excluded, white);
        } else {
            settleRowPrefix<true>(whiteTable + base, columns, excluded, white);
        }
        if (anySpecial == 0) {
            settleUniformRow(specialTable + base, columns, 0);
        } else if (anyExcluded == 0) {
            settleRowPrefix<true, true>(specialTable + base, columns, excluded, special);
        } else {
            settleRowPrefix<true>(specialTable + base, columns, excluded, special);
        }
    }
}

int32_t countCellsInRect(const ActiveRegionSession& s, const std::vector<int32_t>& table, const PixelRect& rect) {
    if (s.gridColumns <= 0 || s.gridRows <= 0) return 0;
    const size_t columns = static_cast<size_t>(s.gridColumns);
    const size_t rows = static_cast<size_t>(s.gridRows);
    // A table or grid left behind by a failed update belongs to another geometry: count nothing from it.
    if (table.size() != rows * (columns + 1) || s.cellX.size() != rows * columns || s.cellY.size() != rows * columns) {
        return 0;
    }
    const size_t width = static_cast<size_t>(std::max(s.frameWidth, 0));
    const size_t height = static_cast<size_t>(std::max(s.frameHeight, 0));
    if (s.columnAtOrRight.size() != 2 * (width + 1) || s.rowAtOrBelow.size() != height + 1) return 0;
    // The bounds from the lay-out's lookups: rows r0 .. r1 - 1 have their sample y in [top, bottom), and in a row
    // of each parity columns c0 .. c1 - 1 have their sample x in [left, right).
    auto clampedTo = [](int32_t v, size_t limit) {
        return v <= 0 ? size_t{0} : (static_cast<size_t>(v) >= limit ? limit : static_cast<size_t>(v));
    };
    const size_t r0 = static_cast<size_t>(s.rowAtOrBelow[clampedTo(rect.top, height)]);
    const size_t r1 = static_cast<size_t>(s.rowAtOrBelow[clampedTo(rect.bottom, height)]);
    if (r1 <= r0) return 0;
    const int32_t* lookup = s.columnAtOrRight.data();
    const size_t left = clampedTo(rect.left, width);
    const size_t right = clampedTo(rect.right, width);
    const size_t c0[2] = {static_cast<size_t>(lookup[left]), static_cast<size_t>(lookup[width + 1 + left])};
    const size_t c1[2] = {static_cast<size_t>(lookup[right]), static_cast<size_t>(lookup[width + 1 + right])};
    const int32_t* entries = table.data();
    int32_t sum = 0;
    for (size_t r = r0; r < r1; ++r) {
        const size_t parity = r & 1;
        if (c1[parity] > c0[parity]) {
            const size_t base = r * (columns + 1);
            sum += entries[base + c1[parity]] - entries[base + c0[parity]];
        }
    }
    return sum;
}

void bumpVisitStamp(ActiveRegionSession& s) {
    const uint32_t stamp = static_cast<uint32_t>(s.visitStamp);
    if (stamp == UINT32_MAX) {
        std::fill(s.cellVisitMark.begin(), s.cellVisitMark.end(), 0);
        s.visitStamp = 1;
        return;
    }
    // Largest positive to most negative, as two's complement, without a signed overflow.
    s.visitStamp = static_cast<int32_t>(stamp + 1u);
}

PixelRect cellExtentBox(const ActiveRegionSession& s, const CellExtents& e) {
    const double halfWidth = static_cast<double>(s.frameWidth) / std::max(1, s.gridColumns) * 0.5;
    const double halfHeight = static_cast<double>(s.frameHeight) / std::max(1, s.gridRows) * 0.5;
    auto edge = [](double v, int32_t limit) {
        const int32_t truncated = static_cast<int32_t>(v);
        return std::max(std::min(truncated, limit), 0);
    };
    PixelRect r;
    r.left = edge(std::floor(e.minX - halfWidth), s.frameWidth);
    r.top = edge(std::floor(e.minY - halfHeight), s.frameHeight);
    r.right = edge(std::ceil(e.maxX + halfWidth + 1), s.frameWidth);
    r.bottom = edge(std::ceil(e.maxY + halfHeight + 1), s.frameHeight);
    return r;
}

int32_t rectArea(const PixelRect& r) {
    const int64_t w = static_cast<int64_t>(r.right) - r.left;
    const int64_t h = static_cast<int64_t>(r.bottom) - r.top;
    if (w <= 0 || h <= 0) return 0;
    return static_cast<int32_t>(std::min<int64_t>(w * h, INT32_MAX));
}

int32_t rectIntersectionArea(const PixelRect& a, const PixelRect& b) {
    const PixelRect overlap{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                            std::min(a.bottom, b.bottom)};
    return rectArea(overlap);
}

double rectIoU(const PixelRect& a, const PixelRect& b) {
    const int64_t inter = rectIntersectionArea(a, b);
    const int64_t unionArea = static_cast<int64_t>(rectArea(a)) + rectArea(b) - inter;
    if (unionArea <= 0) return 0;
    return static_cast<double>(inter) / static_cast<double>(unionArea);
}

double rectContainment(const PixelRect& a, const PixelRect& b) {
    const int32_t inter = rectIntersectionArea(a, b);
    return static_cast<double>(inter) / std::max(1, std::min(rectArea(a), rectArea(b)));
}

}  // namespace tableseer
