// Pieces of the negative-UI ring scan that its tests reach directly: the two check lists of a fit, the
// recording rule of a name's diagnostic, and the cell under a grid-unit point.
#pragma once

#include <cstdint>

#include "circle_fit.h"
#include "records.h"
#include "session.h"

namespace tableseer {

// Rays of one probe around a fitted circle that met the colour (on, inside and outside the ring) or white.
struct RingProbeCounts {
    int32_t ringHits = 0;
    int32_t innerHits = 0;
    int32_t outerHits = 0;
    int32_t halfRadiusWhite = 0;
};

// The diagnostic of one colour name while the scan runs, with the rank and points of its recorded event.
struct RingStageState {
    RingDiagnosticRecord diagnostic;
    int32_t rank = 0;
    int32_t points = 0;
};

// A fresh diagnostic for `name`: "insufficient_color_points", residuals 1.0, gap 360 degrees.
RingStageState startRingDiagnostic(const std::string& name);

// Replaces the recorded event when `rank` is higher, or equal with strictly more points. A missing fit or
// probe leaves the fields it would have written as they were.
void recordRingStage(RingStageState& state, int32_t rank, int32_t points, const char* reason, const CircleFit* fit,
                     const RingProbeCounts* probe);

// The reason word of the first failed check, or null when the fit passes.
const char* componentFitRejection(const CircleFit& fit);
const char* combinedFitRejection(const CircleFit& fit);

// Cell index under the grid-unit point (x, y), the inverse of the staggered lay-out; points beyond the grid
// probe the nearest border cell.
int32_t probeCell(const ActiveRegionSession& session, double cellWidth, double cellHeight, double x, double y);

}  // namespace tableseer
