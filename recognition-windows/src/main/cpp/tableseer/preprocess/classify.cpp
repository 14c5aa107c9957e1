// Cell classification, timers and stale cells.
#include <algorithm>

#include "cells.h"
#include "regions.h"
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

// The special test of one cell in a mode fixed at compile time, so the per-cell test carries no mode branch and
// no rule call it does not need.
template <SpecialMode kMode>
bool specialOf(CellPixel p, const PreprocessUpdateConfig& config) {
    if constexpr (kMode == SpecialMode::FixedPair) {
        return isDarkSpecialPixel(p) | isRedSpecialPixel(p);
    } else if constexpr (kMode == SpecialMode::Rules) {
        return matchesAnyColorRule(p, config);
    } else {
        return false;
    }
}

// The sample bytes of n cells into b0, b1, b2. Kept out of line, so that the loop holds its few pointers in
// registers; it reads every cell's pixel, and the caller puts back the stored bytes of excluded cells.
[[gnu::noinline]] void gatherBlock(const uint8_t* pixels, const int64_t* offsets, size_t n, uint8_t* b0, uint8_t* b1,
                                   uint8_t* b2) {
    for (size_t k = 0; k < n; ++k) {
        const CellPixel p = readPixelAt(pixels, offsets[k]);
        b0[k] = p.b0;
        b1[k] = p.b1;
        b2[k] = p.b2;
    }
}

// Cells per block of the quiet-block path: enough for wide vector steps, few enough for the stack.
constexpr size_t kClassifyBlock = 64;

// One pass over the cells. Returns whether some active cell passed the stale limit.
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
    // The flags and timers of one cell from its colour tests; true when the cell is active after them (the
    // caller lists it).
    auto classifyCell = [&](size_t i, bool white, bool lightGrey, bool special) -> bool {
        if (excludedFlags[i] != 0) {
            whiteFlags[i] = 0;
            greyFlags[i] = 0;
            specialFlags[i] = 0;
            activeFlags[i] = 0;
            staleFlags[i] = 0;
            accumulatedMs[i] = 0;
            holdLeftMs[i] = 0;
            return false;
        }
        specialFlags[i] = special ? 1 : 0;

        const bool wasWhite = whiteFlags[i] != 0;
        const bool wasActive = activeFlags[i] != 0;
        if (!white && !wasActive) {
            // Idle or stale, and staying so: an inactive cell has neither time nor hold left, so no timer runs.
            // Most cells of most frames take this path; it touches neither timer array.
            if (wasWhite) whiteFlags[i] = 0;
            greyFlags[i] = lightGrey ? 1 : 0;
            return false;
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
        if (active && accumulated > staleAfterMs) staleCheckNeeded = true;
        return active;
    };

    if (kMode == SpecialMode::Rules || !config.whiteRules.empty()) {
        // Rule loops per cell: the colour tests take their branches cell by cell. The sample bytes are gathered
        // first in a tight loop, which keeps many reads of the frame in flight; the classification then runs
        // over the gathered bytes in order.
        for (size_t i = 0; i < cells; ++i) {
            if (excludedFlags[i] != 0) continue;
            const CellPixel p = readPixelAt(pixels, offsets[i]);
            c0[i] = p.b0;
            c1[i] = p.b1;
            c2[i] = p.b2;
        }
        for (size_t i = 0; i < cells; ++i) {
            if (excludedFlags[i] != 0) {
                classifyCell(i, false, false, false);
                continue;
            }
            const CellPixel p{c0[i], c1[i], c2[i]};
            const bool white = isWhitePixel(p, config);
            if (classifyCell(i, white, white || isLightGreyTone(p), specialOf<kMode>(p, config))) {
                s.timerActiveCells.push_back(static_cast<int32_t>(i));
            }
        }
        return staleCheckNeeded;
    }

    // Fixed colour tests only. Each block is gathered into local bytes and tested without branches while they
    // are in the first-level cache. The session's bytes and flags are stored only where they change: in a
    // steady frame most cache lines are then only read and never written back. Cells that are white, active
    // or excluded (few in most frames) take the per-cell path; the others need only their flags stored, as the
    // idle path of a cell would.
    uint8_t b0[kClassifyBlock];
    uint8_t b1[kClassifyBlock];
    uint8_t b2[kClassifyBlock];
    uint8_t white[kClassifyBlock];
    uint8_t grey[kClassifyBlock];
    uint8_t special[kClassifyBlock];
    uint8_t busy[kClassifyBlock];
    for (size_t start = 0; start < cells; start += kClassifyBlock) {
        const size_t n = std::min(kClassifyBlock, cells - start);
        gatherBlock(pixels, offsets + start, n, b0, b1, b2);
        // An excluded cell keeps the bytes of its last sampled update.
        uint8_t anyExcluded = 0;
        for (size_t k = 0; k < n; ++k) anyExcluded |= excludedFlags[start + k];
        if (anyExcluded != 0) {
            for (size_t k = 0; k < n; ++k) {
                if (excludedFlags[start + k] == 0) continue;
                b0[k] = c0[start + k];
                b1[k] = c1[start + k];
                b2[k] = c2[start + k];
            }
        }
        uint8_t bytesChanged = 0;
        uint8_t anyBusy = 0;
        uint8_t flagsChanged = 0;
        for (size_t k = 0; k < n; ++k) {
            const size_t i = start + k;
            const CellPixel p{b0[k], b1[k], b2[k]};
            bytesChanged |= static_cast<uint8_t>((p.b0 ^ c0[i]) | (p.b1 ^ c1[i]) | (p.b2 ^ c2[i]));
            const bool w = isPlainWhite(p);
            white[k] = w;
            grey[k] = w | isLightGreyTone(p);
            special[k] = specialOf<kMode>(p, config);
            busy[k] = static_cast<uint8_t>(w | activeFlags[i] | excludedFlags[i]);
            anyBusy |= busy[k];
            flagsChanged |=
                static_cast<uint8_t>(whiteFlags[i] | (greyFlags[i] ^ grey[k]) | (specialFlags[i] ^ special[k]));
        }
        if (bytesChanged != 0) {
            for (size_t k = 0; k < n; ++k) {
                c0[start + k] = b0[k];
                c1[start + k] = b1[k];
                c2[start + k] = b2[k];
            }
        }
        if (anyBusy == 0) {
            if (flagsChanged == 0) continue;
            for (size_t k = 0; k < n; ++k) {
                whiteFlags[start + k] = 0;
                greyFlags[start + k] = grey[k];
                specialFlags[start + k] = special[k];
            }
            continue;
        }
        // The block's active cells are listed together, in cell order.
        int32_t activeCells[kClassifyBlock];
        size_t activeCount = 0;
        for (size_t k = 0; k < n; ++k) {
            const size_t i = start + k;
            if (busy[k] != 0) {
                activeCells[activeCount] = static_cast<int32_t>(i);
                if (white[k] != 0 && whiteFlags[i] != 0 && excludedFlags[i] == 0) {
                    // White and staying white (most busy cells): no hold, and active unless stale.
                    specialFlags[i] = special[k];
                    const bool active = staleFlags[i] == 0;
                    const double accumulated = active ? accumulatedMs[i] + elapsed : 0.0;
                    accumulatedMs[i] = accumulated;
                    holdLeftMs[i] = 0;
                    greyFlags[i] = grey[k];
                    activeFlags[i] = active ? 1 : 0;
                    if (active && accumulated > staleAfterMs) staleCheckNeeded = true;
                    activeCount += active ? 1 : 0;
                    continue;
                }
                activeCount += classifyCell(i, white[k] != 0, grey[k] != 0, special[k] != 0) ? 1 : 0;
            } else {
                whiteFlags[i] = 0;
                greyFlags[i] = grey[k];
                specialFlags[i] = special[k];
            }
        }
        s.timerActiveCells.insert(s.timerActiveCells.end(), activeCells, activeCells + activeCount);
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

// The groups of active cells (eight neighbours) are found run by run; a group with a cell past the stale limit
// has its long-running cells made stale. Groups share no cells, so the order in which they are settled does not
// matter.
void markStaleCells(ActiveRegionSession& s, const PreprocessUpdateConfig& config) {
    const int32_t columns = s.gridColumns;
    const int32_t rows = s.gridRows;
    bumpVisitStamp(s);
    if (columns <= 0 || rows <= 0) return;
    std::vector<ActiveCellRun>& runs = s.activeRuns;
    findActiveRunGroups(s, s.cellTimerActive.data(), false, &runs);
    std::vector<ActiveRunGroup>& groups = s.runGroups;
    double* accumulatedMs = s.cellAccumulatedMs.data();
    const double staleAfterMs = config.staleAfterMs;
    const double shortStaleAfterMs = config.shortStaleAfterMs;
    bool anyOver = false;
    for (const ActiveCellRun& run : runs) {
        const double* accumulated = accumulatedMs + static_cast<size_t>(run.row) * static_cast<size_t>(columns);
        bool over = false;
        for (int32_t c = run.x0; c < run.x1; ++c) over |= accumulated[c] > staleAfterMs;
        if (!over) continue;
        groups[static_cast<size_t>(findRunGroup(groups, run.node))].flagged = true;
        anyOver = true;
    }
    if (!anyOver) return;
    for (const ActiveCellRun& run : runs) {
        if (!groups[static_cast<size_t>(findRunGroup(groups, run.node))].flagged) continue;
        const size_t rowStart = static_cast<size_t>(run.row) * static_cast<size_t>(columns);
        for (int32_t c = run.x0; c < run.x1; ++c) {
            const size_t cell = rowStart + static_cast<size_t>(c);
            const double accumulated = accumulatedMs[cell];
            if (accumulated > shortStaleAfterMs || accumulated > staleAfterMs) {
                s.cellStale[cell] = 1;
                s.cellTimerActive[cell] = 0;
                accumulatedMs[cell] = 0;
                s.cellHoldMs[cell] = 0;
            }
        }
    }
}

}  // namespace tableseer
