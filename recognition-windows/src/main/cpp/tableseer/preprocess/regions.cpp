// Raw regions, candidate filter and density split.
#include "regions.h"

#include <algorithm>
#include <cmath>

#include "cells.h"
#include "stages.h"

namespace tableseer {

namespace {

PixelRect tightSampleBox(const ActiveRegionSession& s, const CellExtents& e) {
    auto clampTo = [](int32_t v, int32_t limit) { return std::max(std::min(v, limit), 0); };
    return PixelRect{clampTo(e.minX, s.frameWidth), clampTo(e.minY, s.frameHeight), clampTo(e.maxX + 1, s.frameWidth),
                     clampTo(e.maxY + 1, s.frameHeight)};
}

// One density split of one parent region, with the part counter and the list it appends to.
class DensitySplit {
public:
    DensitySplit(ActiveRegionSession& s, const PreprocessUpdateConfig& config, const RegionRecord& parent,
                 std::vector<RegionRecord>& candidates)
        : s_(s), config_(config), parent_(parent), candidates_(candidates),
          maxParts_(std::max(1, config.densityMaxParts)),
          halfRows_(std::max(0, config.densityWindowRows / 2)),
          halfColumns_(std::max(0, config.densityWindowColumns / 2)) {}

    void run() {
        const int32_t columns = s_.gridColumns;
        const int32_t rows = s_.gridRows;
        if (columns <= 0 || rows <= 0) return;
        bumpVisitStamp(s_);
        stamp_ = s_.visitStamp;
        const int32_t cells = columns * rows;
        for (int32_t seed = 0; seed < cells; ++seed) {
            if (!isSeed(seed)) continue;
            s_.searchQueue.clear();
            s_.componentCells.clear();
            s_.cellVisitMark[seed] = stamp_;
            s_.searchQueue.push_back(seed);
            CellExtents extents;
            for (size_t head = 0; head < s_.searchQueue.size(); ++head) {
                const int32_t cell = s_.searchQueue[head];
                s_.componentCells.push_back(cell);
                extents.addCell(s_, static_cast<size_t>(cell));
                forEachAdjacentCell(s_, cell, [&](int32_t neighbour) {
                    if (!isSeed(neighbour)) return;
                    s_.cellVisitMark[neighbour] = stamp_;
                    s_.searchQueue.push_back(neighbour);
                });
            }
            if (!acceptPart(cellExtentBox(s_, extents))) splitIntoBands();
            if (parts_ >= maxParts_) return;
        }
    }

private:
    bool isSeed(int32_t cell) const {
        const int32_t x = s_.cellX[cell];
        const int32_t y = s_.cellY[cell];
        const PixelRect& box = parent_.box;
        if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
        if (s_.cellVisitMark[cell] == stamp_ || s_.cellTimerActive[cell] == 0 || s_.cellWhite[cell] == 0) return false;
        return isDenseCell(cell / s_.gridColumns, cell % s_.gridColumns);
    }

    bool isDenseCell(int32_t row, int32_t column) const {
        const int32_t r0 = std::max(0, row - halfRows_);
        const int32_t r1 = std::min(s_.gridRows - 1, row + halfRows_);
        const int32_t c0 = std::max(0, column - halfColumns_);
        const int32_t c1 = std::min(s_.gridColumns - 1, column + halfColumns_);
        int32_t white = 0;
        int32_t nonExcluded = 0;
        for (int32_t r = r0; r <= r1; ++r) {
            const size_t base = static_cast<size_t>(r) * s_.gridColumns;
            for (int32_t c = c0; c <= c1; ++c) {
                if (s_.cellExcluded[base + c] != 0) continue;
                ++nonExcluded;
                if (s_.cellWhite[base + c] != 0) ++white;
            }
        }
        return white >= config_.densityWindowMinWhite &&
               static_cast<double>(white) / std::max(1, nonExcluded) >= config_.densityWindowMinRatio;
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

    bool emitBand(int32_t firstRow, int32_t lastRow) {
        if (firstRow < 0 || lastRow < firstRow) return false;
        CellExtents extents;
        for (const int32_t cell : s_.componentCells) {
            const int32_t row = cell / s_.gridColumns;
            if (row >= firstRow && row <= lastRow) extents.addCell(s_, static_cast<size_t>(cell));
        }
        if (extents.empty()) return false;
        return acceptPart(cellExtentBox(s_, extents));
    }

    void splitIntoBands() {
        std::vector<int32_t> rowCounts(static_cast<size_t>(s_.gridRows), 0);
        for (const int32_t cell : s_.componentCells) ++rowCounts[cell / s_.gridColumns];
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
    const int32_t halfRows_;
    const int32_t halfColumns_;
    int32_t stamp_ = 0;
    int32_t parts_ = 0;
};

}  // namespace

bool isDensitySplitCandidate(const PreprocessUpdateConfig& config, const RegionRecord& region) {
    if (!config.densitySplitEnabled) return false;
    if (region.nonExcludedCells < config.densitySplitMinCells) return false;
    if (!(region.score < config.densitySplitMaxScore)) return false;
    const int64_t estimate =
        static_cast<int64_t>(std::round(static_cast<double>(std::max(1, region.nonExcludedCells)) * region.score));
    return estimate >= 4 * static_cast<int64_t>(config.densityWindowMinWhite);
}

std::vector<RegionRecord> extractRawRegions(ActiveRegionSession& s, const PreprocessUpdateConfig& config) {
    std::vector<RegionRecord> raw;
    const int32_t columns = s.gridColumns;
    const int32_t rows = s.gridRows;
    if (columns <= 0 || rows <= 0) return raw;
    bumpVisitStamp(s);
    const int32_t stamp = s.visitStamp;
    s.searchQueue.clear();
    // The cells straight above and below in a staggered grid are two rows away.
    static constexpr int32_t kNeighbours[10][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1},
                                                    {1, -1},  {1, 0},  {1, 1},  {-2, 0}, {2, 0}};
    int32_t steps[10];
    for (size_t k = 0; k < 10; ++k) steps[k] = kNeighbours[k][0] * columns + kNeighbours[k][1];
    auto reach = [&](int32_t neighbour) {
        if (s.cellVisitMark[neighbour] == stamp || s.cellTimerActive[neighbour] == 0) return;
        s.cellVisitMark[neighbour] = stamp;
        s.searchQueue.push_back(neighbour);
    };
    for (const int32_t seed : s.timerActiveCells) {
        if (s.cellVisitMark[seed] == stamp || s.cellTimerActive[seed] == 0) continue;
        s.searchQueue.clear();
        s.searchQueue.push_back(seed);
        s.cellVisitMark[seed] = stamp;
        CellExtents extents;
        int32_t whiteCells = 0;
        for (size_t head = 0; head < s.searchQueue.size(); ++head) {
            const int32_t cell = s.searchQueue[head];
            extents.addCell(s, static_cast<size_t>(cell));
            if (s.cellWhite[cell] != 0) ++whiteCells;
            const int32_t r = cell / columns;
            const int32_t c = cell % columns;
            if (r >= 2 && r + 2 < rows && c >= 1 && c + 1 < columns) {
                // Away from the border every neighbour exists, a fixed step from the cell.
                for (const int32_t step : steps) reach(cell + step);
                continue;
            }
            for (const auto& offset : kNeighbours) {
                const int32_t nr = r + offset[0];
                const int32_t nc = c + offset[1];
                if (nr < 0 || nr >= rows || nc < 0 || nc >= columns) continue;
                reach(nr * columns + nc);
            }
        }
        const PixelRect box = cellExtentBox(s, extents);
        const int32_t nonExcluded = countNonExcludedCells(s, box);
        if (nonExcluded < config.minRegionCells) continue;
        const int32_t special = countSpecialCells(s, tightSampleBox(s, extents));
        if (config.specialEnabled && special < std::max(0, config.minSpecialCells)) continue;
        RegionRecord region;
        region.box = box;
        region.score = static_cast<double>(whiteCells) / std::max(1, nonExcluded);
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
