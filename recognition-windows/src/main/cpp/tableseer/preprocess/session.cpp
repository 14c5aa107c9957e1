/*
 * Takes one captured frame through the preprocessing stages and returns its regions, ring matches
 * and statistics in one result. The session carries the grid, cell timers and tracks from call to
 * call, while the result starts empty for each frame. The order of the calls matters: the grid
 * lay-out sizes the cell arrays, classification fills them, and the later stages read those flags.
 * The ring scan runs ahead of the tracker because its matches decide which tracks are labelled and
 * not reported. Resetting the session clears all of this state, so a later update starts with no
 * cells and no tracks.
 */
#include "session.h"

#include <algorithm>
#include <chrono>

#include "../failure_points.h"
#include "stages.h"

namespace tableseer {

double steadyNowMs() {
    // Converting to a floating-point duration keeps the part below one millisecond: 1,500,000 ns
    // becomes 1.5, not 1.
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(ticks).count();
}

void clearFrameResult(PreprocessFrameResult& result) {
    result.width = 0;
    result.height = 0;
    result.frameRef = 0;
    result.timeMs = 0;
    result.regions.clear();
    result.ringMatches.clear();
    result.ringDiagnostics.clear();
    result.ringScanMs = 0;
    // detectSpecialAreaRegions adds to the special-cell sum right after this call, so stale totals
    // must not survive here.
    result.stats = PreprocessStats{};
}

void resetSession(ActiveRegionSession& s) {
    s.frameWidth = 0;
    s.frameHeight = 0;
    s.frameStride = 0;
    // With zero columns and rows the cell count is 0, which makes buildSpecialAreaRegions return
    // no regions until another update has laid out a grid.
    s.gridColumns = 0;
    s.gridRows = 0;
    s.nextTrackNumber = 1;
    s.visitStamp = 1;
    s.lastTimeMs = 0;
    // Emptied arrays keep their capacity for the next lay-out...
    s.cellX.clear();
    s.cellY.clear();
    s.cellByteOffset.clear();
    s.columnAtOrRight.clear();
    s.rowAtOrBelow.clear();
    s.cellC0.clear();
    s.cellC1.clear();
    s.cellC2.clear();
    s.cellWhite.clear();
    s.cellLightGrey.clear();
    s.cellSpecial.clear();
    s.cellTimerActive.clear();
    s.cellStale.clear();
    s.cellExcluded.clear();
    s.cellAccumulatedMs.clear();
    s.cellHoldMs.clear();
    s.cellVisitMark.clear();
    s.nonExcludedPrefix.clear();
    s.whitePrefix.clear();
    s.specialPrefix.clear();
    s.timerActiveCells.clear();
    s.exclusionRects.clear();
    s.tracks.clear();
    // ...except the search scratch, whose storage is given back.
    std::vector<int32_t>().swap(s.searchQueue);
    // Swapping with an empty temporary hands it the old buffer, which is freed at the end of the
    // statement; clear() alone would keep the capacity.
    std::vector<int32_t>().swap(s.componentCells);
    std::vector<int32_t>().swap(s.mergeOrder);
    std::vector<int32_t>().swap(s.bandRowCounts);
    std::vector<int32_t>().swap(s.bandRowExtents);
    std::vector<uint8_t>().swap(s.denseCells);
    std::vector<ActiveCellRun>().swap(s.runsTwoAbove);
    std::vector<ActiveCellRun>().swap(s.runsAbove);
    std::vector<ActiveCellRun>().swap(s.runsHere);
    std::vector<ActiveRunGroup>().swap(s.runGroups);
    std::vector<ActiveCellRun>().swap(s.activeRuns);
    std::vector<int32_t>().swap(s.groupRunStart);
    std::vector<int32_t>().swap(s.groupRuns);
    s.lastSpecialEnabled = true;
    s.lastMinSpecialCells = 1;
    s.lastFilterSpecialAreas = true;
}

PreprocessFrameResult updateSession(ActiveRegionSession& session, const uint8_t* pixels, int32_t width, int32_t height,
                                    int32_t stride, int64_t frameRef, int64_t timeMs,
                                    const PreprocessUpdateConfig& config,
                                    const std::vector<NormalizedBox>& exclusionBoxes) {
    PreprocessFrameResult result;
    clearFrameResult(result);
    result.width = width;
    result.height = height;
    result.frameRef = frameRef;
    result.timeMs = timeMs;

    failurePoint("update.layout");
    layoutSampleGrid(session, width, height, stride, config.gridCells);

    // Kept because detectSpecialAreaRegions runs later without a config and filters by the
    // settings of the latest update.
    session.lastSpecialEnabled = config.specialEnabled;
    session.lastMinSpecialCells = config.minSpecialCells;
    session.lastFilterSpecialAreas = config.filterSpecialAreas;

    failurePoint("update.classify");
    classifyCells(session, pixels, width, height, stride, timeMs, config, exclusionBoxes, result.stats);

    const double ringStart = steadyNowMs();
    scanNegativeUiRings(session, config.ringRules, result.ringMatches, result.ringDiagnostics);
    result.ringScanMs = steadyNowMs() - ringStart;

    // Must follow classification, since the tables sum the flags of this frame; the special-area
    // scan also reads them after the update has returned.
    buildRowPrefixSums(session);
    if (result.stats.staleCheckNeeded) {
        markStaleCells(session, config);
    }

    failurePoint("update.regions");
    std::vector<RegionRecord> raw = extractRawRegions(session, config);
    std::vector<RegionRecord> candidates = filterRegionCandidates(session, raw, config);
    // Works on the candidates in place, so the tracker and candidateCount below see the merged
    // list: five filtered candidates that merge into three count as 3.
    mergeRegions(session, candidates, config);
    trackRegions(session, candidates, result.ringMatches, config, result.regions);
    failurePoint("update.tracked");

    PreprocessStats& stats = result.stats;
    stats.candidateCount = static_cast<int32_t>(candidates.size());
    stats.regionCount = static_cast<int32_t>(result.regions.size());
    stats.gridColumns = session.gridColumns;
    stats.cellCount = session.gridColumns * session.gridRows;
    stats.specialCellSum = 0;
    stats.specialCellMax = 0;
    // The reported regions include the tracker's exit probes, so their special cells enter the sum
    // and the maximum too.
    for (const RegionRecord& region : result.regions) {
        stats.specialCellSum += region.specialCells;
        stats.specialCellMax = std::max(stats.specialCellMax, region.specialCells);
    }
    return result;
}

}  // namespace tableseer
