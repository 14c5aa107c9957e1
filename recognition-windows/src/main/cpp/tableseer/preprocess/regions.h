// The pure rules inside the region stages (density split, merge), apart so that tests can reach them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "records.h"
#include "session.h"
#include "update_config.h"

namespace tableseer {

// A large raw region of low white density that still holds enough white cells to look inside.
bool isDensitySplitCandidate(const PreprocessUpdateConfig& config, const RegionRecord& region);

// Whether the densityWindowRows x densityWindowColumns window of cells around (row, column), cut at the grid's
// border, holds enough white cells among its non-excluded ones. Counted from the row prefix tables when they
// fit the grid (they must be those of the current flags), else cell by cell.
bool isDenseWindow(const ActiveRegionSession& s, const PreprocessUpdateConfig& config, int32_t row, int32_t column);

// Walks the per-row cell counts of one group and calls emit(firstRow, lastRow) for each band of dense rows;
// two sparse rows in a row end a band, a single one is bridged. emit returns true to end the walk.
template <typename Emit>
void forEachDensityBand(const std::vector<int32_t>& rowCounts, Emit&& emit) {
    int32_t largest = 0;
    for (int32_t count : rowCounts) largest = std::max(largest, count);
    const int32_t threshold = std::max(3, static_cast<int32_t>(std::ceil(0.35 * largest)));
    bool open = false;
    int32_t first = 0;
    int32_t last = 0;
    int32_t sparseRun = 0;
    for (int32_t row = 0; row < static_cast<int32_t>(rowCounts.size()); ++row) {
        if (rowCounts[row] >= threshold) {
            if (!open) {
                open = true;
                first = row;
            }
            last = row;
            sparseRun = 0;
        } else if (open && ++sparseRun == 2) {
            open = false;
            sparseRun = 0;
            if (emit(first, last)) return;
        }
    }
    if (open) emit(first, last);
}

// The widest horizontal gap, in pixels, across which side-by-side boxes may merge.
int32_t mergeGapLimit(const ActiveRegionSession& s, const PreprocessUpdateConfig& config);
int32_t horizontalGap(const PixelRect& a, const PixelRect& b);
double verticalOverlapRatio(const PixelRect& a, const PixelRect& b);

}  // namespace tableseer
