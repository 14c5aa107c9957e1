// Region merge. Not built yet: candidates pass unchanged.
#include "stages.h"

namespace tableseer {

void mergeRegions(ActiveRegionSession&, std::vector<RegionRecord>&, const PreprocessUpdateConfig&) {}

}  // namespace tableseer
