#include "special_area_scan.h"

#include <algorithm>
#include <cmath>

#include "../failure_points.h"
#include "cells.h"

namespace tableseer {
namespace {

constexpr const char* kHandArea = "dealer_hand";
constexpr const char* kHandRegionKind = "hand_active_region_1fps";

int32_t clampTo(int32_t value, int32_t limit) { return std::max(std::min(value, limit), 0); }

}  // namespace

SpecialAreaLabels specialAreaLabels(const std::string& areaKind, const std::string& regionKind) {
    SpecialAreaLabels labels;
    const bool handArea = areaKind == kHandArea;
    const bool handRegions = regionKind == kHandRegionKind;
    labels.idPrefix = handArea ? "hand" : areaKind;
    labels.state = handRegions ? "hand_observed" : "special_area_observed";
    labels.handMode = handArea || handRegions;
    return labels;
}

std::string specialAreaIdText(const std::string& areaKind, int64_t frameRef) {
    return specialAreaLabels(areaKind, "").idPrefix + "-" + std::to_string(frameRef);
}

void buildSpecialAreaRegions(ActiveRegionSession& s, std::vector<RegionRecord>& regions, const PixelRect& area,
                             int64_t frameRef, const std::string& idPrefix, const std::string& state, bool handMode) {
    regions.clear();
    if (area.right <= area.left || area.bottom <= area.top) {
        return;
    }
    const std::vector<uint8_t>& flags = handMode ? s.cellLightGrey : s.cellWhite;
    const size_t cells = static_cast<size_t>(std::max(s.gridColumns, 0)) * static_cast<size_t>(std::max(s.gridRows, 0));
    // The sample points and marks come from the same lay-out as the flags; checked so no read runs past them.
    // The prefix tables must fit it too: an update that failed before rebuilding them leaves those of another
    // lay-out, whose counts would be zero and the scores unbounded.
    const size_t entries = cells + static_cast<size_t>(std::max(s.gridRows, 0));
    if (cells == 0 || flags.size() != cells || s.cellX.size() != cells || s.cellY.size() != cells ||
        s.cellVisitMark.size() != cells || s.nonExcludedPrefix.size() != entries ||
        s.specialPrefix.size() != entries) {
        return;
    }
    const int32_t columns = s.gridColumns;
    const int32_t rows = s.gridRows;
    const int32_t stamp = s.visitStamp;
    const bool filterSpecial = s.lastSpecialEnabled && s.lastFilterSpecialAreas;
    const int32_t minSpecial = std::max(0, s.lastMinSpecialCells);
    const std::string idText = idPrefix + "-" + std::to_string(frameRef) + "-";
    std::vector<int32_t>& queue = s.searchQueue;
    queue.clear();
    // Plain pointers: the queue's growth cannot move these arrays, and the compiler need not reload them.
    int32_t* const marks = s.cellVisitMark.data();
    const uint8_t* const chosen = flags.data();

    for (size_t seed = 0; seed < cells; ++seed) {
        if (marks[seed] == stamp || chosen[seed] == 0) {
            continue;
        }
        queue.clear();
        queue.push_back(static_cast<int32_t>(seed));
        marks[seed] = stamp;
        // The lay-out gives every row of one parity the same sample x per column, and one y per row: the
        // extents follow from the grid ranges, so the search itself reads no sample positions.
        int32_t minRow = static_cast<int32_t>(seed) / columns;
        int32_t maxRow = minRow;
        int32_t minColumn[2] = {columns, columns};
        int32_t maxColumn[2] = {-1, -1};
        int32_t count = 0;
        for (size_t k = 0; k < queue.size(); ++k) {
            const int32_t cell = queue[k];
            ++count;
            const int32_t row = cell / columns;
            const int32_t column = cell % columns;
            minRow = std::min(minRow, row);
            maxRow = std::max(maxRow, row);
            minColumn[row & 1] = std::min(minColumn[row & 1], column);
            maxColumn[row & 1] = std::max(maxColumn[row & 1], column);
            // The cell itself is marked already, so the 3 x 3 block needs no test for it.
            for (int32_t r = std::max(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r) {
                const size_t rowStart = static_cast<size_t>(r) * static_cast<size_t>(columns);
                for (int32_t c = std::max(column - 1, 0); c <= std::min(column + 1, columns - 1); ++c) {
                    const size_t n = rowStart + static_cast<size_t>(c);
                    if (marks[n] != stamp && chosen[n] != 0) {
                        marks[n] = stamp;
                        queue.push_back(static_cast<int32_t>(n));
                    }
                }
            }
        }
        const int32_t topY = s.cellY[static_cast<size_t>(minRow) * static_cast<size_t>(columns)];
        const int32_t bottomY = s.cellY[static_cast<size_t>(maxRow) * static_cast<size_t>(columns)];
        CellExtents extents;
        for (int32_t parity = 0; parity < 2; ++parity) {
            if (maxColumn[parity] >= 0) {
                const size_t base = static_cast<size_t>(parity) * static_cast<size_t>(columns);
                extents.add(s.cellX[base + static_cast<size_t>(minColumn[parity])], topY);
                extents.add(s.cellX[base + static_cast<size_t>(maxColumn[parity])], bottomY);
            }
        }
        const PixelRect box = cellExtentBox(s, extents);
        if (std::max(box.left, area.left) >= std::min(box.right, area.right) ||
            std::max(box.top, area.top) >= std::min(box.bottom, area.bottom)) {
            continue;
        }
        const int32_t nonExcluded = countCellsInRect(s, s.nonExcludedPrefix, box);
        // The tight box of the sample points; maxX + 1 cannot overflow, sample points lie inside the frame.
        const PixelRect tight{clampTo(extents.minX, s.frameWidth), clampTo(extents.minY, s.frameHeight),
                              clampTo(extents.maxX + 1, s.frameWidth), clampTo(extents.maxY + 1, s.frameHeight)};
        const int32_t special = countCellsInRect(s, s.specialPrefix, tight);
        if (filterSpecial && special < minSpecial) {
            continue;
        }
        RegionRecord region;
        region.id = idText + std::to_string(regions.size());
        region.box = box;
        region.score = static_cast<double>(count) / std::max(1, nonExcluded);
        region.hits = 1;
        region.state = state;
        region.nonExcludedCells = count;
        region.specialCells = special;
        regions.push_back(std::move(region));
    }
}

PreprocessFrameResult detectSpecialAreaRegions(ActiveRegionSession& s, int64_t frameRef, int64_t timeMs,
                                               const NormalizedBox& areaBox, const std::string& areaKind,
                                               const std::string& regionKind) {
    PreprocessFrameResult result;
    clearFrameResult(result);
    result.width = s.frameWidth;
    result.height = s.frameHeight;
    result.frameRef = frameRef;
    result.timeMs = timeMs;
    const PixelRect area = normalizedBoxToRect(areaBox, s.frameWidth, s.frameHeight);
    const SpecialAreaLabels labels = specialAreaLabels(areaKind, regionKind);
    bumpVisitStamp(s);
    failurePoint("special.scan");
    buildSpecialAreaRegions(s, result.regions, area, frameRef, labels.idPrefix, labels.state, labels.handMode);

    PreprocessStats& stats = result.stats;
    stats.candidateCount = static_cast<int32_t>(result.regions.size());
    stats.regionCount = stats.candidateCount;
    stats.gridColumns = s.gridColumns;
    stats.cellCount = s.gridColumns * s.gridRows;
    for (const RegionRecord& r : result.regions) {
        stats.specialCellSum += r.specialCells;
        stats.specialCellMax = std::max(stats.specialCellMax, r.specialCells);
    }
    return result;
}

}  // namespace tableseer
