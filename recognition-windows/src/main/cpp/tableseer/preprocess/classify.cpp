// Cell classification, timers and stale cells.
#include <algorithm>

#include "cells.h"
#include "stages.h"

namespace tableseer {

namespace {

enum class SpecialMode { Off, FixedPair, Rules };

void updateExclusionMask(ActiveRegionSession& s, const std::vector<NormalizedBox>& boxes, int32_t width,
                         int32_t height) {
    std::vector<PixelRect> rects = normalizedBoxesToRects(boxes, width, height);
    if (rects == s.exclusionRects) return;
    s.exclusionRects = std::move(rects);
    const size_t cells = s.cellExcluded.size();
    if (s.exclusionRects.empty()) {
        std::fill(s.cellExcluded.begin(), s.cellExcluded.end(), 0);
        return;
    }
    for (size_t i = 0; i < cells; ++i) {
        const int32_t x = s.cellX[i];
        const int32_t y = s.cellY[i];
        uint8_t excluded = 0;
        for (const PixelRect& r : s.exclusionRects) {
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                excluded = 1;
                break;
            }
        }
        s.cellExcluded[i] = excluded;
    }
}

}  // namespace

void classifyCells(ActiveRegionSession& s, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                   int64_t timeMs, const PreprocessUpdateConfig& config,
                   const std::vector<NormalizedBox>& exclusionBoxes, PreprocessStats& stats) {
    stats.staleCheckNeeded = false;
    if (pixels == nullptr || width <= 0 || height <= 0 || stride <= 0) return;

    const double elapsed =
        (s.lastTimeMs > 0 && timeMs > s.lastTimeMs) ? static_cast<double>(timeMs - s.lastTimeMs) : 0.0;
    s.lastTimeMs = timeMs;

    updateExclusionMask(s, exclusionBoxes, width, height);
    s.timerActiveCells.clear();

    SpecialMode mode = SpecialMode::Rules;
    if (!config.specialEnabled) {
        mode = SpecialMode::Off;
    } else if (specialFastPathApplies(config)) {
        mode = SpecialMode::FixedPair;
    }
    const double holdMs = std::max(config.whiteHoldMs, 0.0);
    bool staleCheckNeeded = false;

    const size_t cells = static_cast<size_t>(s.gridColumns) * static_cast<size_t>(s.gridRows);
    for (size_t i = 0; i < cells; ++i) {
        if (s.cellExcluded[i] != 0) {
            s.cellWhite[i] = 0;
            s.cellLightGrey[i] = 0;
            s.cellSpecial[i] = 0;
            s.cellTimerActive[i] = 0;
            s.cellStale[i] = 0;
            s.cellAccumulatedMs[i] = 0;
            s.cellHoldMs[i] = 0;
            continue;
        }
        const CellPixel p = readPixelAt(pixels, s.cellByteOffset[i]);
        s.cellC0[i] = p.b0;
        s.cellC1[i] = p.b1;
        s.cellC2[i] = p.b2;
        const bool white = isWhitePixel(p, config);
        const bool lightGrey = white || isLightGreyTone(p);
        bool special = false;
        if (mode == SpecialMode::FixedPair) {
            special = isDarkSpecialPixel(p) || isRedSpecialPixel(p);
        } else if (mode == SpecialMode::Rules) {
            special = matchesAnyColorRule(p, config);
        }
        s.cellSpecial[i] = special ? 1 : 0;

        const bool wasWhite = s.cellWhite[i] != 0;
        const bool wasActive = s.cellTimerActive[i] != 0;
        double& accumulated = s.cellAccumulatedMs[i];
        double& hold = s.cellHoldMs[i];
        if (white && !wasWhite) {
            s.cellStale[i] = 0;
            accumulated = 0;
            hold = 0;
        }
        if (!white && wasWhite && wasActive) hold = holdMs;
        if (white) hold = 0;
        const bool active = (white || hold > 0) && s.cellStale[i] == 0;
        if (active) {
            accumulated += elapsed;
        } else {
            accumulated = 0;
        }
        // The hold decays after the activity test, so the update in which it runs out still counts as active.
        if (!white && hold > 0) hold = std::max(hold - elapsed, 0.0);

        s.cellWhite[i] = white ? 1 : 0;
        s.cellLightGrey[i] = lightGrey ? 1 : 0;
        s.cellTimerActive[i] = active ? 1 : 0;
        if (active) {
            s.timerActiveCells.push_back(static_cast<int32_t>(i));
            if (accumulated > config.staleAfterMs) staleCheckNeeded = true;
        }
    }
    stats.staleCheckNeeded = staleCheckNeeded;
}

void markStaleCells(ActiveRegionSession& s, const PreprocessUpdateConfig& config) {
    const int32_t columns = s.gridColumns;
    const int32_t rows = s.gridRows;
    const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    bumpVisitStamp(s);
    const int32_t stamp = s.visitStamp;
    s.searchQueue.clear();
    for (size_t seed = 0; seed < cells; ++seed) {
        if (s.cellTimerActive[seed] == 0 || s.cellVisitMark[seed] == stamp) continue;
        s.searchQueue.clear();
        s.componentCells.clear();
        s.cellVisitMark[seed] = stamp;
        s.searchQueue.push_back(static_cast<int32_t>(seed));
        bool overStale = false;
        for (size_t head = 0; head < s.searchQueue.size(); ++head) {
            const int32_t cell = s.searchQueue[head];
            s.componentCells.push_back(cell);
            if (s.cellAccumulatedMs[cell] > config.staleAfterMs) overStale = true;
            const int32_t r = cell / columns;
            const int32_t c = cell % columns;
            for (int32_t nr = r - 1; nr <= r + 1; ++nr) {
                if (nr < 0 || nr >= rows) continue;
                for (int32_t nc = c - 1; nc <= c + 1; ++nc) {
                    if (nc < 0 || nc >= columns || (nr == r && nc == c)) continue;
                    const int32_t neighbour = nr * columns + nc;
                    if (s.cellTimerActive[neighbour] == 0 || s.cellVisitMark[neighbour] == stamp) continue;
                    s.cellVisitMark[neighbour] = stamp;
                    s.searchQueue.push_back(neighbour);
                }
            }
        }
        if (!overStale) continue;
        for (const int32_t cell : s.componentCells) {
            const double accumulated = s.cellAccumulatedMs[cell];
            if (accumulated > config.shortStaleAfterMs || accumulated > config.staleAfterMs) {
                s.cellStale[cell] = 1;
                s.cellTimerActive[cell] = 0;
                s.cellAccumulatedMs[cell] = 0;
                s.cellHoldMs[cell] = 0;
            }
        }
    }
}

}  // namespace tableseer
