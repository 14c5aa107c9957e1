// Cell classification, timers and stale cells. Not built yet: no cell changes.
#include "stages.h"

namespace tableseer {

void classifyCells(ActiveRegionSession&, const uint8_t*, int32_t, int32_t, int32_t, int64_t,
                   const PreprocessUpdateConfig&, const std::vector<NormalizedBox>&, PreprocessStats&) {}

void markStaleCells(ActiveRegionSession&, const PreprocessUpdateConfig&) {}

}  // namespace tableseer
