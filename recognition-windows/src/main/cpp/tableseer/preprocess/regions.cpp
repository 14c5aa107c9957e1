// Raw regions, candidate filter and density split.
#include "regions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cells.h"
#include "stages.h"
#include "tableseer/union_find.h"

namespace tableseer {

namespace {

PixelRect tightSampleBox(const ActiveRegionSession& s, const CellExtents& e) {
    auto clampTo = [](int32_t v, int32_t limit) { return std::max(std::min(v, limit), 0); };
    return PixelRect{clampTo(e.minX, s.frameWidth), clampTo(e.minY, s.frameHeight), clampTo(e.maxX + 1, s.frameWidth),
                     clampTo(e.maxY + 1, s.frameHeight)};
}

// The white and non-excluded counts of a window of cells from the row prefix tables (entries of row r start at
// r x (columns + 1)), and the window's verdict.
struct DensityWindow {
    int32_t halfRows = 0;
    int32_t halfColumns = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t minWhite = 0;
    double minRatio = 0;
    const int32_t* nonExcludedPrefix = nullptr;
    const int32_t* whitePrefix = nullptr;

    DensityWindow(const ActiveRegionSession& s, const PreprocessUpdateConfig& config)
        : halfRows(std::max(0, config.densityWindowRows / 2)),
          halfColumns(std::max(0, config.densityWindowColumns / 2)),
          rows(s.gridRows),
          columns(s.gridColumns),
          minWhite(config.densityWindowMinWhite),
          minRatio(config.densityWindowMinRatio) {
        const size_t entries = static_cast<size_t>(std::max(rows, 0)) * (static_cast<size_t>(std::max(columns, 0)) + 1);
        if (s.nonExcludedPrefix.size() == entries && s.whitePrefix.size() == entries) {
            nonExcludedPrefix = s.nonExcludedPrefix.data();
            whitePrefix = s.whitePrefix.data();
        }
    }

    bool fromTables() const { return nonExcludedPrefix != nullptr; }

    bool verdict(int32_t white, int32_t nonExcluded) const {
        return white >= minWhite && static_cast<double>(white) / std::max(1, nonExcluded) >= minRatio;
    }

    bool dense(int32_t row, int32_t column) const {
        const int32_t r0 = std::max(0, row - halfRows);
        const int32_t r1 = std::min(rows - 1, row + halfRows);
        const size_t c0 = static_cast<size_t>(std::max(0, column - halfColumns));
        const size_t c1 = static_cast<size_t>(std::min(columns - 1, column + halfColumns)) + 1;
        const size_t stride = static_cast<size_t>(columns) + 1;
        int32_t white = 0;
        int32_t nonExcluded = 0;
        for (int32_t r = r0; r <= r1; ++r) {
            const size_t base = static_cast<size_t>(r) * stride;
            nonExcluded += nonExcludedPrefix[base + c1] - nonExcludedPrefix[base + c0];
            white += whitePrefix[base + c1] - whitePrefix[base + c0];
        }
        return verdict(white, nonExcluded);
    }
};

// One density split of one parent region, with the part counter and the list it appends to.
class DensitySplit {
public:
    DensitySplit(ActiveRegionSession& s, const PreprocessUpdateConfig& config, const RegionRecord& parent,
                 std::vector<RegionRecord>& candidates)
        : s_(s),
          config_(config),
          parent_(parent),
          candidates_(candidates),
          maxParts_(std::max(1, config.densityMaxParts)),
          window_(s, config),
          white_(s.cellWhite.data()),
          active_(s.cellTimerActive.data()),
          cellX_(s.cellX.data()),
          cellY_(s.cellY.data()) {}

    void run() {
        const int32_t columns = s_.gridColumns;
        const int32_t rows = s_.gridRows;
        if (columns <= 0 || rows <= 0) return;
        bumpVisitStamp(s_);
        // The seeds: white active cells whose sample pixel lies in the parent's box and whose window is dense.
        // Only the cells of the box's rows and columns are tested: all cells of a row share one y, and along a row
        // x never decreases.
        const PixelRect& box = parent_.box;
        std::vector<uint8_t>& seeds = s_.denseCells;
        seeds.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
        for (int32_t row = 0; row < rows; ++row) {
            const int32_t y = cellY_[static_cast<size_t>(row) * static_cast<size_t>(columns)];
            if (y < box.top || y >= box.bottom) continue;
            const int32_t* rowX = cellX_ + static_cast<size_t>(row) * static_cast<size_t>(columns);
            const int32_t first = static_cast<int32_t>(std::lower_bound(rowX, rowX + columns, box.left) - rowX);
            const int32_t last = static_cast<int32_t>(std::lower_bound(rowX, rowX + columns, box.right) - rowX);
            for (int32_t column = first; column < last; ++column) {
                const size_t cell =
                    static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
                if (white_[cell] == 0 || active_[cell] == 0) continue;
                seeds[cell] = isDenseCell(row, column) ? 1 : 0;
            }
        }
        // The groups of seeds with their eight neighbours, run by run, in the order of their first cell (as a
        // search seeded in cell order meets them); then each group's runs listed together, in row order.
        std::vector<ActiveCellRun>& runs = s_.activeRuns;
        findActiveRunGroups(s_, seeds.data(), false, &runs);
        std::vector<ActiveRunGroup>& groups = s_.runGroups;
        std::vector<int32_t>& start = s_.groupRunStart;
        std::vector<int32_t>& listed = s_.groupRuns;
        start.assign(groups.size() + 1, 0);
        for (ActiveCellRun& run : runs) {
            run.node = findRunGroup(groups, run.node);
            ++start[static_cast<size_t>(run.node) + 1];
        }
        for (size_t k = 0; k < groups.size(); ++k) start[k + 1] += start[k];
        listed.resize(runs.size());
        {
            std::vector<int32_t>& fill = s_.bandRowCounts;  // the next free place of each group, for the moment
            fill.assign(start.begin(), start.end() - 1);
            for (size_t i = 0; i < runs.size(); ++i) {
                listed[static_cast<size_t>(fill[static_cast<size_t>(runs[i].node)]++)] = static_cast<int32_t>(i);
            }
        }
        for (size_t k = 0; k < groups.size(); ++k) {
            const ActiveRunGroup& g = groups[k];
            if (g.parent != static_cast<int32_t>(k)) continue;
            CellExtents extents;
            extents.add(g.minX, g.minY);
            extents.add(g.maxX, g.maxY);
            if (!acceptPart(cellExtentBox(s_, extents))) {
                splitIntoBands(listed.data() + start[k], listed.data() + start[k + 1]);
            }
            if (parts_ >= maxParts_) return;
        }
    }

private:
    bool isDenseCell(int32_t row, int32_t column) const {
        return window_.fromTables() ? window_.dense(row, column) : isDenseWindow(s_, config_, row, column);
    }

    bool acceptPart(const PixelRect& box) {
        const int32_t nonExcluded = countNonExcludedCells(s_, box);
        const int32_t white = countWhiteCells(s_, box);
        const double density = static_cast<double>(white) / std::max(1, nonExcluded);
        if (nonExcluded < config_.densityPartMinCells || density < config_.densityPartMinScore) return false;
        const int32_t special = countSpecialCells(s_, box);
        if (config_.specialEnabled && special < std::max(0, config_.minSpecialCells)) return false;
        RegionRecord part;
        part.box = box;
        part.score = density;
        part.nonExcludedCells = nonExcluded;
        part.specialCells = special;
        candidates_.push_back(std::move(part));
        ++parts_;
        return true;
    }

    // The extents of a band are those of its rows' cells, gathered per row once for all bands: minX, maxX, minY,
    // maxY of row r at 4 r in the session's scratch.
    bool emitBand(int32_t firstRow, int32_t lastRow) {
        if (firstRow < 0 || lastRow < firstRow) return false;
        CellExtents extents;
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            const int32_t* e = s_.bandRowExtents.data() + 4 * static_cast<size_t>(row);
            if (e[0] > e[1]) continue;  // no cell in the row
            extents.add(e[0], e[2]);
            extents.add(e[1], e[3]);
        }
        if (extents.empty()) return false;
        return acceptPart(cellExtentBox(s_, extents));
    }

    // The bands of a group from its runs (indices into the session's run list).
    void splitIntoBands(const int32_t* firstRun, const int32_t* endRun) {
        std::vector<int32_t>& rowCounts = s_.bandRowCounts;
        rowCounts.assign(static_cast<size_t>(s_.gridRows), 0);
        std::vector<int32_t>& rowExtents = s_.bandRowExtents;
        rowExtents.resize(4 * static_cast<size_t>(s_.gridRows));
        for (size_t row = 0; row < static_cast<size_t>(s_.gridRows); ++row) {
            const CellExtents none;
            rowExtents[4 * row] = none.minX;
            rowExtents[4 * row + 1] = none.maxX;
            rowExtents[4 * row + 2] = none.minY;
            rowExtents[4 * row + 3] = none.maxY;
        }
        for (const int32_t* i = firstRun; i != endRun; ++i) {
            const ActiveCellRun& run = s_.activeRuns[static_cast<size_t>(*i)];
            const size_t row = static_cast<size_t>(run.row);
            const size_t rowStart = row * static_cast<size_t>(s_.gridColumns);
            rowCounts[row] += run.x1 - run.x0;
            int32_t* e = rowExtents.data() + 4 * row;
            const int32_t y = cellY_[rowStart];
            e[0] = std::min(e[0], cellX_[rowStart + static_cast<size_t>(run.x0)]);
            e[1] = std::max(e[1], cellX_[rowStart + static_cast<size_t>(run.x1) - 1]);
            e[2] = std::min(e[2], y);
            e[3] = std::max(e[3], y);
        }
        forEachDensityBand(rowCounts, [this](int32_t first, int32_t last) {
            emitBand(first, last);
            return parts_ >= maxParts_;
        });
    }

    ActiveRegionSession& s_;
    const PreprocessUpdateConfig& config_;
    const RegionRecord& parent_;
    std::vector<RegionRecord>& candidates_;
    const int32_t maxParts_;
    const DensityWindow window_;
    // The per-cell arrays the seed test reads, as plain pointers: the stores of the split would otherwise make
    // the compiler reload them through the session for every cell.
    const uint8_t* white_;
    const uint8_t* active_;
    const int32_t* cellX_;
    const int32_t* cellY_;
    int32_t parts_ = 0;
};

}  // namespace

bool isDenseWindow(const ActiveRegionSession& s, const PreprocessUpdateConfig& config, int32_t row, int32_t column) {
    const DensityWindow window(s, config);
    if (window.fromTables()) return window.dense(row, column);
    const int32_t r0 = std::max(0, row - window.halfRows);
    const int32_t r1 = std::min(s.gridRows - 1, row + window.halfRows);
    const int32_t c0 = std::max(0, column - window.halfColumns);
    const int32_t c1 = std::min(s.gridColumns - 1, column + window.halfColumns);
    int32_t white = 0;
    int32_t nonExcluded = 0;
    for (int32_t r = r0; r <= r1; ++r) {
        const size_t base = static_cast<size_t>(r) * static_cast<size_t>(s.gridColumns);
        for (int32_t c = c0; c <= c1; ++c) {
            if (s.cellExcluded[base + static_cast<size_t>(c)] != 0) continue;
            ++nonExcluded;
            if (s.cellWhite[base + static_cast<size_t>(c)] != 0) ++white;
        }
    }
    return window.verdict(white, nonExcluded);
}

bool isDensitySplitCandidate(const PreprocessUpdateConfig& config, const RegionRecord& region) {
    if (!config.densitySplitEnabled) return false;
    if (region.nonExcludedCells < config.densitySplitMinCells) return false;
    if (!(region.score < config.densitySplitMaxScore)) return false;
    const int64_t estimate =
        static_cast<int64_t>(std::round(static_cast<double>(std::max(1, region.nonExcludedCells)) * region.score));
    return estimate >= 4 * static_cast<int64_t>(config.densityWindowMinWhite);
}

namespace {

// Joins two groups; the root keeps the earlier first cell, so that roots stand for their group's seed.
void joinGroups(std::vector<ActiveRunGroup>& groups, int32_t a, int32_t b) {
    uniteKeepingFirst(groups, a, b, [](ActiveRunGroup& keep, const ActiveRunGroup& gone) {
        keep.minX = std::min(keep.minX, gone.minX);
        keep.maxX = std::max(keep.maxX, gone.maxX);
        keep.minY = std::min(keep.minY, gone.minY);
        keep.maxY = std::max(keep.maxY, gone.maxY);
        keep.cells += gone.cells;
        keep.whiteCells += gone.whiteCells;
    });
}

// Joins each run of `here` with the runs of `other` whose columns lie within `reach` of it: reach 1 for the row
// above (diagonal neighbours), 0 for the row two above (the cell straight above in a staggered grid).
void joinTouchingRuns(std::vector<ActiveRunGroup>& groups, const std::vector<ActiveCellRun>& here,
                      const std::vector<ActiveCellRun>& other, int32_t reach) {
    size_t i = 0;
    for (const ActiveCellRun& run : here) {
        // Runs [a, b) and [c, d) touch when c - reach < b and a - reach < d, with columns b - 1 and c within reach.
        while (i < other.size() && other[i].x1 - 1 + reach < run.x0) ++i;
        for (size_t j = i; j < other.size() && other[j].x0 - reach <= run.x1 - 1; ++j) {
            joinGroups(groups, run.node, other[j].node);
        }
    }
}

}  // namespace

void findActiveRunGroups(ActiveRegionSession& s, const uint8_t* active, bool twoRowsApart,
                         std::vector<ActiveCellRun>* allRuns) {
    const int32_t columns = s.gridColumns;
    const int32_t rows = s.gridRows;
    const uint8_t* white = s.cellWhite.data();
    const int32_t* cellX = s.cellX.data();
    const int32_t* cellY = s.cellY.data();
    std::vector<ActiveRunGroup>& groups = s.runGroups;
    std::vector<ActiveCellRun>& twoAbove = s.runsTwoAbove;
    std::vector<ActiveCellRun>& above = s.runsAbove;
    std::vector<ActiveCellRun>& here = s.runsHere;
    groups.clear();
    twoAbove.clear();
    above.clear();
    if (allRuns != nullptr) allRuns->clear();
    for (int32_t r = 0; r < rows; ++r) {
        here.clear();
        const size_t rowStart = static_cast<size_t>(r) * static_cast<size_t>(columns);
        const uint8_t* rowActive = active + rowStart;
        const int32_t y = cellY[rowStart];
        int32_t c = 0;
        while (c < columns) {
            // Eight inactive cells at a time, then cell by cell up to the next active one.
            uint64_t word = 0;
            while (c + 8 <= columns && (std::memcpy(&word, rowActive + c, sizeof word), word == 0)) c += 8;
            while (c < columns && rowActive[c] == 0) ++c;
            if (c >= columns) break;
            const int32_t x0 = c;
            int32_t whiteCells = 0;
            while (c < columns && rowActive[c] != 0) {
                whiteCells += white[rowStart + static_cast<size_t>(c)] != 0 ? 1 : 0;
                ++c;
            }
            ActiveRunGroup g;
            g.parent = static_cast<int32_t>(groups.size());
            g.first = static_cast<int32_t>(rowStart) + x0;
            g.minX = cellX[rowStart + static_cast<size_t>(x0)];
            g.maxX = cellX[rowStart + static_cast<size_t>(c) - 1];
            g.minY = y;
            g.maxY = y;
            g.cells = c - x0;
            g.whiteCells = whiteCells;
            groups.push_back(g);
            here.push_back(ActiveCellRun{x0, c, g.parent, r});
        }
        joinTouchingRuns(groups, here, above, 1);
        if (twoRowsApart) joinTouchingRuns(groups, here, twoAbove, 0);
        if (allRuns != nullptr) allRuns->insert(allRuns->end(), here.begin(), here.end());
        std::swap(twoAbove, above);
        std::swap(above, here);
    }
}

int32_t findRunGroup(std::vector<ActiveRunGroup>& groups, int32_t node) { return findUnionRoot(groups, node); }

// The groups of active cells joined with their eight neighbours and the cells two rows straight above and below,
// in the order of their first cell, as from a flood fill seeded in cell order.
std::vector<RegionRecord> extractRawRegions(ActiveRegionSession& s, const PreprocessUpdateConfig& config) {
    std::vector<RegionRecord> raw;
    const int32_t columns = s.gridColumns;
    const int32_t rows = s.gridRows;
    if (columns <= 0 || rows <= 0) return raw;
    bumpVisitStamp(s);
    // Every active cell is listed by the classification: with none listed, no group can start.
    if (s.timerActiveCells.empty()) return raw;
    findActiveRunGroups(s, s.cellTimerActive.data(), true, nullptr);
    const std::vector<ActiveRunGroup>& groups = s.runGroups;

    // Groups are made in cell order of their first cell, and a root keeps its group's first cell: the roots in
    // making order are the groups in the order of their first cells.
    for (size_t k = 0; k < groups.size(); ++k) {
        const ActiveRunGroup& g = groups[k];
        if (g.parent != static_cast<int32_t>(k)) continue;
        CellExtents extents;
        extents.add(g.minX, g.minY);
        extents.add(g.maxX, g.maxY);
        const PixelRect box = cellExtentBox(s, extents);
        const int32_t nonExcluded = countNonExcludedCells(s, box);
        if (nonExcluded < config.minRegionCells) continue;
        const int32_t special = countSpecialCells(s, tightSampleBox(s, extents));
        if (config.specialEnabled && special < std::max(0, config.minSpecialCells)) continue;
        RegionRecord region;
        region.box = box;
        region.score = static_cast<double>(g.whiteCells) / std::max(1, nonExcluded);
        region.nonExcludedCells = nonExcluded;
        region.specialCells = special;
        raw.push_back(std::move(region));
    }
    return raw;
}

std::vector<RegionRecord> filterRegionCandidates(ActiveRegionSession& s, const std::vector<RegionRecord>& raw,
                                                 const PreprocessUpdateConfig& config) {
    std::vector<RegionRecord> candidates;
    candidates.reserve(raw.size());
    for (const RegionRecord& region : raw) {
        if (isDensitySplitCandidate(config, region)) {
            const size_t before = candidates.size();
            DensitySplit(s, config, region, candidates).run();
            if (candidates.size() > before) continue;  // the parts stand in the parent's place
        }
        candidates.push_back(region);
    }
    return candidates;
}

}  // namespace tableseer
