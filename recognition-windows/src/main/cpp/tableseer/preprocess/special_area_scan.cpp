/*
 * Turns the cell flags left by the latest update into regions for one area of the frame, without
 * looking at pixels again. The two kind strings are first mapped to an id prefix, a state label
 * and a choice between white and light-grey flags. Connected groups of flagged cells are then
 * found over the whole grid, and those that miss the area or hold too few special cells are
 * dropped. The session must therefore have completed an update first; without a matching grid and
 * prefix tables the result has no regions. Tracks are neither read nor changed, so ids here come
 * from the frame reference and a running number.
 */
#include "special_area_scan.h"

#include <algorithm>
#include <cmath>

#include "../failure_points.h"
#include "cells.h"
#include "regions.h"

namespace tableseer {
namespace {

constexpr const char* kHandArea = "dealer_hand";
constexpr const char* kHandRegionKind = "hand_active_region_1fps";

// The outer max wins, so a negative value or limit gives 0; with limit 640, 700 gives 640 and -5
// gives 0.
int32_t clampTo(int32_t value, int32_t limit) { return std::max(std::min(value, limit), 0); }

}  // namespace

SpecialAreaLabels specialAreaLabels(const std::string& areaKind, const std::string& regionKind) {
    SpecialAreaLabels labels;
    // The area kind alone picks the prefix and the region kind alone picks the state, but either
    // one switches on hand mode. "dealer_hand" with another region kind gives prefix "hand", state
    // "special_area_observed" and hand mode true.
    const bool handArea = areaKind == kHandArea;
    const bool handRegions = regionKind == kHandRegionKind;
    labels.idPrefix = handArea ? "hand" : areaKind;
    labels.state = handRegions ? "hand_observed" : "special_area_observed";
    labels.handMode = handArea || handRegions;
    return labels;
}

std::string specialAreaIdText(const std::string& areaKind, int64_t frameRef) {
    // The region kind can stay empty because the prefix does not depend on it; "dealer_hand" with
    // frame 42 gives "hand-42".
    return specialAreaLabels(areaKind, "").idPrefix + "-" + std::to_string(frameRef);
}

void buildSpecialAreaRegions(ActiveRegionSession& s, std::vector<RegionRecord>& regions, const PixelRect& area,
                             int64_t frameRef, const std::string& idPrefix, const std::string& state, bool handMode) {
    regions.clear();
    if (area.right <= area.left || area.bottom <= area.top) {
        return;
    }
    const std::vector<uint8_t>& flags = handMode ? s.cellLightGrey : s.cellWhite;
    // Negative dimensions are raised to 0 before the cast, which would otherwise turn them into
    // huge sizes.
    const size_t cells = static_cast<size_t>(std::max(s.gridColumns, 0)) * static_cast<size_t>(std::max(s.gridRows, 0));
    // The sample points come from the same lay-out as the flags; checked so no read runs past them. The prefix
    // tables must fit it too: an update that failed before rebuilding them leaves those of another lay-out,
    // whose counts would be zero and the scores unbounded.
    const size_t entries = cells + static_cast<size_t>(std::max(s.gridRows, 0));
    if (cells == 0 || flags.size() != cells || s.cellX.size() != cells || s.cellY.size() != cells ||
        s.nonExcludedPrefix.size() != entries || s.specialPrefix.size() != entries) {
        return;
    }
    const bool filterSpecial = s.lastSpecialEnabled && s.lastFilterSpecialAreas;
    const int32_t minSpecial = std::max(0, s.lastMinSpecialCells);
    const std::string idText = idPrefix + "-" + std::to_string(frameRef) + "-";
    // The groups of chosen cells with their eight neighbours, found run by run, in the order of their first cell.
    findActiveRunGroups(s, flags.data(), false, nullptr);
    const std::vector<ActiveRunGroup>& groups = s.runGroups;
    for (size_t k = 0; k < groups.size(); ++k) {
        const ActiveRunGroup& g = groups[k];
        // Groups joined during the search stay in the list, but only a root, its own parent,
        // carries the totals of the whole group.
        if (g.parent != static_cast<int32_t>(k)) continue;
        const int32_t count = g.cells;
        // The two opposite corners are enough to rebuild the extents of the group; its cells need
        // not be visited again.
        CellExtents extents;
        extents.add(g.minX, g.minY);
        extents.add(g.maxX, g.maxY);
        const PixelRect box = cellExtentBox(s, extents);
        // Edges are half-open, so a box that merely touches the area is skipped: a right edge of
        // 100 against an area starting at 100 does not overlap.
        if (std::max(box.left, area.left) >= std::min(box.right, area.right) ||
            std::max(box.top, area.top) >= std::min(box.bottom, area.bottom)) {
            continue;
        }
        const int32_t nonExcluded = countCellsInRect(s, s.nonExcludedPrefix, box);
        // The tight box of the sample points; maxX + 1 cannot overflow, sample points lie inside the frame.
        const PixelRect tight{clampTo(extents.minX, s.frameWidth), clampTo(extents.minY, s.frameHeight),
                              clampTo(extents.maxX + 1, s.frameWidth), clampTo(extents.maxY + 1, s.frameHeight)};
        // Special cells are counted in the tight box of the group's sample points, while the
        // score's divisor comes from the box that is reported.
        const int32_t special = countCellsInRect(s, s.specialPrefix, tight);
        if (filterSpecial && special < minSpecial) {
            continue;
        }
        RegionRecord region;
        // The number is taken before the push and counts kept regions only, so dropped groups
        // leave no gap: "hand-42-0", then "hand-42-1".
        region.id = idText + std::to_string(regions.size());
        region.box = box;
        // A group of 30 cells in a box with 40 non-excluded cells scores 0.75; the floor of 1
        // prevents a division by zero.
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
    // Sizes come from the session, as no frame is passed in; frameRef and timeMs only mark the
    // result and do not select older cell data.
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
    // There is no separate candidate stage here, so both counts are the number of regions kept.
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
