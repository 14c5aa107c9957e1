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

// One pass over the cells with the special mode fixed at compile time, so the per-cell test carries no
// mode branch and no rule call it does not need. Returns whether some active cell passed the stale limit.
template <SpecialMode kMode>
bool classifyPass(ActiveRegionSession& s, const uint8_t* pixels, double elapsed, const PreprocessUpdateConfig& config) {
    const double holdMs = std::max(config.whiteHoldMs, 0.0);
    bool staleCheckNeeded = false;

    const size_t cells = static_cast<size_t>(s.gridColumns) * static_cast<size_t>(s.gridRows);
    // Plain pointers: byte stores through the vectors would otherwise make the compiler reload every
    // vector's data pointer for each cell.
    const int64_t* offsets = s.cellByteOffset.data();
    uint8_t* c0 = s.cellC0.data();
    uint8_t* c1 = s.cellC1.data();
    uint8_t* c2 = s.cellC2.data();
    uint8_t* whiteFlags = s.cellWhite.data();
    uint8_t* greyFlags = s.cellLightGrey.data();
    uint8_t* specialFlags = s.cellSpecial.data();
    uint8_t* activeFlags = s.cellTimerActive.data();
    uint8_t* staleFlags = s.cellStale.data();
    const uint8_t* excludedFlags = s.cellExcluded.data();
    double* accumulatedMs = s.cellAccumulatedMs.data();
    double* holdLeftMs = s.cellHoldMs.data();
    const double staleAfterMs = config.staleAfterMs;
    // Gather the sample bytes first in a tight loop, which keeps many reads of the frame in flight; the
    // classification then runs over the gathered bytes in order.
    for (size_t i = 0; i < cells; ++i) {
        if (excludedFlags[i] != 0) continue;
        const CellPixel p = readPixelAt(pixels, offsets[i]);
        c0[i] = p.b0;
        c1[i] = p.b1;
        c2[i] = p.b2;
    }
    for (size_t i = 0; i < cells; ++i) {
        if (excludedFlags[i] != 0) {
            whiteFlags[i] = 0;
            greyFlags[i] = 0;
            specialFlags[i] = 0;
            activeFlags[i] = 0;
            staleFlags[i] = 0;
            accumulatedMs[i] = 0;
            holdLeftMs[i] = 0;
            continue;
        }
        const CellPixel p{c0[i], c1[i], c2[i]};
        const bool white = isWhitePixel(p, config);
        const bool lightGrey = white || isLightGreyTone(p);
        bool special = false;
        if constexpr (kMode == SpecialMode::FixedPair) {
            special = isDarkSpecialPixel(p) || isRedSpecialPixel(p);
        } else if constexpr (kMode == SpecialMode::Rules) {
            special = matchesAnyColorRule(p, config);
        }
        specialFlags[i] = special ? 1 : 0;

        const bool wasWhite = whiteFlags[i] != 0;
        const bool wasActive = activeFlags[i] != 0;
        if (!white && !wasActive) {
            // Idle or stale, and staying so: an inactive cell has neither time nor hold left, so no timer runs.
            // Most cells of most frames take this path; it touches neither timer array.
            if (wasWhite) whiteFlags[i] = 0;
            greyFlags[i] = lightGrey ? 1 : 0;
            continue;
        }
        double accumulated = accumulatedMs[i];
        double hold = holdLeftMs[i];
        if (white && !wasWhite) {
            staleFlags[i] = 0;
            accumulated = 0;
            hold = 0;
        }
        if (!white && wasWhite && wasActive) hold = holdMs;
        if (white) hold = 0;
        const bool active = (white || hold > 0) && staleFlags[i] == 0;
        if (active) {
            accumulated += elapsed;
        } else {
            accumulated = 0;
        }
        // The hold decays after the activity test, so the update in which it runs out still counts as active.
        if (!white && hold > 0) hold = std::max(hold - elapsed, 0.0);
        accumulatedMs[i] = accumulated;
        holdLeftMs[i] = hold;

        whiteFlags[i] = white ? 1 : 0;
        greyFlags[i] = lightGrey ? 1 : 0;
        activeFlags[i] = active ? 1 : 0;
        if (active) {
            s.timerActiveCells.push_back(static_cast<int32_t>(i));
            if (accumulated > staleAfterMs) staleCheckNeeded = true;
        }
    }
    return staleCheckNeeded;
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
    switch (mode) {
        case SpecialMode::Off:
            stats.staleCheckNeeded = classifyPass<SpecialMode::Off>(s, pixels, elapsed, config);
            break;
        case SpecialMode::FixedPair:
            stats.staleCheckNeeded = classifyPass<SpecialMode::FixedPair>(s, pixels, elapsed, config);
            break;
        case SpecialMode::Rules:
            stats.staleCheckNeeded = classifyPass<SpecialMode::Rules>(s, pixels, elapsed, config);
            break;
    }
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
            forEachAdjacentCell(s, cell, [&](int32_t neighbour) {
                if (s.cellTimerActive[neighbour] == 0 || s.cellVisitMark[neighbour] == stamp) return;
                s.cellVisitMark[neighbour] = stamp;
                s.searchQueue.push_back(neighbour);
            });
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
