// Test helpers: an RGBA frame in memory that tests paint with solid boxes, and a grid whose cell flags
// tests set by hand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "records.h"
#include "session.h"
#include "stages.h"

namespace tableseer {

struct TestFrame {
    int32_t width;
    int32_t height;
    int32_t stride;
    std::vector<uint8_t> bytes;

    TestFrame(int32_t w, int32_t h, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0)
        : width(w), height(h), stride(w * 4), bytes(static_cast<size_t>(w) * h * 4) {
        fill({0, 0, w, h}, r, g, b);
    }

    void fill(PixelRect box, uint8_t r, uint8_t g, uint8_t b) {
        for (int32_t y = std::max(box.top, 0); y < std::min(box.bottom, height); ++y) {
            for (int32_t x = std::max(box.left, 0); x < std::min(box.right, width); ++x) {
                uint8_t* p = bytes.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = 255;
            }
        }
    }
    void white(PixelRect box) { fill(box, 255, 255, 255); }
    void black(PixelRect box) { fill(box, 0, 0, 0); }
    const uint8_t* data() const { return bytes.data(); }
};

// A session whose cell flags the test sets by hand, then finishes as the classification would.
struct GridSession {
    ActiveRegionSession s;

    GridSession(int32_t width, int32_t height, int32_t gridCells) {
        layoutSampleGrid(s, width, height, width * 4, gridCells);
    }
    size_t cell(int32_t row, int32_t column) const { return size_t(row) * s.gridColumns + column; }
    void activate(int32_t row, int32_t column, bool white) {
        s.cellTimerActive[cell(row, column)] = 1;
        s.cellWhite[cell(row, column)] = white ? 1 : 0;
    }
    void finish() {
        s.timerActiveCells.clear();
        for (size_t i = 0; i < s.cellTimerActive.size(); ++i) {
            if (s.cellTimerActive[i]) s.timerActiveCells.push_back(int32_t(i));
        }
        buildRowPrefixSums(s);
    }
};

// The groups of the cells for which in(cell) holds, joined with their eight neighbours, each grown by a plain
// flood fill from its lowest cell; the groups in the order of their lowest cell. The references of the searches
// that find their groups run by run.
template <typename In>
std::vector<std::vector<size_t>> plainEightNeighbourGroups(const ActiveRegionSession& s, In&& in) {
    const int32_t columns = s.gridColumns, rows = s.gridRows;
    const size_t cells = size_t(columns) * size_t(rows);
    std::vector<uint8_t> reached(cells);
    std::vector<std::vector<size_t>> groups;
    for (size_t seed = 0; seed < cells; ++seed) {
        if (!in(seed) || reached[seed]) continue;
        std::vector<size_t> group = {seed};
        reached[seed] = 1;
        for (size_t k = 0; k < group.size(); ++k) {
            const int32_t r = int32_t(group[k]) / columns, c = int32_t(group[k]) % columns;
            for (int32_t nr = std::max(0, r - 1); nr <= std::min(rows - 1, r + 1); ++nr) {
                for (int32_t nc = std::max(0, c - 1); nc <= std::min(columns - 1, c + 1); ++nc) {
                    const size_t n = size_t(nr) * size_t(columns) + size_t(nc);
                    if (in(n) && !reached[n]) {
                        reached[n] = 1;
                        group.push_back(n);
                    }
                }
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace tableseer
