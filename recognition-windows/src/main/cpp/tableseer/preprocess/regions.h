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

// The groups of the cells whose byte in `active` is set (one per cell) joined with their eight neighbours, and with
// `twoRowsApart` also with the cells two rows straight above and below, found run by run over the rows: each row's runs
// join the touching runs of the rows above, and a union-find keeps each group's first cell, the extents of its sample
// pixels and its white cells. Fills session.runGroups (a root is its own parent; the roots in list order are the
// groups in the order of their first cell) and, when `allRuns` is given, every run in row order. All cells of a
// row share one y, and x never decreases along a row.
void findActiveRunGroups(ActiveRegionSession& session, const uint8_t* active, bool twoRowsApart,
                         std::vector<ActiveCellRun>* allRuns);
int32_t findRunGroup(std::vector<ActiveRunGroup>& groups, int32_t node);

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
