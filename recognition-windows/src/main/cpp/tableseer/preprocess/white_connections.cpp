#include "white_connections.h"

#include <algorithm>

#include "../failure_points.h"
#include "cells.h"

namespace tableseer {
namespace {

bool holds(const PixelRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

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
    const int32_t stamp = s.visitStamp;
    const int32_t columns = s.gridColumns;
    const int32_t rows = s.gridRows;
    std::vector<int32_t>& queue = s.searchQueue;
    queue.clear();
    std::vector<uint8_t> reached(targets.size());
    // Plain pointers: the queue's growth cannot move these arrays, and the compiler need not reload them.
    int32_t* const marks = s.cellVisitMark.data();
    const uint8_t* const white = s.cellWhite.data();
    const std::string idPrefix = "white-component-" + std::to_string(frameRef) + "-";

    for (size_t seed = 0; seed < cells; ++seed) {
        if (marks[seed] == stamp || white[seed] == 0 || !holds(search, s.cellX[seed], s.cellY[seed])) {
            continue;
        }
        queue.clear();
        marks[seed] = stamp;
        queue.push_back(static_cast<int32_t>(seed));
        std::fill(reached.begin(), reached.end(), uint8_t{0});
        size_t unreached = targets.size();
        for (size_t k = 0; k < queue.size(); ++k) {
            const int32_t cell = queue[k];
            const int32_t row = cell / columns;
            const int32_t column = cell % columns;
            if (unreached > 0) {
                for (size_t t = 0; t < ranges.size(); ++t) {
                    if (reached[t] == 0 && ranges[t].holds(row, column)) {
                        reached[t] = 1;
                        --unreached;
                    }
                }
            }
            // The cell itself is marked already, so the 3 x 3 block needs no test for it.
            for (int32_t r = std::max(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r) {
                const size_t rowStart = static_cast<size_t>(r) * static_cast<size_t>(columns);
                for (int32_t c = std::max(column - 1, 0); c <= std::min(column + 1, columns - 1); ++c) {
                    const size_t n = rowStart + static_cast<size_t>(c);
                    if (marks[n] != stamp && white[n] != 0) {
                        marks[n] = stamp;
                        queue.push_back(static_cast<int32_t>(n));
                    }
                }
            }
        }
        WhiteComponentEntry entry;
        for (size_t t = 0; t < targets.size(); ++t) {
            if (reached[t] != 0) {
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
