// Special-area regions: on demand, the 8-connected groups of white cells (light-grey cells in hand mode)
// whose box overlaps one area of the frame, as the regions of a preprocess result. Changes only the
// session's search scratch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records.h"
#include "session.h"

namespace tableseer {

// The id prefix, state label and hand mode that the two kinds select; "-" and the frame reference follow the
// prefix in the id text.
struct SpecialAreaLabels {
    std::string idPrefix;
    std::string state;
    bool handMode = false;
};
SpecialAreaLabels specialAreaLabels(const std::string& areaKind, const std::string& regionKind);
std::string specialAreaIdText(const std::string& areaKind, int64_t frameRef);

PreprocessFrameResult detectSpecialAreaRegions(ActiveRegionSession& session, int64_t frameRef, int64_t timeMs,
                                               const NormalizedBox& areaBox, const std::string& areaKind,
                                               const std::string& regionKind);

void buildSpecialAreaRegions(ActiveRegionSession& session, std::vector<RegionRecord>& regions, const PixelRect& area,
                             int64_t frameRef, const std::string& idPrefix, const std::string& state, bool handMode);

}  // namespace tableseer
