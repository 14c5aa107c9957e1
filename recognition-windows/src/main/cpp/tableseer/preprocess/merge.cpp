// Region merge: overlapping, nested and side-by-side candidates join where the joined box stays dense.
#include <algorithm>
#include <cmath>

#include "cells.h"
#include "regions.h"
#include "stages.h"

namespace tableseer {

int32_t mergeGapLimit(const ActiveRegionSession& s, const PreprocessUpdateConfig& config) {
    if (s.gridColumns < 1) return config.mergeGapPx;
    const double cellWidth = static_cast<double>(s.frameWidth) / s.gridColumns;
    const double g = std::ceil(std::max(0, config.mergeGapCells) * cellWidth);
    // A host value large enough to leave the int range saturates instead of overflowing.
    const int32_t cells = g < static_cast<double>(INT32_MAX) ? static_cast<int32_t>(g) : INT32_MAX;
    return std::max(config.mergeGapPx, cells);
}

int32_t horizontalGap(const PixelRect& a, const PixelRect& b) {
    const int64_t gap = static_cast<int64_t>(std::max(a.left, b.left)) - std::min(a.right, b.right);
    return static_cast<int32_t>(std::clamp<int64_t>(gap, 0, INT32_MAX));
}

double verticalOverlapRatio(const PixelRect& a, const PixelRect& b) {
    const int64_t overlap = static_cast<int64_t>(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    const int64_t heightA = std::max<int64_t>(0, static_cast<int64_t>(a.bottom) - a.top);
    const int64_t heightB = std::max<int64_t>(0, static_cast<int64_t>(b.bottom) - b.top);
    return static_cast<double>(std::max<int64_t>(0, overlap)) /
           static_cast<double>(std::max<int64_t>(1, std::min(heightA, heightB)));
}

void mergeRegions(ActiveRegionSession& s, std::vector<RegionRecord>& candidates, const PreprocessUpdateConfig& config) {
    if (candidates.empty()) return;
    const int32_t gapLimit = mergeGapLimit(s, config);
    // The list as positions into `candidates`: a merged-away record leaves only its position, and the records
    // themselves move once, at the end.
    std::vector<int32_t>& order = s.mergeOrder;
    order.resize(candidates.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
    const bool rowsApart = config.mergeMinIoU > 0 && config.mergeMinOverlap > 0;
    // Merges b (at j) into a (at i) when the pair may join and the union is dense.
    auto tryMerge = [&](size_t i, size_t j) {
        RegionRecord& a = candidates[static_cast<size_t>(order[i])];
        const RegionRecord& b = candidates[static_cast<size_t>(order[j])];
        // Boxes without a common row have no overlap, vertical or other: with positive limits nothing joins them.
        if (rowsApart && (a.box.bottom <= b.box.top || b.box.bottom <= a.box.top)) return false;
        auto sideBySide = [&] {
            return horizontalGap(a.box, b.box) <= gapLimit &&
                   verticalOverlapRatio(a.box, b.box) >= config.mergeMinOverlap;
        };
        // Boxes that do not overlap have an IoU and a containment of 0: with a positive IoU limit only the
        // side-by-side rule can join them (most pairs of a busy frame).
        const bool apart = config.mergeMinIoU > 0 && rectIntersectionArea(a.box, b.box) == 0;
        const bool joinable =
            apart ? sideBySide()
                  : rectIoU(a.box, b.box) >= config.mergeMinIoU || rectContainment(a.box, b.box) >= 0.9 || sideBySide();
        if (!joinable) return false;
        const PixelRect u{std::min(a.box.left, b.box.left), std::min(a.box.top, b.box.top),
                          std::max(a.box.right, b.box.right), std::max(a.box.bottom, b.box.bottom)};
        const int32_t nonExcluded = countNonExcludedCells(s, u);
        const double density = static_cast<double>(countWhiteCells(s, u)) / std::max(1, nonExcluded);
        if (density <= config.denseScore) return false;
        a.box = u;
        a.nonExcludedCells = nonExcluded;
        a.specialCells = countSpecialCells(s, u);
        a.score = density;
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(j));
        return true;
    };
    // Every merge starts the scan again from the first pair. A rescan would find again that no pair before the
    // changed record `changed` merges unless it holds that record, so only those pairs are tested again; the
    // first merge found is the one a full rescan would find.
    size_t changed = 0;
    for (;;) {
        bool merged = false;
        for (size_t i = 0; i < changed && !merged; ++i) {
            if (tryMerge(i, changed)) {
                changed = i;
                merged = true;
            }
        }
        for (size_t i = changed; !merged && i + 1 < order.size(); ++i) {
            for (size_t j = i + 1; j < order.size(); ++j) {
                if (tryMerge(i, j)) {
                    changed = i;
                    merged = true;
                    break;
                }
            }
        }
        if (!merged) break;
    }
    // The survivors in list order; positions only grow along the list, so each record moves forward or stays.
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t from = static_cast<size_t>(order[k]);
        if (from != k) candidates[k] = std::move(candidates[from]);
    }
    candidates.resize(order.size());
}

}  // namespace tableseer
