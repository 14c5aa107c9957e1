// The preprocessing session behind one Java WindowsNativeActiveRegionSession: everything that lives from one
// frame to the next, and the update driver that runs the per-frame pipeline in its fixed order.
#pragma once

#include <cstdint>
#include <vector>

#include "records.h"
#include "track.h"
#include "update_config.h"

namespace tableseer {

// The raw-region search by runs: cells [x0, x1) of one grid row that are active side by side, and the
// union-find node of the group they belong to.
struct ActiveCellRun {
    int32_t x0 = 0;
    int32_t x1 = 0;
    int32_t node = 0;
    int32_t row = 0;
};

// A group of runs: its parent node, its first cell (the lowest index, which orders the groups), the extents of its
// sample pixels, its cells and white cells, and a mark for the caller.
struct ActiveRunGroup {
    int32_t parent = 0;
    int32_t first = 0;
    int32_t minX = 0;
    int32_t maxX = 0;
    int32_t minY = 0;
    int32_t maxY = 0;
    int32_t cells = 0;
    int32_t whiteCells = 0;
    bool flagged = false;  // set by the caller on a root
};

// Per-cell state lives in parallel arrays indexed by cell (row × gridColumns + column).
struct ActiveRegionSession {
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t frameStride = 0;
    int32_t gridColumns = 0;
    int32_t gridRows = 0;
    // 64 bits: track ids never repeat within a process's life.
    int64_t nextTrackNumber = 1;
    int32_t visitStamp = 1;
    int64_t lastTimeMs = 0;
    std::vector<int32_t> cellX;
    std::vector<int32_t> cellY;
    std::vector<int64_t> cellByteOffset;
    // The first column whose sample x is at least x, for x = 0 .. frameWidth: even rows at x, odd rows at
    // frameWidth + 1 + x; and the first row whose sample y is at least y, for y = 0 .. frameHeight.
    std::vector<int32_t> columnAtOrRight;
    std::vector<int32_t> rowAtOrBelow;
    std::vector<uint8_t> cellC0;
    std::vector<uint8_t> cellC1;
    std::vector<uint8_t> cellC2;
    std::vector<uint8_t> cellWhite;
    std::vector<uint8_t> cellLightGrey;
    std::vector<uint8_t> cellSpecial;
    std::vector<uint8_t> cellTimerActive;
    std::vector<uint8_t> cellStale;
    std::vector<uint8_t> cellExcluded;
    std::vector<double> cellAccumulatedMs;
    std::vector<double> cellHoldMs;
    std::vector<int32_t> cellVisitMark;
    std::vector<int32_t> nonExcludedPrefix;
    std::vector<int32_t> whitePrefix;
    std::vector<int32_t> specialPrefix;
    std::vector<int32_t> timerActiveCells;
    std::vector<int32_t> searchQueue;
    std::vector<int32_t> componentCells;
    std::vector<int32_t> mergeOrder;
    std::vector<int32_t> bandRowCounts;
    std::vector<int32_t> bandRowExtents;
    std::vector<uint8_t> denseCells;
    std::vector<ActiveCellRun> runsTwoAbove;
    std::vector<ActiveCellRun> runsAbove;
    std::vector<ActiveCellRun> runsHere;
    std::vector<ActiveRunGroup> runGroups;
    std::vector<ActiveCellRun> activeRuns;
    std::vector<int32_t> groupRunStart;
    std::vector<int32_t> groupRuns;
    std::vector<PixelRect> exclusionRects;
    std::vector<ActiveRegionTrack> tracks;
    bool lastSpecialEnabled = true;
    int32_t lastMinSpecialCells = 1;
    bool lastFilterSpecialAreas = true;
};

// Back to the start state; the next update lays the grid out anew even for a frame of the same size.
void resetSession(ActiveRegionSession& session);

// Runs the whole pipeline on one frame. `pixels` holds `height` rows of `stride` bytes, 4 bytes per pixel;
// the caller has checked width > 0, height > 0, stride >= 4 × width. Throws only when memory runs out; the
// stages that ran before keep their changes.
PreprocessFrameResult updateSession(ActiveRegionSession& session, const uint8_t* pixels, int32_t width, int32_t height,
                                    int32_t stride, int64_t frameRef, int64_t timeMs,
                                    const PreprocessUpdateConfig& config,
                                    const std::vector<NormalizedBox>& exclusionBoxes);

void clearFrameResult(PreprocessFrameResult& result);

// The monotonic steady clock in milliseconds; differences of two readings are durations.
double steadyNowMs();

}  // namespace tableseer
