// Negative-UI ring scan. Not built yet: no matches, no diagnostics.
#include "stages.h"

namespace tableseer {

void scanNegativeUiRings(ActiveRegionSession&, const std::vector<NamedColorRule>&, std::vector<RingMatchRecord>&,
                         std::vector<RingDiagnosticRecord>&) {}

}  // namespace tableseer
