#include "white_connections.h"

#include <algorithm>

#include "../failure_points.h"
#include "cells.h"

namespace tableseer {
namespace {

bool holds(const PixelRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool isEmpty(const PixelRect& r) { return r.right <= r.left || r.bottom <= r.top; }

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
    for (size_t i = 0; i < std::min(names.size(), boxes.size()); ++i) {
        const PixelRect rect = normalizedBoxToRect(boxes[i], s.frameWidth, s.frameHeight);
        if (!isEmpty(rect)) {
            targets.push_back({names[i], rect});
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
    const std::string idPrefix = "white-component-" + std::to_string(frameRef) + "-";

    for (size_t seed = 0; seed < cells; ++seed) {
        if (s.cellVisitMark[seed] == stamp || s.cellWhite[seed] == 0 || !holds(search, s.cellX[seed], s.cellY[seed])) {
            continue;
        }
        queue.clear();
        s.cellVisitMark[seed] = stamp;
        queue.push_back(static_cast<int32_t>(seed));
        std::fill(reached.begin(), reached.end(), uint8_t{0});
        for (size_t k = 0; k < queue.size(); ++k) {
            const int32_t cell = queue[k];
            const int32_t x = s.cellX[static_cast<size_t>(cell)];
            const int32_t y = s.cellY[static_cast<size_t>(cell)];
            for (size_t t = 0; t < targets.size(); ++t) {
                if (reached[t] == 0 && holds(targets[t].rect, x, y)) {
                    reached[t] = 1;
                }
            }
            const int32_t row = cell / columns;
            const int32_t column = cell % columns;
            for (int32_t r = row - 1; r <= row + 1; ++r) {
                if (r < 0 || r >= rows) {
                    continue;
                }
                for (int32_t c = column - 1; c <= column + 1; ++c) {
                    if ((r == row && c == column) || c < 0 || c >= columns) {
                        continue;
                    }
                    const size_t n = static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
                    if (s.cellVisitMark[n] != stamp && s.cellWhite[n] != 0) {
                        s.cellVisitMark[n] = stamp;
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
