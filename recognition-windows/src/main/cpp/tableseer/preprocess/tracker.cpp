// Region tracker and exit probes. Not built yet: nothing is reported.
#include "stages.h"

namespace tableseer {

void trackRegions(ActiveRegionSession&, const std::vector<RegionRecord>&, const std::vector<RingMatchRecord>&,
                  const PreprocessUpdateConfig&, std::vector<RegionRecord>&) {}

}  // namespace tableseer
