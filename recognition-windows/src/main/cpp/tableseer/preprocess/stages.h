// The stages that updateSession runs, in its order.
#pragma once

#include <cstdint>
#include <vector>

#include "records.h"
#include "session.h"
#include "update_config.h"

namespace tableseer {

// Sampling grid and prefix tables.
void layoutSampleGrid(ActiveRegionSession& session, int32_t width, int32_t height, int32_t stride, int32_t gridCells);
void buildRowPrefixSums(ActiveRegionSession& session);

// Cell classification, timers and stale cells.
void classifyCells(ActiveRegionSession& session, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                   int64_t timeMs, const PreprocessUpdateConfig& config,
                   const std::vector<NormalizedBox>& exclusionBoxes, PreprocessStats& stats);
void markStaleCells(ActiveRegionSession& session, const PreprocessUpdateConfig& config);

// Negative-UI ring scan.
void scanNegativeUiRings(ActiveRegionSession& session, const std::vector<NamedColorRule>& ringRules,
                         std::vector<RingMatchRecord>& matches, std::vector<RingDiagnosticRecord>& diagnostics);

// Regions: raw regions, candidate filter with density split, merge, tracker.
std::vector<RegionRecord> extractRawRegions(ActiveRegionSession& session, const PreprocessUpdateConfig& config);
std::vector<RegionRecord> filterRegionCandidates(ActiveRegionSession& session, const std::vector<RegionRecord>& raw,
                                                 const PreprocessUpdateConfig& config);
void mergeRegions(ActiveRegionSession& session, std::vector<RegionRecord>& candidates,
                  const PreprocessUpdateConfig& config);
void trackRegions(ActiveRegionSession& session, const std::vector<RegionRecord>& candidates,
                  const std::vector<RingMatchRecord>& ringMatches, const PreprocessUpdateConfig& config,
                  std::vector<RegionRecord>& regions);

}  // namespace tableseer
