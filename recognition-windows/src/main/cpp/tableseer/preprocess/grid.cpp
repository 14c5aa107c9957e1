// Sampling grid, colour rules and cell counts. The lay-out is not built yet: the session keeps no grid.
#include "stages.h"

namespace tableseer {

void layoutSampleGrid(ActiveRegionSession&, int32_t, int32_t, int32_t, int32_t) {}

void buildRowPrefixSums(ActiveRegionSession&) {}

}  // namespace tableseer
