// Raw regions, candidate filter and density split. Not built yet: no regions.
#include "stages.h"

namespace tableseer {

std::vector<RegionRecord> extractRawRegions(ActiveRegionSession&, const PreprocessUpdateConfig&) { return {}; }

std::vector<RegionRecord> filterRegionCandidates(ActiveRegionSession&, const std::vector<RegionRecord>& raw,
                                                 const PreprocessUpdateConfig&) {
    return raw;
}

}  // namespace tableseer
