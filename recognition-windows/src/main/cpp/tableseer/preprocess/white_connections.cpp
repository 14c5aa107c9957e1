#include "white_connections.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "../failure_points.h"
#include "cells.h"
#include "regions.h"

namespace tableseer {
namespace {

bool isEmpty(const PixelRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// A rectangle as grid ranges: the lay-out gives each row one sample y, rising down the rows, and every row
// of one parity the same sample x per column, rising along the row; so a sample point lies in the rectangle
// exactly when its row and column lie in these half-open ranges.
struct GridRange {
    int32_t rowBegin = 0;
    int32_t rowEnd = 0;
    int32_t columnBegin[2] = {0, 0};
    int32_t columnEnd[2] = {0, 0};

    bool holds(int32_t row, int32_t column) const {
        return row >= rowBegin && row < rowEnd && column >= columnBegin[row & 1] && column < columnEnd[row & 1];
    }
};

GridRange gridRange(const ActiveRegionSession& s, const PixelRect& r) {
    const auto columns = static_cast<size_t>(s.gridColumns);
    auto firstRow = [&](int32_t y) {
        int32_t row = 0;
        while (row < s.gridRows && s.cellY[static_cast<size_t>(row) * columns] < y) ++row;
        return row;
    };
    auto firstColumn = [&](int32_t parity, int32_t x) {
        const size_t base = static_cast<size_t>(std::min(parity, s.gridRows - 1)) * columns;
        int32_t column = 0;
        while (column < s.gridColumns && s.cellX[base + static_cast<size_t>(column)] < x) ++column;
        return column;
    };
    GridRange g;
    g.rowBegin = firstRow(r.top);
    g.rowEnd = firstRow(r.bottom);
    for (int32_t parity = 0; parity < 2; ++parity) {
        g.columnBegin[parity] = firstColumn(parity, r.left);
        g.columnEnd[parity] = firstColumn(parity, r.right);
    }
    return g;
}

}  // namespace

WhiteConnectionResult detectWhiteComponentConnections(ActiveRegionSession& s, int64_t frameRef,
                                                      const NormalizedBox& box, const std::vector<std::string>& names,
                                                      const std::vector<NormalizedBox>& boxes) {
    WhiteConnectionResult result;
    const size_t cells = static_cast<size_t>(std::max(s.gridColumns, 0)) * static_cast<size_t>(std::max(s.gridRows, 0));
    if (s.frameWidth < 1 || s.frameHeight < 1 || cells == 0 || s.cellX.size() != cells || s.cellY.size() != cells ||
        s.cellWhite.size() != cells || s.cellVisitMark.size() != cells || names.empty() || boxes.empty()) {
        return result;
    }
    const PixelRect search = normalizedBoxToRect(box, s.frameWidth, s.frameHeight);
    if (isEmpty(search)) {
        return result;
    }
    std::vector<NamedRect> targets;
    std::vector<GridRange> ranges;
    for (size_t i = 0; i < std::min(names.size(), boxes.size()); ++i) {
        const PixelRect rect = normalizedBoxToRect(boxes[i], s.frameWidth, s.frameHeight);
        if (!isEmpty(rect)) {
            targets.push_back({names[i], rect});
            ranges.push_back(gridRange(s, rect));
        }
    }
    if (targets.empty()) {
        return result;
    }

    failurePoint("white.scan");
    bumpVisitStamp(s);
    // The white groups with their eight neighbours, found run by run. A group is reported where a search from
    // every white cell of the search box in cell order would meet it: at its first cell inside the box.
    std::vector<ActiveCellRun>& runs = s.activeRuns;
    findActiveRunGroups(s, s.cellWhite.data(), false, &runs);
    std::vector<ActiveRunGroup>& groups = s.runGroups;
    const int32_t columns = s.gridColumns;
    const GridRange inSearch = gridRange(s, search);
    constexpr int32_t kNoSeed = INT32_MAX;
    std::vector<int32_t> seedOf(groups.size(), kNoSeed);
    std::vector<uint8_t> reached(groups.size() * targets.size(), 0);
    // Whether columns [x0, x1) of `row` meet the range's columns in that row.
    auto overlap = [](const GridRange& g, int32_t row, int32_t x0, int32_t x1, int32_t& first) {
        if (row < g.rowBegin || row >= g.rowEnd) return false;
        first = std::max(x0, g.columnBegin[row & 1]);
        return first < std::min(x1, g.columnEnd[row & 1]);
    };
    for (const ActiveCellRun& run : runs) {
        const size_t root = static_cast<size_t>(findRunGroup(groups, run.node));
        int32_t first = 0;
        if (overlap(inSearch, run.row, run.x0, run.x1, first)) {
            seedOf[root] = std::min(seedOf[root], run.row * columns + first);
        }
        for (size_t t = 0; t < ranges.size(); ++t) {
            if (overlap(ranges[t], run.row, run.x0, run.x1, first)) reached[root * targets.size() + t] = 1;
        }
    }
    std::vector<std::pair<int32_t, size_t>> order;
    for (size_t k = 0; k < groups.size(); ++k) {
        if (seedOf[k] != kNoSeed) order.emplace_back(seedOf[k], k);
    }
    std::sort(order.begin(), order.end());
    const std::string idPrefix = "white-component-" + std::to_string(frameRef) + "-";
    for (const auto& [seed, root] : order) {
        WhiteComponentEntry entry;
        for (size_t t = 0; t < targets.size(); ++t) {
            if (reached[root * targets.size() + t] != 0) {
                entry.names.push_back(targets[t].name);
            }
        }
        if (!entry.names.empty()) {
            entry.id = idPrefix + std::to_string(result.entries.size());
            result.entries.push_back(std::move(entry));
        }
    }
    return result;
}

}  // namespace tableseer
